// The login and change-password dialogs are what stands between a walk-up user and the guarded
// functions. A wrong or wrongly-cased password must be refused with the dialog left open, a change
// must need the old password, be stored hashed, and never be reported done when the database
// refused it.
#include "core/resourcehandler.h"
#include "platform/database.h"
#include "support/tempdatafolder.h"
#include "tools/toolsmanager.h"
#include "ui/shell/chgpassworddlg.h"
#include "ui/shell/passworddlg.h"
#include "ui/support/modaldriver.h"

#include <gtest/gtest.h>

using vexa::platform::Database;
using vexa::test::ClickOn;
using vexa::test::ModalDriver;
using vexa::test::TypeInto;

namespace {

// SetUp gives the resource handler a tools manager, which the dialogs use to reach the password
// store. TearDown unregisters it before releasing the handler, so the handler is not left pointing
// at a member that is about to be destroyed.
class PasswordDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Init returns 0 on success, and ASSERT stops the test in SetUp if it does not.
        ASSERT_EQ(m_tools.Init(), 0);
        CResourceHandler::GetInstance()->SetToolsManager(&m_tools);
    }
    void TearDown() override
    {
        CResourceHandler::GetInstance()->SetToolsManager(nullptr);
        CResourceHandler::Release();
    }
    // In these tests, ChangePassword returns 0 when a change succeeds and CheckPassword returns 1
    // when a password matches.
    CPasswordManager &Store() { return m_tools.GetPasswordManager(); }

    // Types into the login dialog and presses OK, as a user would.
    void TryLogin(CPasswordDlg &dialog, const QString &password)
    {
        // Widgets are found by object name, so renaming "passwordEdit" or "okButton" in the dialog
        // breaks these helpers.
        TypeInto(dialog, "passwordEdit", password);
        ClickOn(dialog, "okButton");
    }

    vexa::test::TempDataFolder m_folder;
    CToolsManager m_tools;
    ModalDriver m_driver;
};

} // namespace

TEST_F(PasswordDialogTest, LoginRefusesWrongPasswordsAndStaysOpen)
{
    // No password is stored yet, so the first one is set with an empty old password.
    ASSERT_EQ(Store().ChangePassword("", "Secret", 0), 0);
    CPasswordDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), "Enter password");
    dialog.show();
    // A wrong word, two differently cased forms and an empty entry are all refused. Each refusal
    // shows one warning box, four in total, and the dialog stays open.
    for (const QString &wrong :
         {QString("wrong"), QString("secret"), QString("SECRET"), QString()}) {
        TryLogin(dialog, wrong);
        EXPECT_TRUE(dialog.isVisible()) << wrong.toStdString();
    }
    ASSERT_EQ(m_driver.MessageBoxes().size(), 4u);
    for (const auto &box : m_driver.MessageBoxes()) {
        EXPECT_EQ(box.caption, "Wrong password");
        EXPECT_EQ(box.text, "Password is incorrect!");
        EXPECT_EQ(box.icon, QMessageBox::Warning);
    }
    TryLogin(dialog, "Secret");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(PasswordDialogTest, LoginAsCallersRunIt)
{
    ASSERT_EQ(Store().ChangePassword("", "Secret", 0), 0);
    // exec() blocks, so what the user does is queued with OnNextDialog first. A Cancel click
    // rejects the dialog without showing any message box.
    m_driver.OnNextDialog<CPasswordDlg>([](CPasswordDlg &d) {
        TypeInto(d, "passwordEdit", "Secret");
        ClickOn(d, "okButton");
    });
    EXPECT_EQ(CPasswordDlg().exec(), QDialog::Accepted);

    m_driver.OnNextDialog<CPasswordDlg>([](CPasswordDlg &d) { ClickOn(d, "cancelButton"); });
    EXPECT_EQ(CPasswordDlg().exec(), QDialog::Rejected);
    EXPECT_TRUE(m_driver.MessageBoxes().empty());
}

TEST_F(PasswordDialogTest, WithoutAStoreNothingIsLetThrough)
{
    // With no tools manager registered there is no store to check against, so even an empty
    // password is refused with the usual message.
    CResourceHandler::GetInstance()->SetToolsManager(nullptr);
    CPasswordDlg dialog;
    dialog.show();
    TryLogin(dialog, "");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(m_driver.MessageBoxTexts(), QStringList{"Password is incorrect!"});
}

TEST_F(PasswordDialogTest, ChangeWithAWrongOldPasswordIsRefused)
{
    ASSERT_EQ(Store().ChangePassword("", "Secret", 0), 0);
    CChgPasswordDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), "Change Password");
    dialog.show();
    // The old password differs from the stored one only in case, so the change is refused. The
    // stored password remains "Secret" and "Other" does not match.
    TypeInto(dialog, "oldPasswordEdit", "secret");
    TypeInto(dialog, "newPasswordEdit", "Other");
    ClickOn(dialog, "okButton");
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(m_driver.MessageBoxes().size(), 1u);
    EXPECT_EQ(m_driver.MessageBoxes()[0].caption, "Wrong old password");
    EXPECT_EQ(m_driver.MessageBoxes()[0].text,
              "Old password is incorrect! Password is not changed!");
    EXPECT_EQ(Store().CheckPassword("Secret", 0), 1);
    EXPECT_EQ(Store().CheckPassword("Other", 0), 0);
}

TEST_F(PasswordDialogTest, ChangeFromTheLoginDialogIsStoredHashed)
{
    CPasswordDlg login;
    login.show();
    m_driver.OnNextDialog<CChgPasswordDlg>([](CChgPasswordDlg &d) {
        // With nothing stored yet, any text is taken as the old password. The change dialog is
        // opened by the login dialog's change button.
        TypeInto(d, "oldPasswordEdit", "anything: none is stored yet");
        TypeInto(d, "newPasswordEdit", "Front Desk 7");
        ClickOn(d, "okButton");
    });
    ClickOn(login, "changePasswordButton");
    ASSERT_EQ(m_driver.MessageBoxes().size(), 1u);
    EXPECT_EQ(m_driver.MessageBoxes()[0].caption, "Password changed");
    EXPECT_EQ(m_driver.MessageBoxes()[0].text, "Password changed successfully!");
    EXPECT_EQ(m_driver.MessageBoxes()[0].icon, QMessageBox::Information);
    EXPECT_TRUE(login.isVisible()) << "the change does not log in";

    QStringList rows;
    // The Password table is read directly, to check there is one row and that it does not hold the
    // new password in clear text. A login with the new password is then accepted.
    Database::Select(Database::MainSource, "SELECT Password FROM Password", {},
                     [&rows](const QSqlQuery &q) {
                         rows << q.value(0).toString();
                         return true;
                     });
    ASSERT_EQ(rows.size(), 1);
    EXPECT_FALSE(rows[0].contains("Front Desk")) << "no clear text in the table";
    TryLogin(login, "Front Desk 7");
    EXPECT_EQ(login.result(), QDialog::Accepted);
}

TEST_F(PasswordDialogTest, DatabaseErrorDuringChangeIsShownAsAnError)
{
    ASSERT_EQ(Store().ChangePassword("", "Secret", 0), 0);
    // Dropping the table makes the change fail in the database. The dialog must show a critical
    // box with "Password is not changed!", no "successfully", and stay open.
    ASSERT_TRUE(Database::Exec(Database::MainSource, "DROP TABLE Password"));
    CChgPasswordDlg dialog;
    dialog.show();
    TypeInto(dialog, "oldPasswordEdit", "Secret");
    TypeInto(dialog, "newPasswordEdit", "Other");
    ClickOn(dialog, "okButton");
    ASSERT_EQ(m_driver.MessageBoxes().size(), 1u);
    EXPECT_EQ(m_driver.MessageBoxes()[0].icon, QMessageBox::Critical);
    EXPECT_FALSE(m_driver.MessageBoxes()[0].text.contains("successfully"));
    EXPECT_TRUE(m_driver.MessageBoxes()[0].text.contains("Password is not changed!"));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(Store().CheckPassword("Secret", 0), 1);
}
