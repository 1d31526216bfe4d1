// The contact page is where contacts are typed in and changed. Its grid follows whatever layout
// the address book uses; what it stores must be what the layout's rules make of the input; it
// must never claim a write the database refused, never update a contact other than the one
// shown, and its buttons must offer only what applies.
#include "addrbkuifixture.h"
#include "platform/database.h"
#include "support/waituntil.h"
#include "ui/addressbook/advselectdlg.h"
#include "ui/addressbook/chgmobiledlg.h"
#include "ui/addressbook/contactchecklist.h"
#include "ui/addressbook/contactfieldgrid.h"
#include "ui/addressbook/userpage.h"
#include "ui/support/picture.h"
#include "ui/widgets/mychecklistbox.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using vexa::test::ClickOn;

namespace {

// Fixture for the contact page; tests add their own contacts and groups, and may restart the
// engine with other settings before building a page.
class UserPageTest : public vexa::test::AddrBkUiTest
{
protected:
    // Builds, sizes and shows a fresh page and calls OnSetActive so the grid and lists are filled;
    // the caller owns the page.
    std::unique_ptr<CUserPage> Page()
    {
        auto page = std::make_unique<CUserPage>();
        page->resize(1000, 640);
        page->show();
        page->OnSetActive();
        return page;
    }
    static QString Buttons(const CUserPage &page) { return vexa::test::EditButtonStates(page); }
    // Maps a field name to its grid row through the engine's current layout, so the helpers keep
    // working after StartEngine switches the layout.
    int Row(const QString &field) { return Engine().ContactInfo->FindFieldIndex(field); }
    // Types the value as the user would.
    void Type(CUserPage &page, const QString &field, const QString &text)
    {
        // Column 1 holds the value, and column 0 holds the field name.
        page.m_fieldGrid->item(Row(field), 1)->setText(text);
    }
    QString Shown(CUserPage &page, const QString &field)
    {
        // Reads through the grid's ValueText, so choice and date fields come back as the text
        // shown.
        return page.m_fieldGrid->ValueText(Row(field));
    }
    void Select(CUserPage &page, long userID)
    {
        // ASSERT_GE returns only from this helper when the contact is not listed.
        const int row = page.m_contactList->Model().FindItemData(userID);
        ASSERT_GE(row, 0);
        // The explicit call to the page's selection handler after SetCurSel means the form shows
        // the chosen contact once the helper returns.
        page.m_contactList->SetCurSel(row);
        page.OnSelchangeContactList();
    }
    void Tick(CUserPage &page, long userID)
    {
        // Ticking is distinct from selecting: delete acts on ticked lines, and the form shows the
        // selected one.
        page.m_contactList->SetCheck(page.m_contactList->Model().FindItemData(userID), 1);
    }
    QString CountText(CUserPage &page)
    {
        return page.findChild<QLabel *>("contactCountLabel")->text();
    }
};

} // namespace

TEST_F(UserPageTest, GridFollowsTheLayoutAndStartsEmpty)
{
    auto page = Page();
    const CContactInfo &layout = *Engine().ContactInfo;
    // The default layout gives 29 rows, and the page's own field count must agree.
    ASSERT_EQ(page->m_fieldGrid->rowCount(), 29);
    EXPECT_EQ(page->m_nFieldCount, 29);
    const QFontMetrics metrics(page->m_fieldGrid->font());
    EXPECT_GE(page->m_fieldGrid->columnWidth(0), 125);
    EXPECT_GE(page->m_fieldGrid->columnWidth(1), 225);
    for (int row = 0; row < layout.FieldCount; ++row) {
        EXPECT_EQ(page->m_fieldGrid->item(row, 0)->text(), layout.Fields[row].Name);
        // Every field name, measured in the grid's font, must be narrower than column 0 so that it
        // shows whole.
        EXPECT_GT(page->m_fieldGrid->columnWidth(0),
                  metrics.horizontalAdvance(layout.Fields[row].Name))
            << "the whole name shows: " << layout.Fields[row].Name.toStdString();
        // Name cells are read-only, and every value starts empty.
        EXPECT_FALSE(page->m_fieldGrid->item(row, 0)->flags() & Qt::ItemIsEditable);
        EXPECT_TRUE(page->m_fieldGrid->ValueText(row).isEmpty()) << row;
    }
    // The date row is 25 high, while a plain text row is 20.
    EXPECT_EQ(page->m_fieldGrid->rowHeight(Row("Date Of Birth")), 25);
    EXPECT_EQ(page->m_fieldGrid->rowHeight(Row("Full Name")), 20);
    EXPECT_EQ(CountText(*page), "Total number of contacts : 0");
    EXPECT_EQ(Buttons(*page), "A--C");
    // The timer runs only for the server address book, as the refresh test below sets up.
    EXPECT_EQ(page->m_refreshTimer.isActive(), false) << "no timer on the local address book";
    // "Delete Contact", "Update Contact" and the others whole.
    EXPECT_EQ(vexa::test::CutButtons(*page).join(" ").toStdString(), "");
    vexa::test::SavePicture(*page, "contact-page-buttons.png");
}

TEST_F(UserPageTest, PropertyLayoutHasFourLineRemarksAndItsStrictMobileRule)
{
    // Restarting with argument 3 gives a layout with a Remarks row, which the default layout's
    // tests never read.
    StartEngine(3);
    auto page = Page();
    const int remarks = Row("Remarks");
    ASSERT_GE(remarks, 0);
    // Remarks gets an 80-high row and the grid wraps words, so several lines show at once.
    EXPECT_EQ(page->m_fieldGrid->rowHeight(remarks), 80);
    EXPECT_TRUE(page->m_fieldGrid->wordWrap());
    EXPECT_EQ(page->m_fieldGrid->rowCount(), Engine().ContactInfo->FieldCount);
    vexa::test::SavePicture(*page, "contact-page-layout3.png");

    Type(*page, "Name", "Tan");
    // "1 23" is refused under this layout even though the default layout stores it as "+65123"
    // (Ann's case below).
    Type(*page, "Mobile Number", "1 23");
    Type(*page, "Remarks", "line one\nline two");
    ClickOn(*page, "addButton");
    ASSERT_EQ(m_driver.MessageBoxes().size(), 1u);
    EXPECT_EQ(m_driver.MessageBoxes()[0].caption, "Error in adding Contact");
    EXPECT_EQ(m_driver.MessageBoxes()[0].text, "Mobile phone number is invalid!");
    EXPECT_EQ(Engine().GetContactCount(), 0);

    // Without the space the number is accepted and stored with the +65 prefix as "+65123".
    Type(*page, "Mobile Number", "123");
    ClickOn(*page, "addButton");
    ASSERT_EQ(Engine().GetContactCount(), 1);
    const CUser stored = Stored(Engine().GetHighestID());
    EXPECT_EQ(stored.ContactInfoStr[1], "+65123");
    // Remarks is stored in the column this layout assigns to it, with its line break kept.
    EXPECT_EQ(stored.ContactInfoStr[Engine().ContactInfo->Fields[remarks].Column],
              "line one\nline two");
}

// What the page stores, from what is typed: a table of the layout's rules.
TEST_F(UserPageTest, AddStoresWhatTheLayoutMakesOfTheInput)
{
    struct Case
    {
        // Each case gives the typed name, mobile and gender, the message expected if the add is
        // refused, and the stored mobile and gender if it succeeds.
        const char *name, *mobile, *gender;
        const char *message; // empty: stored
        const char *storedMobile;
        long storedGender;
    } cases[] = {
        {"Ann", "1 23", "Female", "", "+65123", 1},
        {"Bob", "(6) 1-23", "", "", "+6123", -1},
        {" ", "", "Male", "", "", 0},
        {"", "999", "", "Please enter a full name!", "", 0},
    };
    // One page serves every case: a success empties the form, and after a refusal OnClearEntries
    // empties it, so each case types into a blank form.
    auto page = Page();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const long before = Engine().GetContactCount();
        const size_t boxes = m_driver.MessageBoxes().size();
        Type(*page, "Full Name", c.name);
        Type(*page, "Mobile Number", c.mobile);
        Type(*page, "Gender", c.gender);
        ClickOn(*page, "addButton");
        ASSERT_EQ(m_driver.MessageBoxes().size(), boxes + 1);
        const vexa::test::SeenMessageBox &box = m_driver.MessageBoxes().back();
        if (*c.message) {
            EXPECT_EQ(box.caption, "Error in adding Contact");
            EXPECT_EQ(box.text, c.message);
            EXPECT_EQ(box.icon, QMessageBox::Warning);
            EXPECT_EQ(Engine().GetContactCount(), before) << "nothing stored";
            EXPECT_EQ(Shown(*page, "Mobile Number"), c.mobile) << "the form is kept";
            page->OnClearEntries();
            continue;
        }
        EXPECT_EQ(box.caption, "Add Contact");
        EXPECT_EQ(box.text, "New Contact added!");
        EXPECT_EQ(box.icon, QMessageBox::Information);
        ASSERT_EQ(Engine().GetContactCount(), before + 1);
        const CUser stored = Stored(Engine().GetHighestID());
        EXPECT_EQ(stored.ContactInfoStr[0], c.name);
        EXPECT_EQ(stored.ContactInfoStr[1], c.storedMobile);
        EXPECT_EQ(stored.ContactInfoInt[0], c.storedGender);
        EXPECT_TRUE(Shown(*page, "Full Name").isEmpty()) << "ready for the next contact";
        EXPECT_EQ(Buttons(*page), "A--C");
    }
    // Three of the four cases are stored.
    EXPECT_EQ(CountText(*page), "Total number of contacts : 3");
}

// A shop in Sweden types its customers' mobiles as Swedes write them: each is stored as the one
// international number, so the same mobile typed another way is the same contact's.
TEST_F(UserPageTest, ANationalNumberIsStoredInItsInternationalForm)
{
    // Keys are set before StartEngine so that the restarted engine reads them.
    SetAddressBookKey("DefaultAreaCode", "+46");
    SetAddressBookKey("DuplicationCheck", "1");
    StartEngine();
    auto page = Page();
    Type(*page, "Full Name", "Ann");
    // "070 333 44 55" loses its spaces and leading 0 and gains +46, giving "+46703334455".
    Type(*page, "Mobile Number", "070 333 44 55");
    ClickOn(*page, "addButton");
    ASSERT_EQ(Engine().GetContactCount(), 1);
    EXPECT_EQ(Stored(Engine().GetHighestID()).ContactInfoStr[1], "+46703334455");

    Type(*page, "Full Name", "Other");
    // "0046703334455" is the same number in its 00 form, so the duplication check finds Ann's
    // number.
    Type(*page, "Mobile Number", "0046703334455");
    ClickOn(*page, "addButton");
    EXPECT_EQ(m_driver.MessageBoxes().back().text, "Duplicated mobile phone number found.");
    EXPECT_EQ(Engine().GetContactCount(), 1);
}

TEST_F(UserPageTest, DuplicateMobileRefusedForAnotherButNotForItsOwner)
{
    SetAddressBookKey("DuplicationCheck", "1");
    StartEngine();
    const long ann = Add("Ann", "+6591234567");
    auto page = Page();
    Type(*page, "Full Name", "Other");
    Type(*page, "Mobile Number", "+6591234567");
    ClickOn(*page, "addButton");
    ASSERT_EQ(m_driver.MessageBoxes().size(), 1u);
    EXPECT_EQ(m_driver.MessageBoxes()[0].caption, "Error in adding Contact");
    EXPECT_EQ(m_driver.MessageBoxes()[0].text, "Duplicated mobile phone number found.");
    EXPECT_EQ(Engine().GetContactCount(), 1);

    // Updating Ann while her own number is unchanged is not a duplicate.
    Select(*page, ann);
    Type(*page, "Full Name", "Ann Lee");
    ClickOn(*page, "updateButton");
    ASSERT_EQ(m_driver.MessageBoxes().size(), 2u);
    EXPECT_EQ(m_driver.MessageBoxes()[1].caption, "Update Contact");
    EXPECT_EQ(m_driver.MessageBoxes()[1].text, "Contact information updated!");
    EXPECT_EQ(Stored(ann).ContactInfoStr[0], "Ann Lee");

    const long bob = Add("Bob", "+6590000000");
    // Bob was added after the page was filled, so activating the page again lists him before he is
    // selected.
    page->OnSetActive();
    Select(*page, bob);
    Type(*page, "Mobile Number", "+6591234567");
    ClickOn(*page, "updateButton");
    EXPECT_EQ(m_driver.MessageBoxes().back().caption, "Error in updating Contact");
    EXPECT_EQ(m_driver.MessageBoxes().back().text, "Duplicated mobile phone number found.");
    EXPECT_EQ(Stored(bob).ContactInfoStr[1], "+6590000000") << "the other contact is untouched";
    EXPECT_EQ(Stored(ann).ContactInfoStr[0], "Ann Lee");
}

TEST_F(UserPageTest, UnsetChoiceAndDateRoundTrip)
{
    const QDateTime birthday(QDate(2014, 3, 5), QTime(10, 30));
    // Add's third argument edits the contact before it is stored, so values the page would never
    // produce can be planted.
    const long ann = Add("Ann", "+651", [&](CUser &c) {
        c.ContactInfoInt[0] = -1; // Gender unset
        c.ContactInfoInt[1] = 7;  // SMS Subscription outside its choices
        c.ContactInfoDate[0] = birthday;
    });
    auto page = Page();
    Select(*page, ann);
    EXPECT_EQ(Buttons(*page), "-DUC");
    EXPECT_EQ(Shown(*page, "Gender"), "");
    EXPECT_EQ(Shown(*page, "SMS Subscription"), "");
    // A set date shows as month name, two-digit day and year.
    EXPECT_EQ(Shown(*page, "Date Of Birth"), "March 05, 2014");
    EXPECT_EQ(Shown(*page, "Expiration Date"), "");
    vexa::test::SavePicture(*page, "contact-page.png");

    // Updating without any edit writes back whatever the form makes of these values.
    ClickOn(*page, "updateButton");
    const CUser stored = Stored(ann);
    EXPECT_EQ(stored.ContactInfoInt[0], -1);
    EXPECT_EQ(stored.ContactInfoInt[1], -1) << "a value outside the choices reads back unset";
    EXPECT_EQ(stored.ContactInfoDate[0], birthday) << "the date keeps its time of day";
    // A date never set stays invalid after the round trip.
    EXPECT_FALSE(stored.ContactInfoDate[2].isValid());

    Select(*page, ann);
    // The Delete key on the date's value cell empties it.
    page->m_fieldGrid->setCurrentCell(Row("Date Of Birth"), 1);
    QTest::keyClick(page->m_fieldGrid, Qt::Key_Delete);
    Type(*page, "Gender", "Male");
    ClickOn(*page, "updateButton");
    EXPECT_FALSE(Stored(ann).ContactInfoDate[0].isValid()) << "an emptied date is unset";
    // Male is stored as 0, matching the add table.
    EXPECT_EQ(Stored(ann).ContactInfoInt[0], 0);
}

TEST_F(UserPageTest, AutomaticUserIDProposal)
{
    SetAddressBookKey("AutoInsertUserID", "1");
    SetAddressBookKey("UserIDIni", "M");
    SetAddressBookKey("UserIDOffset", "1");
    SetAddressBookKey("HighestID", "41");
    StartEngine();
    auto page = Page();
    // The prefix "M" followed by HighestID 41 plus offset 1 gives "M42".
    EXPECT_EQ(Shown(*page, "User ID"), "M42");
    Type(*page, "Full Name", "Ann");
    ClickOn(*page, "addButton");
    // The stored contact has ID 42, and the proposal is stored in string column 5.
    EXPECT_EQ(Stored(42).ContactInfoStr[5], "M42");
    // Adding moves the counter on, so the next proposal is 42 + 1 = 43.
    EXPECT_EQ(Shown(*page, "User ID"), "M43") << "the next proposal";

    // With the key off, the User ID starts empty.
    SetAddressBookKey("AutoInsertUserID", "0");
    StartEngine();
    auto plain = Page();
    EXPECT_EQ(Shown(*plain, "User ID"), "");
}

TEST_F(UserPageTest, DeleteActsOnTickedContactsOnly)
{
    const long ann = Add("Ann"), bob = Add("Bob"), cid = Add("Cid");
    auto page = Page();
    // Selecting Ann alone is not enough, so delete reports that nothing is ticked.
    Select(*page, ann); // highlighted, not ticked
    ClickOn(*page, "deleteButton");
    ASSERT_EQ(m_driver.MessageBoxes().size(), 1u);
    EXPECT_EQ(m_driver.MessageBoxes()[0].caption, "Delete User");
    EXPECT_EQ(m_driver.MessageBoxes()[0].text,
              "No contact selected! Please select the contacts you want to delete.");
    EXPECT_EQ(Engine().GetContactCount(), 3);

    Tick(*page, bob);
    Tick(*page, cid);
    // The answer to the box whose text starts "Are you sure" is registered before the click that
    // opens it.
    m_driver.AnswerMessageBox("Are you sure", QMessageBox::No);
    ClickOn(*page, "deleteButton");
    EXPECT_EQ(m_driver.MessageBoxes().back().text, "Are you sure to delete these contacts?");
    EXPECT_EQ(m_driver.MessageBoxes().back().caption, "Delete Contact");
    EXPECT_EQ(m_driver.MessageBoxes().back().icon, QMessageBox::Question);
    // Answering No keeps all three contacts.
    EXPECT_EQ(Engine().GetContactCount(), 3);
}

TEST_F(UserPageTest, DeleteConfirmedRemovesTheTickedAndClears)
{
    const long ann = Add("Ann"), bob = Add("Bob"), cid = Add("Cid");
    auto page = Page();
    // Ann is shown but not ticked, so she survives while Bob and Cid go.
    Select(*page, ann);
    Tick(*page, bob);
    Tick(*page, cid);
    m_driver.AnswerMessageBox("Are you sure", QMessageBox::Yes);
    ClickOn(*page, "deleteButton");
    EXPECT_EQ(m_driver.MessageBoxTexts(),
              QStringList({"Are you sure to delete these contacts?", "Contacts deleted!"}));
    EXPECT_EQ(Engine().GetContactCount(), 1);
    EXPECT_EQ(Stored(ann).UserID, ann);
    EXPECT_EQ(Buttons(*page), "A--C");
    // After the delete no contact is shown, so the current ID is -1.
    EXPECT_EQ(page->m_nCurrentUserID, -1);
    EXPECT_EQ(CountText(*page), "Total number of contacts : 1");
}

TEST_F(UserPageTest, SelectAllTicksEveryContactAndSwitchesDelete)
{
    auto empty = Page();
    // Ticking select-all switches Delete on even in an empty address book.
    ClickOn(*empty, "selectAllCheck");
    EXPECT_EQ(Buttons(*empty), "AD-C") << "Delete follows the box, even with no contact";
    // Deleting then still reports that no contact is ticked.
    ClickOn(*empty, "deleteButton");
    EXPECT_EQ(m_driver.MessageBoxes().back().caption, "Delete User");

    Add("Ann");
    Add("Bob");
    // A new page is built so that its list holds both contacts.
    auto page = Page();
    ClickOn(*page, "selectAllCheck");
    EXPECT_EQ(page->m_contactList->Model().CheckedIDs().size(), 2u);
    m_driver.AnswerMessageBox("Are you sure", QMessageBox::Yes);
    ClickOn(*page, "deleteButton");
    EXPECT_EQ(Engine().GetContactCount(), 0);
    // The select-all box is cleared after the delete.
    EXPECT_FALSE(page->findChild<QCheckBox *>("selectAllCheck")->isChecked());
    // Ticking and then unticking it returns the buttons to "A--C".
    ClickOn(*page, "selectAllCheck");
    ClickOn(*page, "selectAllCheck");
    EXPECT_EQ(Buttons(*page), "A--C");
}

TEST_F(UserPageTest, GroupTicksShowAndSetMembership)
{
    const long ann = Add("Ann");
    const long vip = AddGroup("VIP", {ann});
    const long staff = AddGroup("Staff");
    auto page = Page();
    ASSERT_EQ(page->m_groupList->GetCount(), 2);
    // Groups are listed by name, so Staff is at index 0 and VIP at index 1.
    EXPECT_EQ(page->m_groupList->item(0)->text(), "Staff") << "sorted";
    Select(*page, ann);
    // Ann's ticks show her membership: VIP only.
    EXPECT_EQ(page->m_groupList->GetCheck(0), 0);
    EXPECT_EQ(page->m_groupList->GetCheck(1), 1);
    // Swapping the ticks and updating must leave Ann in Staff alone.
    page->m_groupList->SetCheck(0, 1);
    page->m_groupList->SetCheck(1, 0);
    ClickOn(*page, "updateButton");
    EXPECT_EQ(Stored(ann).GrpIDs, std::vector<long>{staff});
    EXPECT_FALSE(Engine().IsUserInGroup(ann, vip));
}

// Update changes the contact shown, whatever the list's selection has become, and a contact
// that a refresh no longer finds cannot be updated at all.
TEST_F(UserPageTest, UpdateTargetsTheShownContactOnly)
{
    const long ann = Add("Ann"), bob = Add("Bob");
    auto page = Page();
    Select(*page, ann);
    // The list loses its selection while the form still shows Ann.
    page->m_contactList->SetCurSel(-1); // the list lost its selection
    Type(*page, "Full Name", "Ann Lee");
    ClickOn(*page, "updateButton");
    EXPECT_EQ(Stored(ann).ContactInfoStr[0], "Ann Lee");
    EXPECT_EQ(Stored(bob).ContactInfoStr[0], "Bob");

    Select(*page, bob);
    std::vector<long> gone{bob};
    // Bob is deleted behind the page's back; the engine returns 0 here.
    ASSERT_EQ(Engine().DeleteContacts(gone), 0);
    Type(*page, "Full Name", "Bob Tan");
    // Activating the page again reloads the list, which no longer has Bob, so the page shows no
    // contact.
    page->OnSetActive();
    EXPECT_EQ(page->m_nCurrentUserID, -1);
    EXPECT_EQ(Buttons(*page), "A--C") << "nothing left to update or delete";
    EXPECT_EQ(Shown(*page, "Full Name"), "Bob Tan") << "the grid stays";
    const size_t boxes = m_driver.MessageBoxes().size();
    // The handler is called directly because Update is no longer offered as a button.
    page->OnUpdateContact();
    EXPECT_EQ(m_driver.MessageBoxes().size(), boxes) << "no success for an update of nothing";
    EXPECT_EQ(Engine().GetContactCount(), 1);
}

TEST_F(UserPageTest, WriteRefusedByTheDatabaseShowsNoSuccess)
{
    const long ann = Add("Ann", "+651");
    // Ann is stored first; after that, triggers make every insert, update and delete on "User"
    // abort.
    ASSERT_TRUE(vexa::platform::Database::Exec(
        vexa::platform::Database::MainSource,
        "CREATE TRIGGER refuse_insert BEFORE INSERT ON \"User\" BEGIN SELECT RAISE(ABORT, "
        "'no new contacts'); END"));
    ASSERT_TRUE(vexa::platform::Database::Exec(
        vexa::platform::Database::MainSource,
        "CREATE TRIGGER refuse_update BEFORE UPDATE ON \"User\" BEGIN SELECT RAISE(ABORT, "
        "'no changes'); END"));
    ASSERT_TRUE(vexa::platform::Database::Exec(
        vexa::platform::Database::MainSource,
        "CREATE TRIGGER refuse_delete BEFORE DELETE ON \"User\" BEGIN SELECT RAISE(ABORT, "
        "'no deletes'); END"));
    auto page = Page();
    Type(*page, "Full Name", "Bob");
    ClickOn(*page, "addButton");
    EXPECT_TRUE(m_driver.MessageBoxes().empty()) << "no \"New Contact added!\"";
    EXPECT_EQ(Shown(*page, "Full Name"), "Bob") << "the form keeps its state";
    EXPECT_EQ(Buttons(*page), "A--C");

    Select(*page, ann);
    Type(*page, "Full Name", "Ann Lee");
    ClickOn(*page, "updateButton");
    EXPECT_TRUE(m_driver.MessageBoxes().empty());
    EXPECT_EQ(Shown(*page, "Full Name"), "Ann Lee");
    // The page stays on Ann with Delete and Update still offered.
    EXPECT_EQ(Buttons(*page), "-DUC");

    Tick(*page, ann);
    m_driver.AnswerMessageBox("Are you sure", QMessageBox::Yes);
    ClickOn(*page, "deleteButton");
    // Only the confirmation appears, and no "deleted" message.
    EXPECT_EQ(m_driver.MessageBoxTexts(), QStringList{"Are you sure to delete these contacts?"});
    EXPECT_EQ(Engine().GetContactCount(), 1);
    // One notice for each refused add, update and delete gives three.
    EXPECT_EQ(notices.Texts().size(), 3u) << "the engine reported each refusal";
}

TEST_F(UserPageTest, SearchShowsTheDoubleClickedContact)
{
    Add("Ann");
    const long bob = Add("Bob", "+6598");
    auto page = Page();
    m_driver.OnNextDialog<CAdvSelectDlg>([bob](CAdvSelectDlg &search) {
        // The search opened from the contact page runs in mode 1, in which both multi-selection
        // buttons are disabled.
        EXPECT_EQ(search.m_mode, 1);
        EXPECT_FALSE(search.findChild<QPushButton *>("selectAllButton")->isEnabled());
        EXPECT_FALSE(search.findChild<QPushButton *>("selectedContactsButton")->isEnabled());
        search.FindContacts();
        auto *list = search.findChild<QAbstractItemView *>("resultList");
        QModelIndex bobRow;
        // Scans the result rows for Bob's name, since the order of the results is not relied on.
        for (int row = 0; row < list->model()->rowCount(); ++row)
            if (list->model()->index(row, 0).data().toString() == "Bob")
                bobRow = list->model()->index(row, 0);
        ASSERT_TRUE(bobRow.isValid());
        // Emitting doubleClicked does what a double click on the view would.
        Q_EMIT list->doubleClicked(bobRow);
    });
    ClickOn(*page, "searchButton");
    EXPECT_EQ(page->m_nCurrentUserID, bob);
    EXPECT_EQ(Shown(*page, "Mobile Number"), "+6598");
    EXPECT_EQ(Buttons(*page), "-DUC");

    // reject closes the search without choosing a contact.
    m_driver.OnNextDialog<CAdvSelectDlg>([](CAdvSelectDlg &search) { search.reject(); });
    page->OnClearEntries();
    ClickOn(*page, "searchButton");
    EXPECT_EQ(page->m_nCurrentUserID, -1) << "a search closed another way changes nothing";
}

TEST_F(UserPageTest, ChangeMobileOpensTheDialogAndLeavesTheGrid)
{
    const long ann = Add("Ann", "+6591234567");
    auto page = Page();
    Select(*page, ann);
    // The dialog asks "Change them?" while it runs, so its Yes answer is registered before the
    // button is clicked.
    m_driver.AnswerMessageBox("Change them?", QMessageBox::Yes);
    m_driver.OnNextDialog<CChgMobileDlg>([](CChgMobileDlg &dialog) {
        // The old number is typed without +65, yet it finds Ann's "+6591234567" and stores the new
        // one as "+6598765432".
        vexa::test::TypeInto(dialog, "oldMobileEdit", "91234567");
        vexa::test::TypeInto(dialog, "newMobileEdit", "98765432");
        ClickOn(dialog, "changeButton");
    });
    ClickOn(*page, "changeMobileButton");
    EXPECT_EQ(Stored(ann).ContactInfoStr[1], "+6598765432");
    // The grid keeps the old number until Ann is selected again.
    EXPECT_EQ(Shown(*page, "Mobile Number"), "+6591234567") << "until selected again";
}

// The server address book refreshes every 10 minutes, but never over what the user is typing.
TEST_F(UserPageTest, ServerRefreshSkipsATickWhileTheFormHasChanges)
{
    CResourceHandler::GetInstance()->SetUseServerAddrBk(1);
    const long ann = Add("Ann");
    AddGroup("VIP");
    auto page = Page();
    EXPECT_TRUE(page->m_refreshTimer.isActive());
    // The interval is 600000 ms.
    EXPECT_EQ(page->m_refreshTimer.interval(), 600000);
    Select(*page, ann);
    Type(*page, "Full Name", "Ann Lee");
    // Bob is added in the engine after the page was filled, so a refresh would raise the count to
    // 2.
    Add("Bob");
    page->OnTimer();
    EXPECT_EQ(Shown(*page, "Full Name"), "Ann Lee") << "the typing survives the tick";
    // The tick was skipped, so the count still reads 1.
    EXPECT_EQ(CountText(*page), "Total number of contacts : 1");

    // Updating saves the typing, so the form is clean and the next tick refreshes.
    ClickOn(*page, "updateButton");
    page->OnTimer();
    EXPECT_EQ(CountText(*page), "Total number of contacts : 2") << "a clean form refreshes";
    Select(*page, ann);
    // Ticking a group also counts as a change, so Cid's addition is not picked up by this tick.
    page->m_groupList->SetCheck(0, 1);
    Add("Cid");
    page->OnTimer();
    EXPECT_EQ(page->m_groupList->GetCheck(0), 1) << "a ticked group is a change too";
    EXPECT_EQ(CountText(*page), "Total number of contacts : 2");
}

// A contact being typed is never thrown away by a click on another contact without a question:
// "No" keeps the typing (and the list on the contact typed), "Yes" shows the contact clicked,
// and a form with nothing typed asks nothing.
TEST_F(UserPageTest, ClickingAnotherContactAsksBeforeTypedEntriesGo)
{
    const long ann = Add("Ann"), bob = Add("Bob");
    const QString question
        = "The entries typed have not been saved. Throw them away and show the contact chosen?";
    // Each case gives the contact shown first (-1 for a new one), the text typed, the answer, the
    // contact clicked, and the name, current ID and question expected afterwards.
    struct Case
    {
        const char *name;
        long shown; // -1: a new contact is typed
        const char *typed;
        QMessageBox::StandardButton answer;
        long clicked;
        const char *nameAfter;
        long currentAfter;
        bool asked;
    } cases[] = {
        {"a new contact, keep typing", -1, "Cy", QMessageBox::No, ann, "Cy", -1, true},
        {"a new contact, throw away", -1, "Cy", QMessageBox::Yes, ann, "Ann", ann, true},
        {"a changed contact, keep typing", ann, "Ann Lee", QMessageBox::No, bob, "Ann Lee", ann,
         true},
        {"a changed contact, throw away", ann, "Ann Lee", QMessageBox::Yes, bob, "Bob", bob, true},
        {"nothing typed", ann, nullptr, QMessageBox::NoButton, bob, "Bob", bob, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new page per case, so no earlier case's typing or selection carries over.
        auto page = Page();
        if (c.shown != -1)
            Select(*page, c.shown);
        if (c.typed)
            Type(*page, "Full Name", c.typed);
        // Answers left from an earlier case are dropped, so the case without a question has none
        // registered.
        m_driver.ForgetAnswers();
        if (c.asked)
            m_driver.AnswerMessageBox("Throw them away", c.answer);
        const size_t boxesBefore = m_driver.MessageBoxes().size();
        CContactCheckList &list = *page->m_contactList;
        const QModelIndex line = list.Model().index(list.Model().FindItemData(c.clicked));
        // A real mouse click at the centre of the line makes the list and the page handle it as
        // they would a user's click.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(line).center());
        // The question comes once the list has taken the click.
        ASSERT_TRUE(vexa::test::WaitUntil([&] {
            // Polls until both the number of boxes and the shown contact match, since the question
            // arrives after the click returns.
            return m_driver.MessageBoxes().size() == boxesBefore + (c.asked ? 1 : 0)
                   && page->m_nCurrentUserID == c.currentAfter;
        }));
        // Only the boxes opened in this case are compared.
        EXPECT_EQ(m_driver.MessageBoxTexts().mid(qsizetype(boxesBefore)),
                  c.asked ? QStringList{question} : QStringList());
        if (c.asked)
            vexa::test::SavePicture(m_driver.MessageBoxes().back().picture,
                                    "contact-page-question.png");
        EXPECT_EQ(Shown(*page, "Full Name"), c.nameAfter);
        const int selected = list.GetCurSel();
        // With no selected line, -1 is compared, which matches a kept new contact.
        EXPECT_EQ(selected < 0 ? -1L : list.GetItemData(selected), c.currentAfter)
            << "the list shows the contact in the form";
        // The buttons follow whether a contact is shown: "-DUC" when one is, "A--C" otherwise.
        EXPECT_EQ(Buttons(*page), c.currentAfter == -1 ? "A--C" : "-DUC");
    }
}
