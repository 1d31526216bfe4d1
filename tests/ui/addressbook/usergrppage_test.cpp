// The group page decides who receives a group's messages: Add and Update must make exactly the
// ticked contacts members, deleting a group must take its contacts along only when asked, and a
// refused write must not be reported as done.
#include "addrbkuifixture.h"
#include "platform/database.h"
#include "ui/addressbook/advselectdlg.h"
#include "ui/addressbook/contactchecklist.h"
#include "ui/addressbook/delusergrpdlg.h"
#include "ui/addressbook/usergrppage.h"
#include "ui/support/picture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

using vexa::test::ClickOn;

namespace {

// Fixture for the group page in which each test starts from three contacts, Ann, Bob and Cid,
// added in that order, whose IDs are kept for ticking lines and for checking stored membership.
class UserGrpPageTest : public vexa::test::AddrBkUiTest
{
protected:
    void SetUp() override
    {
        // The base fixture's setup runs first, and the contacts are added through it only after
        // that.
        AddrBkUiTest::SetUp();
        ann = Add("Ann");
        bob = Add("Bob");
        cid = Add("Cid");
    }
    // Builds, sizes and shows a fresh page, then calls OnSetActive as showing the page would, so
    // its lists are filled before the test reads them; the caller owns the returned page.
    std::unique_ptr<CUserGrpPage> Page()
    {
        auto page = std::make_unique<CUserGrpPage>();
        page->resize(900, 560);
        page->show();
        page->OnSetActive();
        return page;
    }
    static QString Buttons(const CUserGrpPage &page) { return vexa::test::EditButtonStates(page); }
    // The member list as "name" for an unticked and "name*" for a ticked line.
    static QStringList Members(const CUserGrpPage &page)
    {
        QStringList lines;
        // Each model row becomes one entry in model order, so comparing with an expected list also
        // checks the order of the lines.
        const vexa::ui::CheckListModel &model = page.m_memberList->Model();
        for (int row = 0; row < model.Count(); ++row)
            lines << model.Text(row) + (model.Checked(row) ? "*" : "");
        return lines;
    }
    // Finds the line by contact ID rather than by row, then sets its check state through setData
    // with Qt::CheckStateRole, the same model call a Qt view makes when its check box is clicked.
    static void Tick(CUserGrpPage &page, long userID, bool ticked = true)
    {
        const QModelIndex line
            = page.m_memberList->Model().index(page.m_memberList->Model().FindItemData(userID));
        page.m_memberList->Model().setData(line, ticked ? Qt::Checked : Qt::Unchecked,
                                           Qt::CheckStateRole);
    }
    // ASSERT_FALSE inside a void helper only returns from the helper, so a missing group stops the
    // selection while the test itself goes on.
    static void SelectGroup(CUserGrpPage &page, const QString &name)
    {
        const auto found = page.m_groupList->findItems(name, Qt::MatchExactly);
        ASSERT_FALSE(found.isEmpty());
        page.m_groupList->setCurrentItem(found.front());
    }
    // Tries a one-line edit of that name first and falls back to a multi-line edit, so the name,
    // the count and the description can all be read through this one call.
    static QString Field(CUserGrpPage &page, const char *name)
    {
        if (auto *line = page.findChild<QLineEdit *>(name))
            return line->text();
        return page.findChild<QPlainTextEdit *>(name)->toPlainText();
    }
    // Reads membership from the engine rather than from the page, so it reports what was actually
    // stored.
    std::vector<long> MembersOf(long grpID)
    {
        std::vector<long> ids;
        Engine().GetGroupMemberIDs(grpID, ids);
        return ids;
    }

    // Zero until SetUp assigns the IDs of the three added contacts.
    long ann = 0, bob = 0, cid = 0;
};

} // namespace

TEST_F(UserGrpPageTest, AddMakesExactlyTheTickedContactsMembers)
{
    auto page = Page();
    // With no group yet, every contact is listed unticked and the member count reads 0.
    EXPECT_EQ(Members(*page), QStringList({"Ann", "Bob", "Cid"}));
    EXPECT_EQ(Field(*page, "memberCountEdit"), "0");
    // "A--C" is the button string of a page with no group chosen; the same string after the add
    // shows the page went back to that state.
    EXPECT_EQ(Buttons(*page), "A--C");
    vexa::test::TypeInto(*page, "groupNameEdit", "VIP");
    page->findChild<QPlainTextEdit *>("descriptionEdit")->setPlainText("best customers");
    Tick(*page, ann);
    Tick(*page, cid);
    // Ann and Cid are ticked and Bob is not, so the stored members must be exactly {ann, cid}.
    ClickOn(*page, "addButton");
    // Asserted rather than expected, because the next lines index the first box.
    ASSERT_EQ(m_driver.MessageBoxes().size(), 1u);
    EXPECT_EQ(m_driver.MessageBoxes()[0].caption, "Add User Contact");
    EXPECT_EQ(m_driver.MessageBoxes()[0].text, "New Contact group added!");
    std::vector<CUserGrp> groups;
    Engine().GetAllGroups(groups);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].Name, "VIP");
    EXPECT_EQ(groups[0].Description, "best customers");
    EXPECT_EQ(MembersOf(groups[0].GrpID), (std::vector<long>{ann, cid}));
    EXPECT_EQ(Buttons(*page), "A--C");
    // The form is emptied for the next group, and the new group appears in the group list.
    EXPECT_EQ(Field(*page, "groupNameEdit"), "");
    EXPECT_EQ(page->m_groupList->count(), 1);
}

TEST_F(UserGrpPageTest, MembersOnlyWithNoGroupListsNobody)
{
    auto page = Page();
    // Index 1 of the show combo lists only members, and with no group chosen that is nobody.
    page->m_showCombo->setCurrentIndex(1);
    EXPECT_TRUE(Members(*page).isEmpty());
    vexa::test::TypeInto(*page, "groupNameEdit", "Empty");
    ClickOn(*page, "addButton");
    long grpID = 0;
    ASSERT_TRUE(Engine().FindGroupIDByName(grpID, "Empty"));
    EXPECT_TRUE(MembersOf(grpID).empty());
    // Adding a group also puts the combo back to index 0.
    EXPECT_EQ(page->m_showCombo->currentIndex(), 0) << "back to all members";
}

TEST_F(UserGrpPageTest, SelectingAGroupShowsItAndUpdateSetsItsMembers)
{
    const long vip = AddGroup("VIP", {ann, bob});
    // Cid belongs only to Staff, so his line shows unticked while VIP is selected.
    AddGroup("Staff", {cid});
    auto page = Page();
    SelectGroup(*page, "VIP");
    EXPECT_EQ(Field(*page, "groupNameEdit"), "VIP");
    EXPECT_EQ(Members(*page), QStringList({"Ann*", "Bob*", "Cid"}));
    // Three lines show but only the two ticked ones count, so the count is 2.
    EXPECT_EQ(Field(*page, "memberCountEdit"), "2") << "members, not lines";
    EXPECT_EQ(Buttons(*page), "-DUC");
    vexa::test::SavePicture(*page, "contact-group-page.png");

    // Filtering to members shows just the ticked lines; the combo is then set back to 0 so Cid's
    // line is there to tick.
    page->m_showCombo->setCurrentIndex(1);
    EXPECT_EQ(Members(*page), QStringList({"Ann*", "Bob*"}));
    page->m_showCombo->setCurrentIndex(0);

    // Unticking Bob and ticking Cid turns membership {ann, bob} into {ann, cid}.
    Tick(*page, bob, false);
    Tick(*page, cid);
    vexa::test::TypeInto(*page, "groupNameEdit", "VIPs");
    ClickOn(*page, "updateButton");
    EXPECT_EQ(m_driver.MessageBoxes().back().caption, "Update Contact Group");
    EXPECT_EQ(m_driver.MessageBoxes().back().text, "Contact group information updated!");
    EXPECT_EQ(MembersOf(vip), (std::vector<long>{ann, cid}));
    EXPECT_EQ(Engine().GetContactCount(), 3) << "Bob left the group, not the address book";
    QString name, description;
    Engine().GetGroupInfo(vip, name, description);
    EXPECT_EQ(name, "VIPs");
    EXPECT_EQ(Buttons(*page), "A--C");
}

TEST_F(UserGrpPageTest, EmptyNameRefusedOnAddAndUpdate)
{
    AddGroup("VIP", {ann});
    auto page = Page();
    // Bob is ticked but no name is typed, so the add is refused.
    Tick(*page, bob);
    ClickOn(*page, "addButton");
    // The existing group's name is then emptied before Update, giving one refusal for each button.
    SelectGroup(*page, "VIP");
    vexa::test::TypeInto(*page, "groupNameEdit", "");
    ClickOn(*page, "updateButton");
    ASSERT_EQ(m_driver.MessageBoxes().size(), 2u);
    EXPECT_EQ(m_driver.MessageBoxes()[0].caption, "Error in adding Contact Group");
    EXPECT_EQ(m_driver.MessageBoxes()[1].caption, "Error in updating Contact Group");
    for (const auto &box : m_driver.MessageBoxes())
        EXPECT_EQ(box.text, "Please enter a Contact group name!");
    std::vector<CUserGrp> groups;
    Engine().GetAllGroups(groups);
    // Neither attempt wrote anything: only VIP remains, with its name unchanged.
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].Name, "VIP");
}

TEST_F(UserGrpPageTest, DeleteTakesTheContactsOnlyWhenAsked)
{
    // Each case gives the answer to the confirmation, the state of its "delete contacts" box, the
    // contacts and groups expected afterwards, and the message expected, where an empty message
    // means none.
    struct Case
    {
        bool answerYes, deleteContacts;
        int contactsLeft, groupsLeft;
        const char *message;
    } cases[] = {
        {false, true, 3, 1, ""},
        {true, false, 3, 0, "Contact group deleted!"},
        {true, true, 1, 0, "Contact group deleted!"},
    };
    for (const Case &c : cases) {
        // Labels each case by a two-digit number: the three cases give 31, 30 and 10.
        SCOPED_TRACE(c.contactsLeft * 10 + c.groupsLeft);
        // Every case starts from an empty address book, so one case's deletions never carry into
        // the next.
        std::vector<CUserGrp> before;
        Engine().GetAllGroups(before);
        for (const CUserGrp &group : before)
            Engine().DeleteGroup(group.GrpID);
        std::vector<CUser> contacts;
        Engine().GetAllContacts(contacts);
        std::vector<long> all;
        for (const CUser &contact : contacts)
            all.push_back(contact.UserID);
        Engine().DeleteContacts(all);
        // The fixture's IDs are replaced by those of the recreated contacts.
        ann = Add("Ann"), bob = Add("Bob"), cid = Add("Cid");
        const long vip = AddGroup("VIP", {ann, bob});
        auto page = Page();
        SelectGroup(*page, "VIP");
        // The handler is registered before the click because the confirmation opens during the
        // click; it captures the case by value.
        m_driver.OnNextDialog<CDelUserGrpDlg>([c](CDelUserGrpDlg &confirm) {
            auto *box = confirm.findChild<QCheckBox *>("deleteContactsCheck");
            EXPECT_FALSE(box->isChecked()) << "the box starts unticked";
            box->setChecked(c.deleteContacts);
            vexa::test::SavePicture(confirm, "delete-contact-group.png");
            ClickOn(confirm, c.answerYes ? "yesButton" : "noButton");
        });
        // Boxes are counted before the click so that only this delete's messages are compared.
        const size_t boxes = m_driver.MessageBoxes().size();
        ClickOn(*page, "deleteButton");
        // Removing VIP together with its contacts leaves 3 - 2 = 1 contact, Cid, who was not a
        // member.
        EXPECT_EQ(Engine().GetContactCount(), c.contactsLeft);
        std::vector<CUserGrp> groups;
        Engine().GetAllGroups(groups);
        EXPECT_EQ(int(groups.size()), c.groupsLeft);
        if (*c.message) {
            ASSERT_EQ(m_driver.MessageBoxes().size(), boxes + 1);
            EXPECT_EQ(m_driver.MessageBoxes().back().text, c.message);
            EXPECT_EQ(m_driver.MessageBoxes().back().caption, "Delete Contact Group");
            EXPECT_FALSE(Engine().IsUserInGroup(cid, vip));
            EXPECT_EQ(Buttons(*page), "A--C");
        } else {
            // Answering No leaves no message, and the buttons stay as they were while the group is
            // selected.
            EXPECT_EQ(m_driver.MessageBoxes().size(), boxes);
            EXPECT_EQ(Buttons(*page), "-DUC") << "unchanged";
        }
    }
}

TEST_F(UserGrpPageTest, SearchContactReplacesTheTicks)
{
    AddGroup("VIP", {ann});
    auto page = Page();
    SelectGroup(*page, "VIP");
    m_driver.OnNextDialog<CAdvSelectDlg>([](CAdvSelectDlg &search) {
        EXPECT_EQ(search.m_mode, 2);
        // Full Name beginning with "B" matches only Bob, and select-all picks him.
        vexa::test::SetCriterion(search, 1, "Full Name", "Begin With", "B");
        search.FindContacts();
        ClickOn(search, "selectAllButton");
    });
    ClickOn(*page, "searchButton");
    // Ann's tick, which came from her VIP membership, is gone: the search result replaces the
    // ticks rather than adding to them.
    EXPECT_EQ(Members(*page), QStringList({"Ann", "Bob*", "Cid"}));
    // The new ticks count as an unsaved change even though nothing was stored.
    EXPECT_TRUE(page->HasUnsavedChanges());
}

TEST_F(UserGrpPageTest, ActivationAndTimerStartANewGroupUnlessTheFormChanged)
{
    // With the server address book in use, the page runs its refresh timer.
    CResourceHandler::GetInstance()->SetUseServerAddrBk(1);
    AddGroup("VIP", {ann});
    auto page = Page();
    EXPECT_TRUE(page->m_refreshTimer.isActive());
    SelectGroup(*page, "VIP");
    page->m_showCombo->setCurrentIndex(1);
    // OnTimer is called directly instead of waiting for the timer to fire.
    page->OnTimer();
    // Switching the combo to members-only does not count as a change, so the tick refreshes the
    // page.
    EXPECT_EQ(Buttons(*page), "A--C") << "an unchanged form is refreshed";
    EXPECT_EQ(page->m_showCombo->currentIndex(), 0);

    SelectGroup(*page, "VIP");
    // Ticking Cid is a change, so the next tick keeps the form and the selected group.
    Tick(*page, cid);
    page->OnTimer();
    EXPECT_EQ(Buttons(*page), "-DUC") << "the tick survives the refresh";
    EXPECT_EQ(Members(*page), QStringList({"Ann*", "Bob", "Cid*"}));
    // Showing the page again starts a new group even though the form has a change.
    page->OnSetActive();
    EXPECT_EQ(Buttons(*page), "A--C") << "showing the page again starts a new group";
}

TEST_F(UserGrpPageTest, RefusedWritesShowNoSuccess)
{
    AddGroup("VIP", {ann});
    // A trigger aborts every insert into UserGrp, so the engine's write of a new group fails.
    ASSERT_TRUE(vexa::platform::Database::Exec(
        vexa::platform::Database::MainSource,
        "CREATE TRIGGER refuse_groups BEFORE INSERT ON \"UserGrp\" BEGIN SELECT RAISE(ABORT, "
        "'no new groups'); END"));
    auto page = Page();
    vexa::test::TypeInto(*page, "groupNameEdit", "Staff");
    Tick(*page, bob);
    ClickOn(*page, "addButton");
    // Neither a success nor an error box appears; the refusal surfaces only as a single engine
    // notice.
    EXPECT_TRUE(m_driver.MessageBoxes().empty());
    EXPECT_EQ(Field(*page, "groupNameEdit"), "Staff") << "the form keeps its state";
    // The ticks remain as well as the typed name.
    EXPECT_EQ(Members(*page), QStringList({"Ann", "Bob*", "Cid"}));
    EXPECT_EQ(notices.Texts().size(), 1u);
}
