// The access-control page decides which functions ask for the password, so it must itself be
// out of reach without the password: a denied user never sees or applies it, and a switch can
// only be ticked where a password exists to guard it. A settings file that cannot be written
// (a full disk) must be said, never taken as success.
#include "configfixture.h"

#include "tools/passwordmanager.h"
#include "ui/config/cfgacpage.h"
#include "ui/shell/chgpassworddlg.h"
#include "ui/shell/passworddlg.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTreeWidget>

using vexa::test::ClickOn;
using vexa::test::ConfigTest;
using vexa::test::TypeInto;
using vexa::ui::config::PageKind;

namespace {

class ConfigAccessTest : public ConfigTest
{
protected:
    void SetUp() override { Start(); }
    static void StorePassword()
    {
        ASSERT_EQ(CPasswordDlg::Store()->ChangePassword("", "Secret", 0), 0);
    }

    // Answers the next password question with the password, or cancels it when it is null.
    void AnswerPassword(const char *password)
    {
        ++m_asked;
        m_driver.OnNextDialog<CPasswordDlg>([password](CPasswordDlg &login) {
            if (!password) {
                ClickOn(login, "cancelButton");
                return;
            }
            TypeInto(login, "passwordEdit", password);
            ClickOn(login, "okButton");
        });
    }

    int m_asked = 0;
};

} // namespace

TEST_F(ConfigAccessTest, CancelledPasswordNeverShowsThePageNorWritesIt)
{
    StorePassword();
    auto sheet = OpenSheet();
    AnswerPassword("Secret");
    CCfgPage *page = Select(*sheet, PageKind::AccessControl);
    ASSERT_EQ(page, sheet->Page(PageKind::AccessControl));
    Click(*page, "expAddrBkCheck"); // ticked but not applied
    Select(*sheet, PageKind::General);

    AnswerPassword(nullptr);
    EXPECT_EQ(Select(*sheet, PageKind::AccessControl), sheet->Page(PageKind::General))
        << "back on \"Basic::General\" without the page ever being shown";
    EXPECT_EQ(m_driver.PendingActions(), 0) << "asked again on the second selection";
    ASSERT_EQ(m_driver.MessageBoxes().size(), 1u);
    EXPECT_EQ(m_driver.MessageBoxes()[0].text, "You have no access rights to this function!");
    EXPECT_EQ(m_driver.MessageBoxes()[0].caption, "No Access Rights");
    EXPECT_EQ(m_driver.MessageBoxes()[0].icon, QMessageBox::Warning);
    EXPECT_EQ(sheet->Tree()->currentItem(), sheet->PageItem(PageKind::General));

    Click(*sheet, "okButton");
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
    EXPECT_EQ(Key("General.ini", "AccessControl", "ExpAddrBk"), "0")
        << "nothing of the page is written after a denial";
    ExpectFilesUnchanged();
}

TEST_F(ConfigAccessTest, EverySelectionAsksAgainAndAGivenPasswordOpensThePage)
{
    StorePassword();
    auto sheet = OpenSheet();
    AnswerPassword(nullptr);
    Select(*sheet, PageKind::AccessControl);
    AnswerPassword("Secret");
    CCfgPage *page = Select(*sheet, PageKind::AccessControl);
    ASSERT_EQ(page, sheet->Page(PageKind::AccessControl));
    Click(*page, "delAcctCheck");
    Click(*sheet, "applyButton");
    EXPECT_EQ(Key("General.ini", "AccessControl", "DelAcct"), "1");
    Select(*sheet, PageKind::General);
    AnswerPassword("Secret");
    EXPECT_EQ(Select(*sheet, PageKind::AccessControl), page);
    EXPECT_EQ(m_driver.PendingActions(), 0);
    EXPECT_EQ(m_driver.MessageBoxes().size(), 1u) << "only the one denial";
}

TEST_F(ConfigAccessTest, ATickWithoutAStoredPasswordAsksForOneFirst)
{
    // No password stored: every password passes, so a ticked switch would guard nothing.
    ASSERT_FALSE(CPasswordDlg::Store()->HasPassword(0));
    {
        auto sheet = OpenSheet();
        AnswerPassword("anything");
        CCfgPage *page = Select(*sheet, PageKind::AccessControl);
        Click(*page, "startupCheck");
        Click(*page, "delTransCheck"); // was on: unticking needs no password
        m_driver.OnNextDialog<CChgPasswordDlg>(
            [](CChgPasswordDlg &change) { ClickOn(change, "cancelButton"); });
        Click(*sheet, "okButton");
        EXPECT_EQ(sheet->result(), QDialog::Accepted);
        ASSERT_EQ(m_driver.MessageBoxes().size(), 1u);
        EXPECT_EQ(m_driver.MessageBoxes()[0].caption, "No Access Password");
        EXPECT_TRUE(m_driver.MessageBoxes()[0].text.contains("stay off until a password is set"));
        EXPECT_FALSE(Find<QCheckBox>(*page, "startupCheck")->isChecked());
        EXPECT_EQ(Key("General.ini", "AccessControl", "Startup"), "0");
        EXPECT_EQ(Key("General.ini", "AccessControl", "DelTrans"), "0");
    }
    auto sheet = OpenSheet();
    AnswerPassword("anything");
    CCfgPage *page = Select(*sheet, PageKind::AccessControl);
    Click(*page, "startupCheck");
    m_driver.OnNextDialog<CChgPasswordDlg>([](CChgPasswordDlg &change) {
        TypeInto(change, "newPasswordEdit", "Secret");
        ClickOn(change, "okButton");
    });
    Click(*sheet, "okButton");
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
    EXPECT_EQ(m_driver.MessageBoxes().back().text, "Password changed successfully!");
    EXPECT_EQ(Key("General.ini", "AccessControl", "Startup"), "1");
    EXPECT_TRUE(CPasswordDlg::Store()->HasPassword(0));
}
