// A field that cannot be typed into must not look as if it could: a shop that types a report's
// file name into a white field with a focus frame sees nothing appear and is then told "Please
// specify a valid file name!". Read-only fields are drawn on the window's colour, Tab passes
// them by, and a window that starts on one starts on the "..." button that fills it. Every
// window that makes read-only fields is opened on the program's managers and looked at.
#include "tools/toolsmanager.h"
#include "ui/addressbook/exportaddrbkdlg.h"
#include "ui/addressbook/exportdncdlg.h"
#include "ui/addressbook/importdncdlg.h"
#include "ui/addressbook/selectimportdlg.h"
#include "ui/addressbook/usergrppage.h"
#include "ui/autoresponse/voucherdlg.h"
#include "ui/config/configfixture.h"
#include "ui/messaging/transactiondlg.h"
#include "ui/messaging/transactionreportdlg.h"
#include "ui/scheduling/schedulerpage.h"
#include "ui/support/picture.h"
#include "ui/support/readonlylook.h"
#include "ui/support/wholetext.h"
#include "ui/tools/accountsdlg.h"
#include "ui/tools/addacctdlg.h"
#include "ui/tools/addmeddlg.h"
#include "ui/tools/backupdbdlg.h"
#include "ui/tools/mcdlg.h"
#include "ui/tools/restoredbdlg.h"
#include "ui/tools/searchmcdlg.h"
#include "ui/widgets/choosedirdlg.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <memory>

using vexa::ui::config::PageKind;

namespace {

class ReadOnlyFieldsTest : public vexa::test::ConfigTest
{
protected:
    void SetUp() override
    {
        WriteKey("General.ini", "HTTPSMS", "HasHTTPSMS", "1"); // the gateway's page too
        Start();
    }
};

QString FocusName()
{
    const QWidget *focus = QApplication::focusWidget();
    return focus ? focus->objectName() : QStringLiteral("(none)");
}

using Opener = std::function<std::unique_ptr<QWidget>()>;

template <class Window> Opener Make()
{
    return [] { return std::make_unique<Window>(); };
}

TEST_F(ReadOnlyFieldsTest, FileAndFolderFieldsLookReadOnlyAndTheWindowStartsOnTheirChooser)
{
    QTemporaryDir folder;
    const struct
    {
        const char *picture;
        Opener open;
        const char *field;
        const char *firstFocus;
    } cases[] = {
        {"read-only-generate-transaction-report.png", Make<CTransactionReportDlg>(), "fileNameEdit",
         "browseButton"},
        {"read-only-select-import-file.png", Make<CSelectImportDlg>(), "fileEdit", "browseButton"},
        // The folder list fills the field: the window starts on it.
        {"read-only-choose-directory.png",
         [&] { return std::make_unique<CChooseDirDlg>(nullptr, folder.path()); }, "pathEdit",
         "folderTree"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.field);
        const std::unique_ptr<QWidget> dialog = c.open();
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        EXPECT_EQ(FocusName(), c.firstFocus);
        auto *field = dialog->findChild<QLineEdit *>(c.field);
        ASSERT_TRUE(field);
        EXPECT_EQ(vexa::test::ReadOnlyFields(*dialog), QList<QLineEdit *>{field});
        EXPECT_TRUE(vexa::test::ReadOnlyFieldsLookReadOnly(*dialog));
        vexa::test::SavePicture(*dialog, c.picture);
    }
}

// A window that starts on its "..." shows it: a person who sees no focus anywhere does not know
// that Enter or Space would open the chooser.
TEST_F(ReadOnlyFieldsTest, AWindowThatStartsOnItsChooserDrawsItsFocusMark)
{
    const struct
    {
        const char *picture;
        Opener open;
    } cases[] = {
        {"focus-backup-database.png", Make<CBackupDBDlg>()},
        {"focus-restore-database.png", Make<CRestoreDBDlg>()},
        {"focus-generate-transaction-report.png", Make<CTransactionReportDlg>()},
        {"focus-select-import-file.png", Make<CSelectImportDlg>()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.picture);
        const std::unique_ptr<QWidget> dialog = c.open();
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        auto *browse = dialog->findChild<QPushButton *>("browseButton");
        ASSERT_TRUE(browse);
        ASSERT_EQ(QApplication::focusWidget(), browse);
        vexa::test::SavePicture(*dialog, c.picture);
        const QImage focused = browse->grab().toImage();
        dialog->findChild<QPushButton *>("cancelButton")->setFocus(Qt::OtherFocusReason);
        const QImage unfocused = browse->grab().toImage();
        EXPECT_NE(unfocused, focused) << "\"...\" is drawn the same with the focus as without it";
        // The button with and without the focus, four times as large.
        vexa::test::SavePicture(vexa::test::SideBySide({focused.scaled(focused.size() * 4),
                                                        unfocused.scaled(unfocused.size() * 4)}),
                                QString(c.picture).replace("focus-", "focus-mark-"));
    }
}

TEST_F(ReadOnlyFieldsTest, EveryOtherWindowsReadOnlyFieldsLookReadOnly)
{
    CVoucher voucher;
    voucher.VoucherName = "Spring";
    ASSERT_EQ(
        CResourceHandler::GetInstance()->GetToolsManager()->GetVoucherManager().AddVoucher(voucher),
        0);
    const struct
    {
        const char *picture;
        Opener open;
        std::function<void(QWidget &)> ready = {}; // what brings the fields into view
    } cases[] = {
        {"contact-group-page.png", Make<CUserGrpPage>()},
        {"scheduler-page.png", Make<CSchedulerPage>()},
        {"export-address-book.png", Make<CExportAddrBkDlg>()},
        {"export-for-dnc-checks.png", Make<CExportDNCDlg>()},
        {"import-dnc-results.png", Make<CImportDNCDlg>()},
        {"backup-database.png", Make<CBackupDBDlg>()},
        {"restore-database.png", Make<CRestoreDBDlg>()},
        {"transaction-record.png", Make<CTransactionDlg>()},
        {"e-voucher.png", Make<CVoucherDlg>(),
         [](QWidget &window) {
             window.findChild<QListWidget *>("voucherList")->setCurrentRow(0); // its claims
         }},
        {"accounts.png", Make<CAccountsDlg>()},
        {"add-account.png", Make<CAddAcctDlg>()},
        {"medical-certificate.png", Make<CMCDlg>()},
        {"search-medical-certificate.png", Make<CSearchMCDlg>()},
        {"add-medication.png", Make<CAddMedDlg>()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.picture);
        const std::unique_ptr<QWidget> window = c.open();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        if (c.ready)
            c.ready(*window);
        EXPECT_TRUE(vexa::test::ReadOnlyFieldsLookReadOnly(*window));
        vexa::test::SavePicture(*window, "read-only-" + QString::fromLatin1(c.picture));
    }

    const std::unique_ptr<CConfigSheet> sheet = OpenSheet();
    for (const PageKind kind : {PageKind::GSMTerminal, PageKind::HTTPSMS}) {
        SCOPED_TRACE(vexa::ui::config::PageCaption(kind).toStdString());
        Select(*sheet, kind);
        EXPECT_TRUE(vexa::test::ReadOnlyFieldsLookReadOnly(*sheet));
        vexa::test::SavePicture(*sheet, "read-only-config-" + QString::number(int(kind)) + ".png");
    }
}

// Fields turn read-only and editable as a window's state changes; the look follows, and a spin
// box's own text field stays its control's.
TEST(ReadOnlyFields, AFieldThatTakesTypingAgainIsDrawnAndReachedAsBefore)
{
    QDialog window;
    auto *first = new QLineEdit(&window);
    first->setObjectName("first");
    auto *changing = new QLineEdit(&window);
    changing->setObjectName("changing");
    auto *count = new QSpinBox(&window);
    count->setObjectName("count");
    auto *layout = new QVBoxLayout(&window);
    for (QWidget *control : std::initializer_list<QWidget *>{first, changing, count})
        layout->addWidget(control);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const QColor editable = changing->palette().color(QPalette::Base);
    QLineEdit *countText = count->findChild<QLineEdit *>();
    const Qt::FocusPolicy countFocus = countText->focusPolicy();

    changing->setReadOnly(true); // after the window is shown
    count->setReadOnly(true);
    EXPECT_EQ(vexa::test::ReadOnlyFields(window), QList<QLineEdit *>{changing});
    EXPECT_TRUE(vexa::test::ReadOnlyFieldsLookReadOnly(window));
    EXPECT_EQ(changing->palette().color(QPalette::Base), window.palette().color(QPalette::Window));
    EXPECT_EQ(countText->focusPolicy(), countFocus);
    EXPECT_EQ(countText->palette().color(QPalette::Base), editable);

    changing->setReadOnly(false);
    EXPECT_EQ(changing->palette().color(QPalette::Base), editable);
    first->setFocus();
    QTest::keyClick(first, Qt::Key_Tab);
    EXPECT_EQ(FocusName(), "changing");
}

// A folder path longer than the screen is wide must not push its window off the screen: the field
// stops at most of the screen's width, shows the path's start, and its tool tip holds the path.
TEST(ReadOnlyFields, AValueWiderThanTheScreenKeepsTheWindowOnItAndShowsInTheToolTip)
{
    QDialog window;
    auto *path = new QLineEdit(&window);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(path);
    path->setReadOnly(true);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const int screenWidth = window.screen()->availableGeometry().width();
    const QString deep = QStringLiteral("/home/åsa/Företag/Säkerhetskopior").repeated(12);

    path->setText(deep);
    QCoreApplication::processEvents();
    EXPECT_LE(path->minimumWidth(), screenWidth);
    EXPECT_LE(window.sizeHint().width(), screenWidth);
    EXPECT_EQ(path->cursorPosition(), 0);
    EXPECT_EQ(path->toolTip(), deep);

    path->setText(QStringLiteral("240071234567890"));
    EXPECT_TRUE(path->toolTip().isEmpty()); // whole again: no tip of its own
    EXPECT_TRUE(vexa::test::ShowsWholeValue(*path));
}

} // namespace
