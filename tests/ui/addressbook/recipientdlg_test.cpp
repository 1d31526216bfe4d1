// The recipient picker names who gets a message for every sending window. Its result must keep
// one order (groups as listed, then contacts by UserID), must keep ticks given under another
// filter, and must carry a pre-selected contact it cannot show rather than lose it.
#include "addrbkuifixture.h"
#include "ui/addressbook/contactchecklist.h"
#include "ui/addressbook/recipientdlg.h"
#include "ui/support/picture.h"
#include "ui/widgets/mychecklistbox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

using vexa::test::ClickOn;

namespace {

// Fixture that adds four contacts out of name order and two groups before each test, then reads
// and changes the dialog through its lists and its filter combo.
class RecipientDlgTest : public vexa::test::AddrBkUiTest
{
protected:
    void SetUp() override
    {
        AddrBkUiTest::SetUp();
        // The expected results rely on UserIDs rising in this order of adding, Zoe's lowest, so
        // the UserID order differs from the name-sorted lines.
        zoe = Add("Zoe");
        ann = Add("Ann");
        bob = Add("Bob");
        cid = Add("Cid");
        staff = AddGroup("Staff", {ann, bob});
        vip = AddGroup("VIP", {cid, zoe});
    }
    // The pre-selection is set before show(), so the set-up that show() runs can tick the given
    // groups and contacts.
    std::unique_ptr<CRecipientDlg> Open(const std::vector<CRecipient> &preselected = {})
    {
        auto dialog = std::make_unique<CRecipientDlg>();
        dialog->SetRecipients(preselected);
        dialog->show(); // initialises as a modal run would
        return dialog;
    }
    // A name missing from the combo fails the test at ASSERT_GE instead of setting index -1.
    // Because ASSERT returns only from this helper, the calling test goes on.
    static void Filter(CRecipientDlg &dialog, const QString &name)
    {
        auto *combo = dialog.findChild<QComboBox *>("filterCombo");
        const int index = combo->findText(name);
        ASSERT_GE(index, 0) << name.toStdString();
        // The filter is applied by setting the index, not by typing into the editable combo; a
        // later test shows that typing alone changes nothing.
        combo->setCurrentIndex(index);
    }
    static QString FilterShown(CRecipientDlg &dialog)
    {
        return dialog.findChild<QComboBox *>("filterCombo")->currentText();
    }
    // The contact lines, "*" after a ticked one.
    static QStringList Contacts(const CRecipientDlg &dialog)
    {
        QStringList lines;
        for (int row = 0; row < dialog.m_contactList->GetCount(); ++row)
            lines << dialog.m_contactList->GetText(row)
                         + (dialog.m_contactList->GetCheck(row) ? "*" : "");
        return lines;
    }
    static QStringList Groups(const CRecipientDlg &dialog)
    {
        QStringList lines;
        for (int row = 0; row < dialog.m_groupList->GetCount(); ++row)
            lines << dialog.m_groupList->item(row)->text()
                         + (dialog.m_groupList->GetCheck(row) ? "*" : "");
        return lines;
    }
    static void TickContact(CRecipientDlg &dialog, long userID, bool ticked = true)
    {
        // Ticks through setData on the model, so the dialog's reaction to check changes runs.
        // FindItemData maps a UserID to its row among the shown lines.
        vexa::ui::CheckListModel &model = dialog.m_contactList->Model();
        model.setData(model.index(model.FindItemData(userID)), ticked ? Qt::Checked : Qt::Unchecked,
                      Qt::CheckStateRole);
    }
    static void TickGroup(CRecipientDlg &dialog, const QString &name)
    {
        // front() on an empty result is undefined, so the name must be a group that is listed.
        dialog.m_groupList->findItems(name, Qt::MatchExactly).front()->setCheckState(Qt::Checked);
    }

    // These stay zero until SetUp fills them with the ids returned by Add and AddGroup.
    long zoe = 0, ann = 0, bob = 0, cid = 0, staff = 0, vip = 0;
};

using R = CRecipient;

} // namespace

TEST_F(RecipientDlgTest, ResultIsGroupsAsListedThenContactsByUserID)
{
    auto dialog = Open({R(R::Contact, cid), R(R::Group, vip)});
    EXPECT_EQ(Groups(*dialog), QStringList({"Staff", "VIP*"}));
    EXPECT_EQ(FilterShown(*dialog), "*** No Filter ***");
    EXPECT_EQ(Contacts(*dialog), QStringList({"Ann", "Bob", "Cid*", "Zoe"})) << "sorted by name";
    vexa::test::SavePicture(*dialog, "select-recipients.png");
    TickContact(*dialog, zoe);
    TickContact(*dialog, bob);
    TickGroup(*dialog, "Staff");
    dialog->accept();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // Staff comes before VIP as listed, then the contacts follow in UserID order, Zoe, Bob, Cid,
    // although Cid was pre-set and the others were ticked later.
    EXPECT_EQ(dialog->m_recipients,
              (std::vector<R>{R(R::Group, staff), R(R::Group, vip), R(R::Contact, zoe),
                              R(R::Contact, bob), R(R::Contact, cid)}));
}

TEST_F(RecipientDlgTest, TicksSurviveFilterChanges)
{
    auto dialog = Open();
    Filter(*dialog, "Staff");
    EXPECT_EQ(Contacts(*dialog), QStringList({"Ann", "Bob"}));
    TickContact(*dialog, ann);
    Filter(*dialog, "VIP");
    EXPECT_EQ(Contacts(*dialog), QStringList({"Cid", "Zoe"}));
    // Under the VIP filter the select-all box ticks only Cid and Zoe.
    dialog->findChild<QCheckBox *>("selectAllContactsCheck")->click();
    EXPECT_EQ(Contacts(*dialog), QStringList({"Cid*", "Zoe*"})) << "only the shown contacts";
    Filter(*dialog, "Staff");
    EXPECT_EQ(Contacts(*dialog), QStringList({"Ann*", "Bob"})) << "the earlier tick is back";
    Filter(*dialog, "VIP");
    dialog->accept();
    // Zoe, Ann, Cid is UserID order, whichever filter is showing at accept.
    EXPECT_EQ(dialog->m_recipients,
              (std::vector<R>{R(R::Contact, zoe), R(R::Contact, ann), R(R::Contact, cid)}))
        << "Ann is returned though the filter hides her";
}

TEST_F(RecipientDlgTest, UnknownContactKeptAndUnknownGroupDropped)
{
    // SetUp never created ids 999 and 777. Group 999 has no line to tick, so it is dropped, while
    // contact 777 is carried into the result.
    auto dialog = Open({R(R::Group, 999), R(R::Contact, 777), R(R::Group, staff)});
    EXPECT_EQ(Groups(*dialog), QStringList({"Staff*", "VIP"}));
    dialog->accept();
    // The kept unknown contact still comes after the group, keeping the groups-then-contacts
    // order.
    EXPECT_EQ(dialog->m_recipients, (std::vector<R>{R(R::Group, staff), R(R::Contact, 777)}));
}

TEST_F(RecipientDlgTest, EmptyOkAndCancelKeepThePreselection)
{
    auto empty = Open();
    empty->accept();
    EXPECT_EQ(empty->result(), QDialog::Accepted);
    EXPECT_TRUE(empty->m_recipients.empty());

    const std::vector<R> before{R(R::Contact, ann)};
    std::vector<R> callers = before;
    // The driver handles the run that exec() starts below: it ticks Bob, then cancels.
    m_driver.OnNextDialog<CRecipientDlg>([this](CRecipientDlg &picker) {
        TickContact(picker, bob);
        ClickOn(picker, "cancelButton");
    });
    CRecipientDlg picker;
    picker.SetRecipients(callers);
    // The caller copies m_recipients only on Accepted, so cancelling leaves the caller's list as
    // it was.
    if (picker.exec() == QDialog::Accepted)
        callers = picker.m_recipients;
    EXPECT_EQ(callers, before);
    EXPECT_EQ(picker.m_recipients, before) << "still the copy of the pre-selection";
}

TEST_F(RecipientDlgTest, SelectAllGroupsClearsEveryGroupToo)
{
    auto dialog = Open({R(R::Group, vip)});
    auto *all = dialog->findChild<QCheckBox *>("selectAllGroupsCheck");
    // The first click ticks every group; the second clears them all, including VIP, which was
    // pre-ticked.
    all->click();
    EXPECT_EQ(Groups(*dialog), QStringList({"Staff*", "VIP*"}));
    all->click();
    EXPECT_EQ(Groups(*dialog), QStringList({"Staff", "VIP"}));
    dialog->accept();
    EXPECT_TRUE(dialog->m_recipients.empty());
}

TEST_F(RecipientDlgTest, AGroupSortingFirstIsTheFirstFilter)
{
    // "!" comes before "*" in the combo's order, so this group comes before the no-filter entry
    // and is the filter shown at start.
    const long early = AddGroup("!Early", {bob});
    auto dialog = Open();
    auto *combo = dialog->findChild<QComboBox *>("filterCombo");
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    EXPECT_EQ(items, QStringList({"!Early", "*** No Filter ***", "Staff", "VIP"}));
    // The no-filter entry carries -1 as its data; each group entry carries its group id.
    EXPECT_EQ(combo->itemData(1).toLongLong(), -1);
    EXPECT_EQ(combo->itemData(0).toLongLong(), early);
    EXPECT_EQ(Contacts(*dialog), QStringList({"Bob"})) << "the first filter applies at once";
    // Text typed into the line edit without choosing an item leaves the filter as it was.
    combo->lineEdit()->setText("VIP");
    EXPECT_EQ(Contacts(*dialog), QStringList({"Bob"})) << "typing alone changes nothing";
}

TEST_F(RecipientDlgTest, NamesakesAreTwoLinesAndTwoResults)
{
    const long ann2 = Add("Ann");
    auto dialog = Open();
    EXPECT_EQ(Contacts(*dialog), QStringList({"Ann", "Ann", "Bob", "Cid", "Zoe"}));
    EXPECT_EQ(dialog->m_contactList->GetItemData(0), ann) << "equal names keep the engine's order";
    // Rows 0 and 1 are the two Anns; ticking both gives two results, one for each UserID.
    dialog->m_contactList->SetCheck(0, 1);
    dialog->m_contactList->SetCheck(1, 1);
    dialog->accept();
    EXPECT_EQ(dialog->m_recipients, (std::vector<R>{R(R::Contact, ann), R(R::Contact, ann2)}));
}

TEST_F(RecipientDlgTest, TickingASelectedLineTicksTheWholeSelection)
{
    auto dialog = Open();
    QItemSelectionModel *selection = dialog->m_contactList->selectionModel();
    vexa::ui::CheckListModel &model = dialog->m_contactList->Model();
    selection->select(model.index(0), QItemSelectionModel::Select);
    selection->select(model.index(2), QItemSelectionModel::Select);
    TickContact(*dialog, ann); // line 0, selected
    EXPECT_EQ(Contacts(*dialog), QStringList({"Ann*", "Bob", "Cid*", "Zoe"}));
    // Zoe is not selected, so only her line changes; unticking Cid, which is still selected,
    // unticks Ann with it.
    TickContact(*dialog, zoe); // not selected: alone
    TickContact(*dialog, cid, false);
    EXPECT_EQ(Contacts(*dialog), QStringList({"Ann", "Bob", "Cid", "Zoe*"}));
}
