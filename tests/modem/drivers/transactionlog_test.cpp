// With the program's own neighbours the driver writes its rows into the transaction log the
// resource handler holds: every send attempt and every received message must leave its row there,
// keyed by the SIM's IMSI, or the log views and the balance counts lose traffic.
#include "addressbook/addressbookmanager.h"
#include "agents/transactionmanager.h"
#include "core/resourcehandler.h"
#include "defaultfiles.h"
#include "eim/eimanager.h"
#include "modem/wcpdugsmterminal.h"
#include "modemsim/modemsimulator.h"
#include "platform/datafolder.h"
#include "platform/workerthread.h"
#include "support/tempdatafolder.h"
#include "support/waituntil.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

class TransactionLogTest : public ::testing::Test
{
protected:
    TransactionLogTest()
    {
        EXPECT_TRUE(vexa::platform::DataFolder::Ensure(DefaultDataFiles()));
        EXPECT_EQ(addressBook.Init(), 0);
        CResourceHandler *handler = CResourceHandler::GetInstance();
        handler->SetAddressBookManager(&addressBook);
        handler->SetEIManager(&eim);
        handler->SetTransactionManager(&log);
        EXPECT_EQ(log.Init(), 0);
    }
    ~TransactionLogTest() override
    {
        if (terminal)
            terminal->ClosePort();
        poll.Stop();
        terminal.reset();
        CResourceHandler *handler = CResourceHandler::GetInstance();
        handler->SetTransactionManager(nullptr);
        handler->SetEIManager(nullptr);
        handler->SetAddressBookManager(nullptr);
        CResourceHandler::Release();
    }
    // The row with that ID; nothing when there is none.
    std::optional<CTransactionQueryResult> Row(long id) const
    {
        CTransactionQueryResult row;
        row.TransactionID = 0;
        log.GetRecord(id, row);
        if (row.TransactionID != id)
            return std::nullopt;
        return row;
    }

    vexa::test::TempDataFolder folder;
    CAddressBookManager addressBook;
    CEIManager eim;
    CTransactionManager log;
    vexa::modemsim::ModemSimulator modem;
    std::unique_ptr<CWcPDUGSMTerminal> terminal;
    vexa::platform::WorkerThread poll;
};

} // namespace

TEST_F(TransactionLogTest, SentAndReceivedMessagesLeaveRowsInTheLog)
{
    ASSERT_TRUE(modem.Start());
    folder.WriteFile("EIM.ini", "[SerialPorts]\nCOM1=" + modem.DevicePath().toUtf8()
                                    + "\n[GSMTerminal]\nCheckSignal=0\n");
    GSMTerminalServices services = GSMTerminalServices::Standard();
    GSMTerminalTimings &t = services.timings;
    t.afterEchoOff = t.afterPduMode = t.afterIndications = t.afterCallerId = 20ms;
    t.afterClose = t.afterSend = 10ms;
    t.inboxPeriod = t.outboxPeriod = 20ms;
    terminal = std::make_unique<CWcPDUGSMTerminal>(services);
    ASSERT_EQ(terminal->Init("EIM.ini", 0, 1, "240071234567890", "WAVECOM MODEM"), 0);
    poll.Start("poll", 5ms, [this] { terminal->ReadPort(); });

    SMS_ITEM item;
    item.Message = "see you at nine";
    item.Numbers = {"+4566666666"};
    item.JobID = 3;
    terminal->PutOutBox(item);
    ASSERT_TRUE(vexa::test::WaitUntil([&] { return Row(1).has_value(); }));
    modem.InjectSms({"+4577777777", "ok", vexa::modemsim::Coding::Gsm7, {}, false});
    ASSERT_TRUE(vexa::test::WaitUntil([&] { return Row(2).has_value(); }));

    const CTransactionQueryResult sent = *Row(1);
    EXPECT_EQ(sent.Message, "see you at nine");
    EXPECT_EQ(sent.PhoneNum, "+4566666666");
    EXPECT_EQ(sent.Success, 1);
    EXPECT_EQ(sent.IMSI, "240071234567890");
    EXPECT_EQ(sent.AgentID, 3);
    const CTransactionQueryResult received = *Row(2);
    EXPECT_EQ(received.Message, "ok");
    EXPECT_EQ(received.PhoneNum, "+4577777777");
    EXPECT_EQ(received.IMSI, "240071234567890");
}
