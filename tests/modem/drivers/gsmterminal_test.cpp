// What every driver shares: the pause switch and the counts the traffic view and the exit warning
// read.
#include "modem/wcpdugsmterminal.h"
#include "support/tempdatafolder.h"

#include <gtest/gtest.h>

TEST(GSMTerminal, FreshDriverCountsItemsNotRecipientsAndPauseToggles)
{
    vexa::test::TempDataFolder folder;
    GSMTerminalServices services;
    CWcPDUGSMTerminal terminal(services);
    // Pre-filled so the check shows GetTraffic replaces the vector's contents rather than
    // appending to them.
    std::vector<QString> traffic{"stale"};
    terminal.GetTraffic(traffic);
    EXPECT_TRUE(traffic.empty());
    EXPECT_EQ(terminal.GetPendingCount(), 0);
    EXPECT_EQ(terminal.IsRunning(), 1);
    EXPECT_EQ(terminal.GetSignal(), 0);

    SMS_ITEM item;
    item.Numbers = {"1", "2", "3", "4", "5"};
    terminal.PutOutBox(item);
    terminal.PutSysOutBox(item);
    // Each queued item counts once whatever its recipients: one item in each outbox gives 2, not
    // 10.
    EXPECT_EQ(terminal.GetPendingCount(), 2);
    EXPECT_EQ(terminal.GetOutBoxCount(), 1);
    EXPECT_EQ(terminal.GetSysOutBoxCount(), 1);
    terminal.GetTraffic(traffic);
    // Traffic lists every recipient number: the 5 numbers in each of the two outboxes give 10
    // entries.
    EXPECT_EQ(traffic.size(), 10u);

    // Pausing twice and resuming once leaves the driver running, so pauses are not counted.
    terminal.Pause();
    terminal.Pause();
    EXPECT_EQ(terminal.IsRunning(), 0);
    terminal.Resume();
    EXPECT_EQ(terminal.IsRunning(), 1);
}

TEST(GSMTerminal, DeleteCommandsByMode)
{
    EXPECT_EQ(CWcPDUGSMTerminal::DeleteCommand(0), "AT+CMGD=1,4\r");
    EXPECT_EQ(CWcPDUGSMTerminal::DeleteCommand(1), "AT+CMGD=1,1\r");
    EXPECT_EQ(CWcPDUGSMTerminal::DeleteCommand(2), "AT+CMGD=1,2\r");
    // A mode outside 0 to 2 gives the command with no arguments.
    EXPECT_EQ(CWcPDUGSMTerminal::DeleteCommand(7), "AT+CMGD=\r");
}
