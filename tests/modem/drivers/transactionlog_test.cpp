// With the program's own neighbours the driver writes its rows into the transaction log the
// resource handler holds: every send attempt and every received message must leave its row there,
// keyed by the SIM's IMSI, or the log views and the balance counts lose traffic. A queued SMS
// lives in the send queue table until the transaction that writes its row: a stop at any moment
// leaves each either recorded or still queued, never both and never neither.
#include "addressbook/addressbookmanager.h"
#include "agents/transactionmanager.h"
#include "core/resourcehandler.h"
#include "defaultfiles.h"
#include "eim/eimanager.h"
#include "eim/sendqueue.h"
#include "modem/wcpdugsmterminal.h"
#include "modemsim/modemsimulator.h"
#include "platform/database.h"
#include "platform/datafolder.h"
#include "platform/notifier.h"
#include "platform/workerthread.h"
#include "support/filesizelimit.h"
#include "support/tempdatafolder.h"
#include "support/waituntil.h"

#include <QFileInfo>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using vexa::test::WaitUntil;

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
        log.CleanUp();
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
    CTransactionManager log{20ms}; // rows it could not write are tried again every 20 ms
    vexa::modemsim::ModemSimulator modem;
    std::unique_ptr<CWcPDUGSMTerminal> terminal;
    vexa::platform::WorkerThread poll;
};

// A driver on the simulator with the program's own services and short pauses, polled by a thread.
std::unique_ptr<CWcPDUGSMTerminal> StartTerminal(vexa::test::TempDataFolder &folder,
                                                 vexa::modemsim::ModemSimulator &modem,
                                                 vexa::platform::WorkerThread &poll)
{
    EXPECT_TRUE(modem.Start());
    folder.WriteFile("EIM.ini", "[SerialPorts]\nCOM1=" + modem.DevicePath().toUtf8()
                                    + "\n[GSMTerminal]\nCheckSignal=0\n");
    GSMTerminalServices services = GSMTerminalServices::Standard();
    GSMTerminalTimings &t = services.timings;
    t.afterEchoOff = t.afterPduMode = t.afterIndications = t.afterCallerId = 20ms;
    t.afterClose = t.afterSend = 10ms;
    t.inboxPeriod = t.outboxPeriod = 20ms;
    auto terminal = std::make_unique<CWcPDUGSMTerminal>(services);
    EXPECT_EQ(terminal->Init("EIM.ini", 0, 1, "240071234567890", "WAVECOM MODEM"), 0);
    CWcPDUGSMTerminal *driver = terminal.get();
    poll.Start("poll", 5ms, [driver] { driver->ReadPort(); });
    return terminal;
}

SMS_ITEM Sms(const QString &text, const QString &number)
{
    SMS_ITEM item;
    item.Message = text;
    item.Numbers = {number};
    return item;
}

// Queues one SMS per number, as the terminal manager does, and hands them to the modem.
void Queue(CWcPDUGSMTerminal &terminal, const QString &text, const QStringList &numbers)
{
    std::vector<SMS_ITEM> items;
    for (const QString &number : numbers)
        items.push_back(Sms(text, number));
    ASSERT_TRUE(CSendQueue::EnsureTable());
    ASSERT_TRUE(CSendQueue::Add("GSMTerminalManager", items));
    for (const SMS_ITEM &item : items)
        terminal.PutOutBox(item);
}

// "number|success|reason" of every row, oldest first.
QStringList Rows()
{
    QStringList rows;
    vexa::platform::Database::Select(
        vexa::platform::Database::MainSource,
        "SELECT \"PhoneNum\", \"Success\", \"Reason\" FROM \"TransactionRecord\" ORDER BY "
        "\"TransactionID\"",
        {}, [&](const QSqlQuery &q) {
            rows << q.value(0).toString() + "|" + q.value(1).toString() + "|"
                        + q.value(2).toString();
            return true;
        });
    return rows;
}

// "number|state" of every entry of the send queue.
QStringList Entries()
{
    std::vector<SEND_QUEUE_ENTRY> entries;
    EXPECT_TRUE(CSendQueue::Load("GSMTerminalManager", entries));
    QStringList shown;
    for (const SEND_QUEUE_ENTRY &entry : entries)
        shown << entry.item.Numbers.value(0) + "|" + QString::number(entry.State);
    return shown;
}

} // namespace

TEST_F(TransactionLogTest, SentAndReceivedMessagesLeaveRowsInTheLog)
{
    terminal = StartTerminal(folder, modem, poll);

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

// On a full disk the modem must not send what the log cannot record: the user is told once, the
// modem holds, and once the disk has room the waiting rows are written and the held SMS go out,
// every one with its row. (The file size limit stands in for the full disk: it needs no mount.)
TEST_F(TransactionLogTest, AFullDiskHoldsSendingUntilEverySentSmsHasItsRow)
{
    vexa::platform::RecordingNotifier notices;
    vexa::platform::Notifier::Install(&notices);
    CResourceHandler *handler = CResourceHandler::GetInstance();
    // A routed SMS has no copy on the modem: while the log is held it waits for its row.
    modem.SetRouteOnly(true);
    terminal = StartTerminal(folder, modem, poll);
    terminal->PutOutBox(Sms("first", "+4511111111"));
    ASSERT_TRUE(vexa::test::WaitUntil([&] { return Row(1).has_value(); }));

    // The log's files may not grow any more: the next row fails.
    const qint64 wal = QFileInfo(folder.File("VexaMain.db-wal")).size();
    ASSERT_GT(wal, 0);
    vexa::test::FileSizeLimit full{rlim_t(wal)};
    terminal->PutOutBox(Sms("second", "+4522222222"));
    // The hold is set before the notice is posted: wait for the notice itself.
    ASSERT_TRUE(vexa::test::WaitUntil([&] { return handler->IsLogHeld(); }));
    ASSERT_TRUE(vexa::test::WaitUntil([&] { return notices.Texts().size() >= 1; }));
    ASSERT_EQ(notices.Texts().size(), 1);
    EXPECT_TRUE(notices.Texts()[0].startsWith("The transaction log cannot be written"));

    // Held: the next SMS waits; a received one waits for its row too, without a second notice.
    terminal->PutOutBox(Sms("third", "+4533333333"));
    modem.InjectSms({"+4599999999", "reply", vexa::modemsim::Coding::Gsm7, {}, false});
    ASSERT_TRUE(vexa::test::WaitUntil([&] { return log.GetWaitingRowCount() == 2; }));
    EXPECT_EQ(modem.SentMessages().size(), 2) << "nothing sent while the log is held";
    EXPECT_EQ(notices.Texts().size(), 1);

    full.Lift();
    ASSERT_TRUE(vexa::test::WaitUntil(
        [&] { return !handler->IsLogHeld() && modem.SentMessages().size() == 3 && Row(4); }));
    EXPECT_EQ(notices.Texts().size(), 1);
    QStringList recorded;
    for (long id = 1; id <= 4; ++id) {
        const auto row = Row(id);
        ASSERT_TRUE(row.has_value()) << id;
        recorded << row->PhoneNum + " " + row->Message;
    }
    recorded.sort();
    EXPECT_EQ(recorded, QStringList({"+4511111111 first", "+4522222222 second", "+4533333333 third",
                                     "+4599999999 reply"}));
    for (const auto &sent : modem.SentMessages())
        EXPECT_TRUE(recorded.filter(sent.number).size() == 1) << sent.number.toStdString();
    vexa::platform::Notifier::Install(nullptr);
}

// Sent and refused SMS leave the queue with their rows; a refusal's row says why in words.
TEST_F(TransactionLogTest, EachSmsLeavesTheQueueWithItsRowAndARefusalSaysWhy)
{
    terminal = StartTerminal(folder, modem, poll);
    modem.SetSendRefusal("+CMS ERROR: 21", 1, 1); // the second send is refused for good
    Queue(*terminal, "Your table is ready", {"+4511111111", "+4522222222", "+4533333333"});
    ASSERT_TRUE(WaitUntil([&] { return Rows().size() == 3 && Entries().isEmpty(); }))
        << Rows().join(", ").toStdString() << " / " << Entries().join(", ").toStdString();
    EXPECT_EQ(Rows(), QStringList({"+4511111111|1|",
                                   "+4522222222|0|+CMS ERROR: 21 (short message transfer rejected)",
                                   "+4533333333|1|"}));
    const auto sent = modem.SentMessages(); // the simulator lists the refused one as well
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(),
                            [](const auto &sms) { return sms.refusal.isEmpty(); }),
              2);
}

// A stop while SMS wait: the one the modem was answering is recorded, the rest stay queued as
// not taken (sent at the next start), none gets a row, and each is in exactly one of the two.
TEST_F(TransactionLogTest, AStopLeavesWhatDidNotGoOutInTheQueueWithoutARow)
{
    terminal = StartTerminal(folder, modem, poll);
    modem.SetCommandDelay("AT+CMGS", 150ms);
    QStringList numbers;
    for (int i = 0; i < 8; ++i)
        numbers << QString("+45100000%1").arg(i, 2, 10, QChar('0'));
    Queue(*terminal, "Closing early today", numbers);
    ASSERT_TRUE(WaitUntil([&] { return modem.SentMessages().size() >= 2; }));
    terminal->ClosePort();
    poll.Stop();
    terminal.reset();

    const QStringList rows = Rows();
    const QStringList entries = Entries();
    EXPECT_GE(rows.size(), 2);
    EXPECT_EQ(rows.size() + entries.size(), numbers.size())
        << rows.join(", ").toStdString() << " / " << entries.join(", ").toStdString();
    for (const QString &entry : entries)
        EXPECT_TRUE(entry.endsWith("|0")) << entry.toStdString() << ": left as taken";
    for (const QString &number : numbers)
        EXPECT_EQ(rows.filter(number).size() + entries.filter(number).size(), 1)
            << number.toStdString();
    for (const auto &sent : modem.SentMessages())
        EXPECT_EQ(rows.filter(sent.number + "|1|").size(), 1) << sent.number.toStdString();
}
