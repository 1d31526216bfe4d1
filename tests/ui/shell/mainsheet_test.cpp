// The work sheet's tab order is what users find their way by, and the new-SMS tray icon jumps to
// the transaction tab by its remembered index: both must hold whatever order pages register in
// and whichever pages exist.
#include "core/resourcehandler.h"
#include "ui/shell/mainsheet.h"

#include <QLabel>
#include <QTabBar>
#include <gtest/gtest.h>

namespace {

// Test pages, registered in reverse so the sheet must order them itself.
MainSheetPages TestPages(const std::vector<MainPage> &pages, CMainSheet **sheetSeen = nullptr)
{
    MainSheetPages list;
    for (auto it = pages.rbegin(); it != pages.rend(); ++it)
        list.push_back({*it, [page = *it, sheetSeen](CMainSheet &sheet) {
                            if (page == MainPage::TransactionManager && sheetSeen)
                                *sheetSeen = &sheet;
                            return new QLabel(CMainSheet::Caption(page));
                        }});
    return list;
}

const std::vector<MainPage> AllPages{
    MainPage::AddressBook,     MainPage::Scheduler,          MainPage::EventManager,
    MainPage::AppointmentBook, MainPage::AutoResponse,       MainPage::TemplateEditor,
    MainPage::CampaignManager, MainPage::TransactionManager, MainPage::AgentManager,
};

QStringList Tabs(const CMainSheet &sheet)
{
    QStringList tabs;
    for (int i = 0; i < sheet.count(); ++i) {
        tabs << sheet.tabText(i);
        EXPECT_FALSE(sheet.tabIcon(i).isNull()) << "tab " << i << " has its icon";
    }
    return tabs;
}

const QStringList EightTabs{
    "Address Book",         "Scheduler",       "Event Manager",    "Appointment Book",
    "Auto Response System", "Template Editor", "Campaign Manager", "Transaction Manager"};

} // namespace

TEST(MainSheet, PagesByModeInOrder)
{
    for (int mode : {CResourceHandler::Standalone, CResourceHandler::Agent}) {
        CMainSheet sheet(mode, TestPages(AllPages));
        EXPECT_EQ(Tabs(sheet), EightTabs);
        EXPECT_EQ(sheet.TransactionPageIndex(), 7);
        EXPECT_EQ(sheet.currentIndex(), 0) << "Address Book first";
    }
    CMainSheet *backPointer = nullptr;
    CMainSheet server(CResourceHandler::Server, TestPages(AllPages, &backPointer));
    EXPECT_EQ(Tabs(server), EightTabs + QStringList{"Agent Manager"});
    EXPECT_EQ(server.TransactionPageIndex(), 7);
    EXPECT_EQ(backPointer, &server) << "the transaction page is given its sheet";
    EXPECT_TRUE(server.tabBar()->font().italic());
    EXPECT_EQ(server.tabBar()->font().weight(), QFont::ExtraBold);
}

TEST(MainSheet, OnlyThePagesThatExist)
{
    CMainSheet sheet(CResourceHandler::Server,
                     TestPages({MainPage::TransactionManager, MainPage::AddressBook}));
    EXPECT_EQ(Tabs(sheet), QStringList({"Address Book", "Transaction Manager"}));
    EXPECT_EQ(sheet.TransactionPageIndex(), 1);
    sheet.ShowTransactionPage();
    EXPECT_EQ(sheet.currentIndex(), 1);

    CMainSheet empty(CResourceHandler::Standalone, {});
    EXPECT_EQ(empty.count(), 0);
    EXPECT_EQ(empty.TransactionPageIndex(), -1);
    empty.ShowTransactionPage(); // nothing to show, nothing breaks
}
