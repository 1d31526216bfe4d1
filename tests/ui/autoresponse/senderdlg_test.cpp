// The sender dialog decides whose SMS a rule answers. The rule editor stores its list as it
// comes back (contacts last row first, then groups last row first), so the order and the type
// it returns must be exactly as the rule editor expects, and a condition handed in must be shown
// as it is.
#include "arsuifixture.h"
#include "ui/addressbook/contactchecklist.h"
#include "ui/autoresponse/senderdlg.h"

#include <QComboBox>

namespace {

using SenderDlgTest = vexa::test::ArsUiTest;

// Ticks the rows with these IDs.
void Tick(CContactCheckList *list, const std::vector<long> &ids)
{
    for (long id : ids)
        list->Model().SetChecked(list->Model().FindItemData(id), true);
}

std::vector<long> Ticked(const CContactCheckList *list)
{
    return list->Model().CheckedIDs();
}

} // namespace

TEST(SenderOrder, EachTickedRowGoesInFrontOfTheOneBefore)
{
    // Trace: the first list's IDs 1, 2, 3 come back with type 0 and the second list's 9, 8 with
    // type 1. Each ID is put in front of everything collected before it, so 1, 2, 3 become 3, 2,
    // 1, then 9 and 8 go in front as 8, 9. Empty lists give an empty result.
    const std::vector<CRecipient> senders = CSenderDlg::CollectSenders({1, 2, 3}, {9, 8});
    const std::vector<CRecipient> expected{{1, 8}, {1, 9}, {0, 3}, {0, 2}, {0, 1}};
    EXPECT_EQ(senders, expected);
    EXPECT_TRUE(CSenderDlg::CollectSenders({}, {}).empty());
}

TEST_F(SenderDlgTest, GroupsAToCAndContactXComeBackAsXCBA)
{
    // The groups are added out of name order because the list sorts them by name as A, B, C. The
    // result follows that row order, not the order of adding or ticking.
    const long c = AddGroup("C");
    const long a = AddGroup("A");
    const long b = AddGroup("B");
    const long x = AddContact("X", "+6590000001");
    AddContact("Y", "+6590000002");
    CSenderDlg dialog;
    // With type 2 the group list is enabled, as the handler checks before it ticks anything.
    dialog.SetSenderType(2);
    m_driver.OnNextDialog<CSenderDlg>([&](CSenderDlg &shown) {
        EXPECT_TRUE(shown.GroupList()->isEnabled());
        EXPECT_EQ(shown.GroupList()->GetText(0), "A") << "sorted by name";
        // Tick maps each ID to its row through FindItemData, so ticking C, A, B in this order has
        // no effect on the result.
        Tick(shown.GroupList(), {c, a, b});
        Tick(shown.ContactList(), {x});
        vexa::test::SavePicture(shown, "arsui_sender_dialog.png");
        shown.accept();
    });
    ASSERT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(dialog.m_nSenderType, 2);
    // X is the only ticked contact, and Y is never ticked. X comes first, then the groups are
    // walked as A, B, C, each going in front, which gives C, B, A.
    const std::vector<CRecipient> expected{{1, x}, {0, c}, {0, b}, {0, a}};
    EXPECT_EQ(dialog.m_senders, expected);
}

TEST_F(SenderDlgTest, ListedSendersAreTickedAndOnesNoLongerKnownAreDropped)
{
    const long staff = AddGroup("Staff");
    const long ann = AddContact("Ann", "+6590000001");
    CSenderDlg dialog;
    dialog.SetSenderType(2);
    // ID 999 matches no contact, so it has no row to tick and is absent from the result. The known
    // IDs are ticked in the list for their type, 0 for groups and 1 for contacts.
    dialog.SetSenderList({{0, staff}, {1, ann}, {1, 999}});
    m_driver.OnNextDialog<CSenderDlg>([&](CSenderDlg &shown) {
        EXPECT_EQ(Ticked(shown.GroupList()), std::vector<long>{staff});
        // Ticked reads the checked IDs back from the shown model, so this checks what the dialog
        // displays, not what was handed in.
        EXPECT_EQ(Ticked(shown.ContactList()), std::vector<long>{ann});
        shown.accept();
    });
    ASSERT_EQ(dialog.exec(), QDialog::Accepted);
    const std::vector<CRecipient> expected{{1, ann}, {0, staff}};
    EXPECT_EQ(dialog.m_senders, expected);
}

TEST_F(SenderDlgTest, OtherTypesTickNothingAndTheListsFollowTheType)
{
    const long staff = AddGroup("Staff");
    AddContact("Ann", "+6590000001");
    CSenderDlg dialog;
    dialog.SetSenderType(1);
    // With type 1 the handed-in group is not ticked and both lists are disabled. Switching the
    // combo to 2 enables the group list but still shows no ticks.
    dialog.SetSenderList({{0, staff}});
    m_driver.OnNextDialog<CSenderDlg>([&](CSenderDlg &shown) {
        EXPECT_FALSE(shown.GroupList()->isEnabled());
        EXPECT_FALSE(shown.ContactList()->isEnabled());
        QComboBox *type = shown.findChild<QComboBox *>("senderTypeCombo");
        EXPECT_EQ(type->currentIndex(), 1);
        type->setCurrentIndex(2);
        EXPECT_TRUE(shown.GroupList()->isEnabled());
        EXPECT_TRUE(Ticked(shown.GroupList()).empty()) << "switching shows no ticks";
        Tick(shown.GroupList(), {staff});
        // Type 0 disables the group list again, yet the tick made while it was enabled still comes
        // back on accept.
        type->setCurrentIndex(0);
        EXPECT_FALSE(shown.GroupList()->isEnabled());
        shown.accept();
    });
    ASSERT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(dialog.m_nSenderType, 0);
    EXPECT_EQ(dialog.m_senders, (std::vector<CRecipient>{{0, staff}}))
        << "ticked rows come back whatever the type";
}

TEST_F(SenderDlgTest, TypedTextChoosesNoTypeAndCancelReturnsNothing)
{
    CSenderDlg dialog;
    dialog.SetSenderType(7); // outside 0 to 2: no type selected
    m_driver.OnNextDialog<CSenderDlg>([](CSenderDlg &shown) {
        QComboBox *type = shown.findChild<QComboBox *>("senderTypeCombo");
        EXPECT_EQ(type->currentIndex(), -1);
        type->setCurrentIndex(1);
        // Typing text into the editable combo after choosing index 1 makes the accepted type -1,
        // so only a selected entry sets a type.
        type->setEditText("somebody");
        shown.accept();
    });
    ASSERT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(dialog.m_nSenderType, -1);

    // This second dialog checks that a combo change made before reject does not reach
    // m_nSenderType.
    CSenderDlg cancelled;
    cancelled.SetSenderType(2);
    m_driver.OnNextDialog<CSenderDlg>([](CSenderDlg &shown) {
        shown.findChild<QComboBox *>("senderTypeCombo")->setCurrentIndex(0);
        shown.reject();
    });
    EXPECT_EQ(cancelled.exec(), QDialog::Rejected);
    EXPECT_EQ(cancelled.m_nSenderType, 2) << "the caller's condition stays";
}
