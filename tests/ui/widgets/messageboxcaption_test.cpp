// A message box sizes itself to its text, and the window manager cuts a caption that is longer
// than the box ("Advan... Search" over "Search Completed!"). Every box the program shows is made
// wide enough for its caption in the title font, with room for the title bar's buttons.
#include "ui/support/picture.h"
#include "ui/widgets/messageboxcaption.h"

#include <QApplication>
#include <QMessageBox>
#include <gtest/gtest.h>

TEST(MessageBoxCaption, EveryBoxIsWideEnoughForItsCaption)
{
    const QString caption = "Advanced Contact Search";
    QMessageBox before(QMessageBox::Information, caption, "Search Completed!", QMessageBox::Ok);
    before.show(); // as a box sizes itself: to its text

    vexa::ui::FitMessageBoxCaptions();
    struct Case
    {
        const char *caption;
        const char *text;
    } cases[] = {
        {"Advanced Contact Search", "Search Completed!"},
        {"Export Address Book for DNC checks", "Done."},
        {"Vexa", "A text far longer than its caption, which sets the width of the box itself."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption);
        QMessageBox box(QMessageBox::Information, c.caption, c.text, QMessageBox::Ok);
        box.show();
        EXPECT_GE(box.width(), vexa::ui::CaptionWidth(c.caption));
        box.hide();
        box.show(); // shown again: fitted once, the same width
        EXPECT_GE(box.width(), vexa::ui::CaptionWidth(c.caption));
        EXPECT_LE(box.height(), 2 * before.height()) << "the room is across, not down";
        if (QString(c.caption) == caption)
            vexa::test::SavePicture(box, "message-box-caption.png");
    }
}
