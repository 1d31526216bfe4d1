// The small shell dialogs carry fixed texts that users and support staff recognise, and the
// yes/no box must report "No" for any way of closing it other than Yes.
#include "ui/shell/aboutdlg.h"
#include "ui/shell/acceptdlg.h"
#include "ui/shell/chatwellaboutdlg.h"
#include "ui/shell/nvaboutdlg.h"
#include "ui/shell/yesnodlg.h"
#include "ui/support/modaldriver.h"

#include <QLabel>
#include <gtest/gtest.h>

using vexa::test::ClickOn;
using vexa::test::ModalDriver;

namespace {

// Collects the non-empty text of every label under the widget, so a test can look for a shown
// string without knowing which label holds it.
QStringList Labels(const QWidget &root)
{
    QStringList texts;
    for (const QLabel *label : root.findChildren<QLabel *>())
        if (!label->text().isEmpty())
            texts << label->text();
    return texts;
}

} // namespace

TEST(YesNoDlg, DefaultsAndAnswers)
{
    // One driver serves all three blocks; each OnNextDialog hands it an action for the next dialog
    // of that type, and its destructor fails the test for any action still unused.
    ModalDriver driver;
    {
        CYesNoDlg dialog;
        // Closing by the close box rather than a button must give the same answers as No: Rejected
        // from exec and 7 in m_result.
        driver.OnNextDialog<CYesNoDlg>([](CYesNoDlg &d) { d.close(); }); // the close box
        EXPECT_EQ(dialog.exec(), QDialog::Rejected);
        EXPECT_EQ(dialog.m_result, 7);
        EXPECT_EQ(dialog.windowTitle(), "Confirmation");
        EXPECT_TRUE(Labels(dialog).contains("Confirm action?"));
    }
    {
        CYesNoDlg dialog;
        // These three fields replace the defaults checked above, so the title, label and Yes
        // button show the caller's texts.
        dialog.m_caption = "Delete";
        dialog.m_message = "Delete 3 rules?";
        dialog.m_yesText = "Delete";
        driver.OnNextDialog<CYesNoDlg>([](CYesNoDlg &d) { ClickOn(d, "yesButton"); });
        EXPECT_EQ(dialog.exec(), QDialog::Accepted);
        // Yes is the only way shown here to get Accepted and 6.
        EXPECT_EQ(dialog.m_result, 6);
        EXPECT_EQ(dialog.windowTitle(), "Delete");
        EXPECT_TRUE(Labels(dialog).contains("Delete 3 rules?"));
    }
    {
        CYesNoDlg dialog;
        driver.OnNextDialog<CYesNoDlg>([](CYesNoDlg &d) { ClickOn(d, "noButton"); });
        EXPECT_EQ(dialog.exec(), QDialog::Rejected);
        EXPECT_EQ(dialog.m_result, 7);
    }
}

TEST(AcceptDlg, ShowsItsStrings)
{
    ModalDriver driver;
    CAcceptDlg dialog;
    driver.OnNextDialog<CAcceptDlg>([](CAcceptDlg &d) { ClickOn(d, "okButton"); });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(dialog.windowTitle(), "Warning");
    EXPECT_TRUE(Labels(dialog).contains("Invalid action!"));
}

TEST(AboutBoxes, CaptionsAndVersions)
{
    struct Case
    {
        std::function<QDialog *()> make;
        QString caption;
        QString version;
    };
    // Each case makes its dialog through a factory, so one unique_ptr owns and destroys it within
    // one loop pass; the two Vexa boxes share a caption but show different version lines.
    const std::vector<Case> cases{
        {[] { return new CNvAboutDlg; }, "About Vexa", "Version 2.14"},
        {[] { return new CAboutDlg; }, "About Vexa", "Vexa Version 2.11"},
        {[] { return new CChatwellAboutDlg; }, "About Chatwell", "Version 2.14"},
    };
    for (const Case &c : cases) {
        std::unique_ptr<QDialog> dialog(c.make());
        EXPECT_EQ(dialog->windowTitle(), c.caption);
        // The streamed version tells which case failed.
        EXPECT_TRUE(Labels(*dialog).contains(c.version)) << c.version.toStdString();
    }
}
