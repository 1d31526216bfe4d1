// The bulk dialogs change many contacts at once: a virtual group must put its generated contacts
// into the group it created and nowhere else, and a mobile-number change must store and report
// the number as the area-code rule makes it, and only after the user confirmed the contacts it
// reaches.
#include "addrbkuifixture.h"
#include "platform/database.h"
#include "ui/addressbook/chgmobiledlg.h"
#include "ui/addressbook/genvirtualgrpdlg.h"
#include "ui/support/picture.h"

#include <QPlainTextEdit>

using vexa::test::ClickOn;
using vexa::test::TypeInto;

namespace {

// Only the base SetUp runs, so each test starts with an empty address book and adds what it needs.
class BulkDialogsTest : public vexa::test::AddrBkUiTest
{
protected:
    // Fills the four entries and presses OK as a user would. The dialog is returned so the test
    // can see whether it stayed open or was accepted.
    std::unique_ptr<CGenVirtualGrpDlg> Generate(const QString &name, const QString &first,
                                                const QString &last)
    {
        auto dialog = std::make_unique<CGenVirtualGrpDlg>();
        dialog->show();
        TypeInto(*dialog, "groupNameEdit", name);
        // The description is set directly and is later checked as the new group's description.
        dialog->findChild<QPlainTextEdit *>("descriptionEdit")->setPlainText("from the fair");
        TypeInto(*dialog, "startNumberEdit", first);
        TypeInto(*dialog, "endNumberEdit", last);
        ClickOn(*dialog, "okButton");
        return dialog;
    }
    // Types both numbers and presses Change. Any confirmation this raises is answered by what the
    // test registered with AnswerMessageBox.
    std::unique_ptr<CChgMobileDlg> Change(const QString &from, const QString &to)
    {
        auto dialog = std::make_unique<CChgMobileDlg>();
        dialog->show();
        TypeInto(*dialog, "oldMobileEdit", from);
        TypeInto(*dialog, "newMobileEdit", to);
        ClickOn(*dialog, "changeButton");
        return dialog;
    }
};

} // namespace

TEST_F(BulkDialogsTest, VirtualGroupEntriesAreCheckedInOrder)
{
    struct Case
    {
        // Cases follow the order the checks run in: empty name, empty start, empty end, an end not
        // above the start (1000 to 1000 and 9 to 1), and then too many numbers (1 to 10001 is
        // 10001).
        const char *name, *first, *last, *message;
    } cases[] = {
        {"", "1", "2", "Virtual Group's name cannot be empty!"},
        {"V", "", "2", "Starting mobile number cannot be empty!"},
        {"V", "1", "", "Ending mobile number cannot be empty!"},
        {"V", "1000", "1000", "Ending number should be larger than starting number!"},
        {"V", "9", "1", "Ending number should be larger than starting number!"},
        {"V", "1", "10001", "Maximum number of members should not exceed 10000!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        // Counting the boxes before each case makes every case prove it added exactly one box.
        const size_t boxes = m_driver.MessageBoxes().size();
        auto dialog = Generate(c.name, c.first, c.last);
        ASSERT_EQ(m_driver.MessageBoxes().size(), boxes + 1);
        EXPECT_EQ(m_driver.MessageBoxes().back().caption, "Error in entries");
        EXPECT_EQ(m_driver.MessageBoxes().back().text, c.message);
        EXPECT_TRUE(dialog->isVisible()) << "the dialog stays open";
    }
    // None of the refused attempts may have stored a contact or a group.
    EXPECT_EQ(Engine().GetContactCount(), 0);
    std::vector<CUserGrp> groups;
    Engine().GetAllGroups(groups);
    EXPECT_TRUE(groups.empty());
}

TEST_F(BulkDialogsTest, NumbersAreTheirLeadingDigits)
{
    // Digits are read up to the first non-digit: "12ab" gives 12, while "x5" starts with a
    // non-digit and gives 0. The 15-digit value checks that long numbers fit the unsigned result.
    EXPECT_EQ(CGenVirtualGrpDlg::LeadingNumber("12ab"), 12u);
    EXPECT_EQ(CGenVirtualGrpDlg::LeadingNumber("x5"), 0u);
    EXPECT_EQ(CGenVirtualGrpDlg::LeadingNumber("999999999999999"), 999999999999999u);
    CGenVirtualGrpDlg dialog;
    dialog.m_strGroupName = "V";
    dialog.m_strStartNumber = "x5"; // reads 0
    dialog.m_strEndNumber = "9999";
    QString error;
    // The range counts both ends: 0 to 9999 is 10000 numbers, which is allowed, while 0 to 10000
    // is 10001 and is refused.
    EXPECT_TRUE(dialog.ValidateEntries(error)) << "0 to 9999 is 10000 numbers";
    dialog.m_strEndNumber = "10000";
    EXPECT_FALSE(dialog.ValidateEntries(error));
    EXPECT_EQ(error, "Maximum number of members should not exceed 10000!");
}

TEST_F(BulkDialogsTest, VirtualGroupOfTheMostNumbersIsGenerated)
{
    // 1 to 10000 is exactly the 10000-number limit, and every number becomes a contact.
    auto dialog = Generate("Fair", "1", "10000");
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(Engine().GetContactCount(), 10000);
}

TEST_F(BulkDialogsTest, VirtualGroupContactsJoinTheNewGroup)
{
    const long ann = Add("Ann");
    const long old = AddGroup("Old", {ann});
    // 6590000001 to 6590000005 is five numbers. They are named Promo_user1 onward, and since they
    // already begin with 65 they are stored with "+" only.
    auto dialog = Generate("Promo", "6590000001", "6590000005");
    ASSERT_EQ(m_driver.MessageBoxes().size(), 1u);
    EXPECT_EQ(m_driver.MessageBoxes()[0].caption, "Add Virtual Group");
    EXPECT_EQ(m_driver.MessageBoxes()[0].text, "New Virtual Group added!");
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    long promo = 0;
    ASSERT_TRUE(Engine().FindGroupIDByName(promo, "Promo"));
    QString name, description;
    Engine().GetGroupInfo(promo, name, description);
    EXPECT_EQ(description, "from the fair");
    std::vector<long> members;
    Engine().GetGroupMemberIDs(promo, members);
    ASSERT_EQ(members.size(), 5u);
    EXPECT_EQ(Stored(members[0]).ContactInfoStr[0], "Promo_user1");
    EXPECT_EQ(Stored(members[4]).ContactInfoStr[1], "+6590000005")
        << "a range typed with the country code gets it once";
    std::vector<long> oldMembers;
    Engine().GetGroupMemberIDs(old, oldMembers);
    // The group Ann was already in keeps only Ann.
    EXPECT_EQ(oldMembers, std::vector<long>{ann});
    vexa::test::SavePicture(*dialog, "generate-virtual-group.png");
}

// A group that cannot be stored must not send its contacts into whichever group is highest.
TEST_F(BulkDialogsTest, VirtualGroupThatCannotBeStoredGeneratesNothing)
{
    const long ann = Add("Ann");
    const long old = AddGroup("Old", {ann});
    // The trigger aborts every insert into UserGrp, so storing the new group fails in the
    // database.
    ASSERT_TRUE(vexa::platform::Database::Exec(
        vexa::platform::Database::MainSource,
        "CREATE TRIGGER refuse_groups BEFORE INSERT ON \"UserGrp\" BEGIN SELECT RAISE(ABORT, "
        "'no new groups'); END"));
    auto dialog = Generate("Promo", "1", "20");
    EXPECT_TRUE(m_driver.MessageBoxes().empty()) << "no \"New Virtual Group added!\"";
    EXPECT_TRUE(dialog->isVisible()) << "the dialog stays open";
    // Only Ann exists, so no generated contact was stored.
    EXPECT_EQ(Engine().GetContactCount(), 1);
    std::vector<long> oldMembers;
    Engine().GetGroupMemberIDs(old, oldMembers);
    EXPECT_EQ(oldMembers, std::vector<long>{ann});
    // Exactly one report was recorded by the notifier the fixture installs.
    EXPECT_EQ(notices.Texts().size(), 1u) << "the engine told the user";
}

TEST_F(BulkDialogsTest, VirtualGroupWhoseContactsCannotBeStoredLeavesNoGroup)
{
    // This time the trigger aborts every insert into User, so the group may be created but none of
    // its contacts can be.
    ASSERT_TRUE(vexa::platform::Database::Exec(
        vexa::platform::Database::MainSource,
        "CREATE TRIGGER refuse_contacts BEFORE INSERT ON \"User\" BEGIN SELECT RAISE(ABORT, "
        "'no new contacts'); END"));
    auto dialog = Generate("Promo", "1", "20");
    EXPECT_TRUE(m_driver.MessageBoxes().empty());
    EXPECT_TRUE(dialog->isVisible());
    std::vector<CUserGrp> groups;
    Engine().GetAllGroups(groups);
    EXPECT_TRUE(groups.empty()) << "OK again does not make a second group";
}

// The cases run in order on Ann and each builds on the last. 91234567 finds her +6591234567, and
// the new number gets +65. A number typed with +60 keeps it. 5555 finds no one, so the message
// reports 0 and Ann keeps +6011111111.
TEST_F(BulkDialogsTest, MobileChangeStoresAndReportsThePrefixedNumber)
{
    struct Case
    {
        const char *from, *to, *message;
        const char *annAfter;
    } cases[] = {
        {"91234567", "98765432",
         "1 contacts has changed the mobile number from 91234567 to +6598765432 successfully.",
         "+6598765432"},
        {"98765432", "+6011111111",
         "1 contacts has changed the mobile number from 98765432 to +6011111111 successfully.",
         "+6011111111"},
        {"5555", "6666",
         "0 contacts has changed the mobile number from 5555 to +656666 "
         "successfully.",
         "+6011111111"},
    };
    // Answers the "Change them?" confirmation with Yes so the changes go ahead.
    m_driver.AnswerMessageBox("Change them?", QMessageBox::Yes);
    const long ann = Add("Ann", "+6591234567");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.to);
        auto dialog = Change(c.from, c.to);
        EXPECT_EQ(m_driver.MessageBoxes().back().caption, "Success");
        EXPECT_EQ(m_driver.MessageBoxes().back().text, c.message);
        EXPECT_EQ(m_driver.MessageBoxes().back().icon, QMessageBox::Information);
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        EXPECT_EQ(Stored(ann).ContactInfoStr[1], c.annAfter);
    }

    // Stopping the engine lets its clean-up write first, and the restart then reads the key as
    // set.
    SetAddressBookKey("IncludeAreaCode", "0");
    StartEngine();
    // With the area code off, the new number is stored exactly as typed.
    Change("11111111", "22222222");
    EXPECT_EQ(Stored(ann).ContactInfoStr[1], "22222222") << "no area code when it is off";
}

TEST_F(BulkDialogsTest, MobileChangeWritesANationalNumberInItsInternationalForm)
{
    // With +46 as the default area code, "070-333 44 55" loses its separators and its leading 0
    // and is stored as +46703334455.
    SetAddressBookKey("DefaultAreaCode", "+46");
    StartEngine();
    m_driver.AnswerMessageBox("Change them?", QMessageBox::Yes);
    const long ann = Add("Ann", "+46701234567");
    Change("01234567", "070-333 44 55");
    EXPECT_EQ(m_driver.MessageBoxes().back().text,
              "1 contacts has changed the mobile number from 01234567 to +46703334455 "
              "successfully.");
    EXPECT_EQ(Stored(ann).ContactInfoStr[1], "+46703334455");
}

// Contacts are stored the international way, and people type the number the national way: the
// existing number finds a contact in either form, and one stored in another form still matches
// it as typed.
TEST_F(BulkDialogsTest, MobileChangeFindsTheExistingNumberTypedTheNationalWay)
{
    SetAddressBookKey("DefaultAreaCode", "+46");
    StartEngine();
    m_driver.AnswerMessageBox("Change them?", QMessageBox::Yes);
    // The first three are the same number in different stored forms, and all change. Di differs in
    // the last digit and keeps its number.
    const struct
    {
        const char *name, *stored, *after;
    } contacts[] = {
        {"Ann", "+46703334455", "+46703334466"}, // the form the book writes
        {"Bo", "0703334455", "+46703334466"},    // as typed
        {"Cy", "+460703334455", "+46703334466"}, // its last digits as typed
        {"Di", "+46703334456", "+46703334456"},  // another number
    };
    std::vector<long> ids;
    for (const auto &c : contacts)
        ids.push_back(Add(c.name, c.stored));
    // The old number is typed nationally. The new one, 0703334466, is stored as +46703334466.
    Change("0703334455", "0703334466");
    EXPECT_EQ(m_driver.MessageBoxes().back().text,
              "3 contacts has changed the mobile number from 0703334455 to +46703334466 "
              "successfully.");
    for (size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(Stored(ids[i]).ContactInfoStr[1], contacts[i].after) << contacts[i].name;
}

TEST_F(BulkDialogsTest, MobileChangeRefusesEmptyNumbersAndReportsFailures)
{
    // An empty new number is refused straight away, and the dialog stays open.
    auto empty = Change("9123", "");
    EXPECT_EQ(m_driver.MessageBoxes().back().caption, "Empty mobile number");
    EXPECT_EQ(m_driver.MessageBoxes().back().text, "The mobile numbers must not be empty!");
    EXPECT_TRUE(empty->isVisible());
    vexa::test::SavePicture(*empty, "change-mobile.png");

    m_driver.AnswerMessageBox("Change them?", QMessageBox::Yes);
    Add("Ann", "+6591234567");
    // The trigger aborts every update of User, so the confirmed change fails in the database. The
    // error box still closes the dialog as Accepted.
    ASSERT_TRUE(vexa::platform::Database::Exec(
        vexa::platform::Database::MainSource,
        "CREATE TRIGGER refuse_update BEFORE UPDATE ON \"User\" BEGIN SELECT RAISE(ABORT, "
        "'no changes'); END"));
    auto failed = Change("91234567", "98765432");
    EXPECT_EQ(m_driver.MessageBoxes().back().caption, "Error");
    EXPECT_EQ(m_driver.MessageBoxes().back().text,
              "DB Error while changing mobile numbers. Please try again.");
    EXPECT_EQ(failed->result(), QDialog::Accepted) << "the dialog closes";
}

TEST_F(BulkDialogsTest, MobileChangeListsTheContactsItReachesAndChangesNoneUnlessConfirmed)
{
    // Answering No must leave every number unchanged and keep the dialog open.
    m_driver.AnswerMessageBox("Change them?", QMessageBox::No);
    const long ann = Add("Ann", "+6591234567");
    const long bo = Add("Bo", "91234567");
    const long cy = Add("Cy", "+6598888888");
    // Ann and Bo match 91234567 in their two stored forms, and the box lists each with its number.
    // Cy has a different number and is not listed.
    auto dialog = Change("91234567", "+6590000000");
    ASSERT_EQ(m_driver.MessageBoxes().size(), 1u) << "no success message after No";
    EXPECT_EQ(m_driver.MessageBoxes()[0].text,
              "The mobile number of these 2 contacts will change from 91234567 to +6590000000:"
              "\n\nAnn (+6591234567)\nBo (91234567)\n\nChange them?");
    EXPECT_TRUE(dialog->isVisible()) << "the dialog stays open with the numbers";
    for (long id : {ann, bo, cy})
        EXPECT_NE(Stored(id).ContactInfoStr[1], "+6590000000");

    // A long list names the first twenty and counts the rest.
    for (int i = 0; i < 22; ++i)
        Add(QStringLiteral("P%1").arg(i), "+6597777777");
    // 22 contacts match. The box names P0 through P19, then sums up the other two as "... and 2
    // more".
    Change("97777777", "+6590000000");
    const QString text = m_driver.MessageBoxes().back().text;
    EXPECT_TRUE(text.startsWith("The mobile number of these 22 contacts"));
    EXPECT_TRUE(text.contains("P19 (+6597777777)\n... and 2 more\n")) << text.toStdString();
    EXPECT_FALSE(text.contains("P20 ("));
}
