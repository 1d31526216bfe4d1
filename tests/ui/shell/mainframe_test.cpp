// The main window is the program's face: it must keep the program reachable (tray or window),
// ask before dropping queued SMS on close, and bring the user to new messages from the tray.
#include "core/resourcehandler.h"
#include "support/tempdatafolder.h"
#include "support/waituntil.h"
#include "ui/shell/mainframe.h"
#include "ui/shell/nvaboutdlg.h"
#include "ui/shell/vexaview.h"
#include "ui/support/faketray.h"
#include "ui/support/modaldriver.h"

#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTimer>
#include <gtest/gtest.h>

using vexa::test::FakeTray;
using vexa::test::ModalDriver;
using vexa::ui::AppTrayIcon;
using vexa::ui::NewSMSTrayIcon;

namespace {

class MainFrameTest : public ::testing::Test
{
protected:
    // CResourceHandler is reached through GetInstance and keeps state such as the new-SMS flag
    // between calls, so it is released after every test to keep that state from leaking into the
    // next one.
    void TearDown() override { CResourceHandler::Release(); }

    // Every frame shares the fixture's tray, so tests can check icons through m_tray. The defaults
    // give a standalone frame with empty query callbacks and no sheet pages. Frames held in the
    // returned pointer are destroyed at the end of the test body, before TearDown runs.
    std::unique_ptr<CMainFrame> Frame(int mode = CResourceHandler::Standalone,
                                      FrameQueries queries = {}, MainSheetPages pages = {})
    {
        return std::make_unique<CMainFrame>(mode, m_tray, std::move(queries), pages);
    }

    vexa::test::TempDataFolder m_folder;
    FakeTray m_tray;
    ModalDriver m_driver;
};

// The 3 in this text comes from the pending-count query that the close tests pass in, which
// returns 3L.
const QString ExitQuestion = "There are 3 SMS pending to send. Are you sure to exit Vexa ?";

} // namespace

// TitleFor puts the name after "Vexa - ". An empty name gives plain "Vexa", which is also the
// title of a frame built with default arguments.
TEST_F(MainFrameTest, Title)
{
    EXPECT_EQ(CMainFrame::TitleFor("Front Desk"), "Vexa - Front Desk");
    EXPECT_EQ(CMainFrame::TitleFor(""), "Vexa");
    EXPECT_EQ(Frame()->windowTitle(), "Vexa");
}

TEST_F(MainFrameTest, CloseWithPendingSMSAsksAndNoKeepsRunning)
{
    // The first query callback reports the pending SMS count. A non-zero count is what makes
    // close() ask before ending.
    auto frame = Frame(CResourceHandler::Standalone, {[] { return 3L; }, {}, {}});
    frame->show();
    m_tray.Add(NewSMSTrayIcon, {}, "New incoming SMS");
    // The spy counts emissions of Closed, so a count of zero shows that the refused close was
    // never reported as a close.
    QSignalSpy closed(frame.get(), &CMainFrame::Closed);

    // The answer is queued before close() because the question box is modal and appears inside the
    // close call. It is keyed by "pending", a word in the box text.
    m_driver.AnswerMessageBox("pending", QMessageBox::No);
    // close() returns false when the close is refused, and the window stays shown.
    EXPECT_FALSE(frame->close());
    ASSERT_EQ(m_driver.MessageBoxes().size(), 1u);
    EXPECT_EQ(m_driver.MessageBoxes()[0].caption, "Exit Vexa");
    EXPECT_EQ(m_driver.MessageBoxes()[0].text, ExitQuestion);
    EXPECT_EQ(m_driver.MessageBoxes()[0].icon, QMessageBox::Question);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(closed.count(), 0);
    EXPECT_TRUE(m_tray.IsShown(AppTrayIcon) && m_tray.IsShown(NewSMSTrayIcon))
        << "both tray icons stay";
}

TEST_F(MainFrameTest, CloseWithPendingSMSAndYesEnds)
{
    auto frame = Frame(CResourceHandler::Standalone, {[] { return 3L; }, {}, {}});
    frame->show();
    QSignalSpy closed(frame.get(), &CMainFrame::Closed);
    // With Yes, the close goes through: Closed fires exactly once and the application tray icon is
    // removed.
    m_driver.AnswerMessageBox("pending", QMessageBox::Yes);
    EXPECT_TRUE(frame->close());
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(m_tray.IsShown(AppTrayIcon));
}

TEST_F(MainFrameTest, CloseWithNothingPendingAsksNothing)
{
    // With no pending query, nothing counts as pending. Closing asks no question, removes both
    // tray icons and resets the new-SMS flag from 1 back to 0.
    auto frame = Frame();
    frame->show();
    m_tray.Add(NewSMSTrayIcon, {}, "New incoming SMS");
    CResourceHandler::GetInstance()->SetNewSMSIconFlag(1);
    EXPECT_TRUE(frame->close());
    EXPECT_TRUE(m_driver.MessageBoxes().empty());
    EXPECT_FALSE(m_tray.IsShown(AppTrayIcon));
    EXPECT_FALSE(m_tray.IsShown(NewSMSTrayIcon));
    EXPECT_EQ(CResourceHandler::GetInstance()->GetNewSMSIconFlag(), 0);
}

TEST_F(MainFrameTest, NewSMSTrayIconOpensTheTransactionPage)
{
    // Only two pages are given, so the transaction page's index is whatever the sheet assigned it,
    // not a fixed position.
    MainSheetPages pages{
        {MainPage::AddressBook, [](CMainSheet &) { return new QLabel("contacts"); }},
        {MainPage::TransactionManager, [](CMainSheet &) { return new QLabel("log"); }},
    };
    auto frame = Frame(CResourceHandler::Standalone, {}, pages);
    // The application icon's tooltip matches the empty-name title. The frame is never shown, so it
    // starts hidden.
    EXPECT_EQ(m_tray.Tip(AppTrayIcon), "Vexa");
    ASSERT_FALSE(frame->isVisible());
    CResourceHandler *handler = CResourceHandler::GetInstance();
    handler->SetNewSMSIconFlag(1);
    m_tray.Add(NewSMSTrayIcon, {}, "New incoming SMS");

    // A double-click on the new-SMS icon shows the frame maximised and selects the transaction
    // page. It also removes that icon and clears the flag, while the application icon stays.
    m_tray.DoubleClick(NewSMSTrayIcon);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(frame->isMaximized());
    EXPECT_EQ(frame->Sheet()->currentIndex(), frame->Sheet()->TransactionPageIndex());
    EXPECT_FALSE(m_tray.IsShown(NewSMSTrayIcon));
    EXPECT_EQ(handler->GetNewSMSIconFlag(), 0);
    EXPECT_TRUE(m_tray.IsShown(AppTrayIcon));
}

TEST_F(MainFrameTest, ResourceHandlerRemovesTheNewSMSIconThroughTheFrame)
{
    auto frame = Frame();
    m_tray.Add(NewSMSTrayIcon, {}, "New incoming SMS");
    CResourceHandler::GetInstance()->SetNewSMSIconFlag(1);
    // The removal request goes to the handler singleton, not to the frame, yet the icon on the
    // frame's tray disappears.
    CResourceHandler::GetInstance()->RemoveNewSMSTrayIcon();
    EXPECT_FALSE(m_tray.IsShown(NewSMSTrayIcon));
}

TEST_F(MainFrameTest, MinimiseHidesIntoTheTrayOnlyWhenThereIsOne)
{
    auto frame = Frame();
    frame->showMaximized();
    frame->showMinimized();
    // The hide after a minimise may not happen straight away, so WaitUntil polls instead of
    // checking once. The double-click then restores the maximised state the window had before.
    EXPECT_TRUE(vexa::test::WaitUntil([&] { return !frame->isVisible(); }));
    m_tray.DoubleClick(AppTrayIcon);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(frame->isMaximized());

    // A FakeTray built with false reports that there is no tray, so minimising must not hide the
    // window.
    FakeTray noTray(false);
    CMainFrame alone(CResourceHandler::Standalone, noTray, {}, {});
    alone.showMaximized();
    alone.showMinimized();
    // Two rounds of event processing give any queued hide time to run, so the check that the
    // window is still visible comes after it would have happened.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(alone.isVisible()) << "without a tray the window is never hidden";
}

TEST_F(MainFrameTest, StatusPane)
{
    auto standalone = Frame();
    EXPECT_EQ(standalone->StatusText(), "") << "empty until the first tick";
    // The status timer is found by its object name "statusTimer". Until it first fires or
    // UpdateStatusText is called, the pane is empty.
    EXPECT_EQ(standalone->findChild<QTimer *>("statusTimer")->interval(),
              CMainFrame::StatusPeriodMs);
    standalone->UpdateStatusText();
    EXPECT_EQ(standalone->StatusText(), "Vexa SMS Messaging Server");

    // An agent frame with no queries reports "Not Connected" and "Nil" in place of a connection
    // state and heartbeat.
    auto agent = Frame(CResourceHandler::Agent);
    agent->UpdateStatusText();
    EXPECT_EQ(agent->StatusText(), "Status: Not Connected, Last Heart Beat: Nil");

    // state is captured by reference, so changing it between updates changes what the next update
    // reads. 2 gives "Connecting...", and a value with no label, here 9, gives "Unknown".
    int state = 2;
    auto linked
        = Frame(CResourceHandler::Agent,
                {{}, [&state] { return state; }, [] { return QString("May 01, 2026 10:00:00"); }});
    linked->UpdateStatusText();
    EXPECT_EQ(linked->StatusText(),
              "Status: Connecting..., Last Heart Beat: May 01, 2026 10:00:00");
    state = 9;
    linked->UpdateStatusText();
    EXPECT_EQ(linked->StatusText(), "Status: Unknown, Last Heart Beat: May 01, 2026 10:00:00");
}

TEST_F(MainFrameTest, MenuHoldsOnlyWorkingCommands)
{
    auto frame = Frame();
    QStringList items;
    // Each top-level menu title is followed by its items, indented by two spaces, with separators
    // left out and " (greyed)" added to disabled ones. The expected list has no greyed entry, so
    // every listed command must be enabled.
    for (QAction *menu : frame->menuBar()->actions()) {
        items << menu->text();
        for (QAction *item : menu->menu()->actions())
            if (!item->isSeparator())
                items << "  " + item->text() + (item->isEnabled() ? "" : " (greyed)");
    }
    EXPECT_EQ(items, QStringList({"&File",
                                  "  Import Address Book",
                                  "  Export Address Book",
                                  "  Export for DNC checks",
                                  "  Import DNC results",
                                  "  Backup Database",
                                  "  Restore Database",
                                  "  Printing ...",
                                  "  Print Setup...",
                                  "  E&xit",
                                  "Tools",
                                  "  Send SMS",
                                  "  Generate Virtual Group",
                                  "  Delete SIM card messages",
                                  "  Accounts System",
                                  "  eVoucher System",
                                  "  Configuration Settings",
                                  "  Medical / X-ray Records",
                                  "  Call Centre Survey",
                                  "  Transfer DB (Admin)",
                                  "  Real-time traffic monitor",
                                  "  Live SMS Dialogue View",
                                  "&View",
                                  "  &Toolbar",
                                  "  &Status Bar",
                                  "&Help",
                                  "  &About ..."}));

    bool shown = false;
    // The About dialog is modal, so its handler is registered before the action is triggered. The
    // handler records the title and closes the dialog.
    m_driver.OnNextDialog<CNvAboutDlg>([&shown](CNvAboutDlg &about) {
        shown = about.windowTitle() == "About Vexa";
        about.accept();
    });
    frame->findChild<QAction *>("actionAbout")->trigger();
    EXPECT_TRUE(shown);

    frame->show();
    frame->findChild<QAction *>("actionExit")->trigger();
    EXPECT_FALSE(frame->isVisible()) << "Exit closes the main window";
}
