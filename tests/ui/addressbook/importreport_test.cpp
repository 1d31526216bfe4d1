// The passed names are what the user checks before "Proceed" stores them: each must be read whole,
// a long one without scrolling where the screen has room for it, one wider than the screen by
// scrolling sideways, with the window still on the screen.
#include "ui/addressbook/importreportdlg.h"
#include "ui/support/picture.h"
#include "ui/support/wholetext.h"

#include <QListView>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

CUser Named(const QString &name)
{
    CUser record;
    record.ContactInfoStr[0] = name;
    return record;
}

} // namespace

TEST(ImportReport, EachPassedNameIsReadWhole)
{
    const QString forty = QStringLiteral("Ärla Östberg Åkesson Nils-Erik Lindqvist");
    const struct
    {
        const char *what;
        QString name;
        bool scrolls;
    } cases[] = {
        {"forty letters", forty, false},
        {"wider than the screen", QStringList(6, forty).join(QLatin1Char(' ')), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        CImportReportDlg dialog;
        dialog.SetPassedContacts({Named("Östen Ödman"), Named(c.name), Named("Bo Ek")});
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        auto *passed = dialog.findChild<QListView *>("passedList");
        const QModelIndex entry = passed->model()->index(1, 0);
        ASSERT_EQ(entry.data().toString(), c.name) << "sorted between the others";
        EXPECT_EQ(passed->horizontalScrollBar()->maximum() > 0, c.scrolls);
        EXPECT_TRUE(vexa::test::ReadsEntryWhole(*passed, entry));
        EXPECT_TRUE(dialog.screen()->availableGeometry().contains(dialog.frameGeometry()))
            << dialog.frameGeometry().width() << " pixels wide";
        vexa::test::SavePicture(
            dialog,
            QStringLiteral("import-result-%1.png").arg(c.scrolls ? "scrolled" : "long-name"));
    }
}
