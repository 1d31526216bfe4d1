// Every messaging window is reached where the user looks for it: the two pages in the work sheet
// (the agent page on a server only), "Send SMS" in Tools and on the toolbar, the traffic monitor
// and the in-box view in Tools, the test send from the contact page.
#include "messagingfixture.h"
#include "ui/addressbook/userpage.h"
#include "ui/messaging/agentpage.h"
#include "ui/messaging/inboxviewdlg.h"
#include "ui/messaging/sendsmsdlg.h"
#include "ui/messaging/testsenddlg.h"
#include "ui/messaging/trafficmonitordlg.h"
#include "ui/messaging/transactionpage.h"
#include "ui/shell/vexaview.h"

#include <QAction>

namespace {

using MessagingWindowsTest = vexa::test::MessagingUiFixture;

// Keeps only the transaction and agent pages of the standard sheet, so each view below builds just
// the pages under test.
MainSheetPages MessagingPages()
{
    MainSheetPages pages = StandardMainSheetPages();
    std::erase_if(pages, [](const MainSheetPage &entry) {
        return entry.page != MainPage::TransactionManager && entry.page != MainPage::AgentManager;
    });
    return pages;
}

} // namespace

TEST_F(MessagingWindowsTest, PagesByModeAndCommandsOpenTheirWindows)
{
    // In every start mode the transaction page is present. The agent page is present only in
    // Server mode.
    for (const int mode :
         {CResourceHandler::Standalone, CResourceHandler::Agent, CResourceHandler::Server}) {
        CVexaView view(mode, MessagingPages());
        EXPECT_TRUE(view.Sheet()->findChild<CTransactionPage *>()) << mode;
        EXPECT_EQ(view.Sheet()->findChild<CAgentPage *>() != nullptr,
                  mode == CResourceHandler::Server)
            << mode;
    }
    CVexaView view(CResourceHandler::Standalone, MessagingPages());
    QAction *sendSMS = view.findChild<QAction *>("actionSendSMS");
    ASSERT_TRUE(sendSMS);
    EXPECT_TRUE(view.ToolBarActions().contains(sendSMS));
    EXPECT_EQ(sendSMS->statusTip(), "Send SMS to multiple recipients");
    bool opened = false;
    // Each driver callback closes the window it catches, so the trigger's modal exec() returns and
    // the test can go on to the next command.
    m_driver.OnNextDialog<CSendSMSDlg>([&opened](CSendSMSDlg &send) {
        opened = send.windowTitle() == "Send SMS";
        send.reject();
    });
    sendSMS->trigger();
    EXPECT_TRUE(opened);

    QAction *monitor = view.findChild<QAction *>("actionTrafficMonitor");
    ASSERT_TRUE(monitor);
    EXPECT_EQ(monitor->statusTip(), "Monitor real-time outgoing traffic");
    opened = false;
    m_driver.OnNextDialog<CTrafficMonitorDlg>([&opened](CTrafficMonitorDlg &traffic) {
        opened = true;
        traffic.accept();
    });
    monitor->trigger();
    EXPECT_TRUE(opened);

    QAction *live = view.findChild<QAction *>("actionLiveSMSDialogueView");
    // The in-box view command must be usable in a Standalone view.
    EXPECT_TRUE(live->isEnabled());
    opened = false;
    m_driver.OnNextDialog<CInBoxViewDlg>([&opened](CInBoxViewDlg &inbox) {
        opened = true;
        inbox.reject();
    });
    live->trigger();
    EXPECT_TRUE(opened);

    // The test send is opened from a contact page built on its own, through its handler rather
    // than a button.
    CUserPage contacts;
    opened = false;
    m_driver.OnNextDialog<CTestSendDlg>([&opened](CTestSendDlg &test) {
        opened = true;
        test.reject();
    });
    contacts.OnSendTest();
    EXPECT_TRUE(opened);
}
