// The address book is the main window's first page. Other windows ask it to show a contact; the
// request must be carried out once, the last one winning, and bringing the page forward must
// refresh the contact page even while the group tab is in front.
#include "addrbkuifixture.h"
#include "ui/addressbook/addressbookpage.h"
#include "ui/addressbook/addressbooksheet.h"
#include "ui/addressbook/contactchecklist.h"
#include "ui/addressbook/contactfieldgrid.h"
#include "ui/addressbook/genvirtualgrpdlg.h"
#include "ui/shell/mainframe.h"
#include "ui/shell/vexaview.h"
#include "ui/support/faketray.h"
#include "ui/support/picture.h"
#include "ui/widgets/mychecklistbox.h"

#include <QAction>
#include <QLabel>
#include <QTabBar>

using vexa::test::ClickOn;
using vexa::test::TypeInto;

namespace {

// Each test here starts with two contacts, Ann and Bob, so the count label reads 2 until a test
// adds more.
class AddressBookPageTest : public vexa::test::AddrBkUiTest
{
protected:
    void SetUp() override
    {
        // The base SetUp has to run first because it starts the engine that Add writes through.
        // Without it, m_engine is still empty when Add dereferences it.
        AddrBkUiTest::SetUp();
        ann = Add("Ann", "+6511");
        bob = Add("Bob", "+6522");
    }
    // Reaches the contact tab through the page's inner sheet, so the tests can read its members
    // directly instead of going through the visible widgets.
    static CUserPage &Contacts(CAddressBookPage &page) { return page.m_pSheet->m_contactPage; }
    static QString ShownName(CAddressBookPage &page)
    {
        // Row 0 of the field grid is expected to show the full name, which Add stores in
        // ContactInfoStr[0].
        return Contacts(page).m_fieldGrid->ValueText(0);
    }
    static QString CountText(QWidget &window)
    {
        // The label is found by object name anywhere under the given widget. That lets the same
        // helper read it from the page itself, from the main sheet, or from the frame that holds
        // them.
        return window.findChild<QLabel *>("contactCountLabel")->text();
    }

    // Filled by SetUp with the IDs the engine returned; zero until then.
    long ann = 0, bob = 0;
};

} // namespace

TEST_F(AddressBookPageTest, InnerSheetHoldsTheContactAndGroupPages)
{
    CAddressBookPage page;
    page.resize(1100, 700);
    page.show();
    CAddressBookSheet &sheet = *page.m_pSheet;
    ASSERT_EQ(sheet.count(), 2);
    EXPECT_EQ(sheet.tabText(0), "Contact");
    EXPECT_EQ(sheet.tabText(1), "Contact Group");
    EXPECT_EQ(sheet.widget(0), &sheet.m_contactPage);
    EXPECT_EQ(sheet.widget(1), &sheet.m_groupPage);
    EXPECT_EQ(sheet.tabBar()->font().family(), "Arial");
    EXPECT_EQ(sheet.tabBar()->font().weight(), QFont::ExtraBold);
    EXPECT_EQ(sheet.iconSize(), QSize(14, 14));
    EXPECT_FALSE(sheet.tabIcon(0).isNull());
    EXPECT_FALSE(sheet.tabIcon(1).isNull());
    EXPECT_EQ(sheet.currentIndex(), 0);
    // The page is activated before the picture is saved, so the picture shows it as it looks when
    // brought forward.
    page.OnSetActive();
    vexa::test::SavePicture(page, "address-book-page.png");
    sheet.setCurrentIndex(1);
    vexa::test::SavePicture(page, "address-book-groups-tab.png");
}

TEST_F(AddressBookPageTest, ShowContactWithTheGroupTabInFront)
{
    CAddressBookPage page;
    page.show();
    // Index 1 is the "Contact Group" tab, so the contact tab is hidden while the request is
    // carried out.
    page.m_pSheet->setCurrentIndex(1);
    page.m_bShowContact = true;
    page.m_nShowUserID = bob;
    // Cid is added after the request is set up. The label can only read 3 if activation reloaded
    // the contact page; a stale page would still read 2.
    Add("Cid");
    page.OnSetActive();
    EXPECT_EQ(Contacts(page).m_nCurrentUserID, bob);
    EXPECT_EQ(ShownName(page), "Bob");
    EXPECT_EQ(CountText(page), "Total number of contacts : 3") << "the contact page refreshed";
    // With a contact selected, Add is disabled and Delete, Update and Clear are enabled.
    EXPECT_EQ(vexa::test::EditButtonStates(Contacts(page)), "-DUC");
    EXPECT_FALSE(page.m_bShowContact) << "carried out once";
    EXPECT_EQ(page.m_pSheet->currentIndex(), 1) << "the tab in front stays";
}

TEST_F(AddressBookPageTest, TheLastOfTwoRequestsWins)
{
    CAddressBookPage page;
    page.show();
    page.m_bShowContact = true;
    page.m_nShowUserID = ann;
    // Both requests only set fields, and nothing runs between them. The second pair of assignments
    // overwrites the first, leaving Bob's ID.
    page.m_bShowContact = true;
    page.m_nShowUserID = bob;
    page.OnSetActive();
    EXPECT_EQ(ShownName(page), "Bob");

    // Empties the grid so the next activation can show whether the request ran a second time; Bob
    // reappearing would mean the flag was never reset.
    Contacts(page).OnClearEntries();
    page.OnSetActive();
    EXPECT_EQ(ShownName(page), "") << "a carried-out request is not repeated";
    // -1 is the current ID when no contact is selected.
    EXPECT_EQ(Contacts(page).m_nCurrentUserID, -1);
}

TEST_F(AddressBookPageTest, RequestForAnUnknownContactSelectsNothing)
{
    CAddressBookPage page;
    page.show();
    page.ShowContact(ann);
    EXPECT_EQ(ShownName(page), "Ann");
    // 999 belongs to no contact, since only IDs for Ann and Bob were handed out.
    page.ShowContact(999);
    EXPECT_EQ(Contacts(page).m_contactList->GetCurSel(), -1);
    EXPECT_EQ(ShownName(page), "Ann") << "the grid keeps what it showed";
    // "A--C" is the nothing-selected state: only Add and Clear can be pressed.
    EXPECT_EQ(vexa::test::EditButtonStates(Contacts(page)), "A--C");
}

TEST_F(AddressBookPageTest, ShowContactBringsThePageForward)
{
    auto *other = new QWidget;
    CAddressBookPage *page = nullptr;
    // The address book factory also stores the page it creates in page, so the test can call it
    // after the sheet builds it.
    CMainSheet sheet(
        CResourceHandler::Standalone,
        {{MainPage::AddressBook, [&page](CMainSheet &) { return page = new CAddressBookPage; }},
         {MainPage::TransactionManager, [other](CMainSheet &) { return other; }}});
    sheet.show();
    // Puts the transaction page in front, so ShowContact has to switch pages to succeed.
    sheet.ShowTransactionPage();
    ASSERT_EQ(sheet.currentWidget(), other);
    Add("Cid");
    page->ShowContact(bob);
    EXPECT_EQ(sheet.currentWidget(), page);
    EXPECT_EQ(ShownName(*page), "Bob");
    EXPECT_EQ(CountText(*page), "Total number of contacts : 3");
}

TEST_F(AddressBookPageTest, MainWindowOpensOnTheAddressBookAndGeneratesVirtualGroups)
{
    vexa::test::FakeTray tray;
    CMainFrame frame(CResourceHandler::Standalone, tray, {});
    frame.resize(1200, 800);
    frame.show();
    CMainSheet *sheet = frame.Sheet();
    ASSERT_GT(sheet->count(), 0);
    EXPECT_EQ(sheet->tabText(0), "Address Book");
    EXPECT_EQ(sheet->currentIndex(), 0);
    EXPECT_EQ(CountText(*sheet), "Total number of contacts : 2");
    vexa::test::SavePicture(frame, "main-window-address-book.png");

    // Registered before the action fires, so the driver can fill and confirm the generation dialog
    // as soon as it opens.
    m_driver.OnNextDialog<CGenVirtualGrpDlg>([](CGenVirtualGrpDlg &dialog) {
        TypeInto(dialog, "groupNameEdit", "Fair");
        TypeInto(dialog, "startNumberEdit", "100");
        // 100 through 104 counted inclusively is five numbers. Each becomes a contact, taking the
        // count from 2 to 7.
        TypeInto(dialog, "endNumberEdit", "104");
        ClickOn(dialog, "okButton");
    });
    frame.findChild<QAction *>("actionGenerateVirtualGroup")->trigger();
    EXPECT_EQ(m_driver.MessageBoxTexts(), QStringList{"New Virtual Group added!"});
    EXPECT_EQ(CountText(*sheet), "Total number of contacts : 7");
    auto *page = sheet->findChild<CAddressBookPage *>();
    // The only group at this point is the one just generated.
    EXPECT_EQ(page->m_pSheet->m_contactPage.m_groupList->count(), 1) << "the new group is listed";
}
