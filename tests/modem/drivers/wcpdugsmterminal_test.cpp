// The PDU-mode driver against a modem on a real pseudo-terminal: the opening and closing
// dialogue, received messages handed on with their transaction rows, and the send loop's parts,
// confirmations, refusals, retries and priorities, read back from what the modem was asked to send.
#include "platform/clock.h"
#include "support/waituntil.h"
#include "terminalfixture.h"

#include <thread>

using namespace std::chrono_literals;
using vexa::test::TerminalTest;
using vexa::test::WaitUntil;

namespace {

// Turns the simulator's raw command lines into strings, one for one and in order, so they can be
// compared with string-list literals.
QStringList Lines(const QList<QByteArray> &lines)
{
    QStringList out;
    for (const QByteArray &line : lines)
        out << QString::fromLatin1(line);
    return out;
}

} // namespace

TEST_F(TerminalTest, OpensInPduModeAndClosesWithItsCommandAndBothThreadsEnded)
{
    // A modem that can store new messages is asked to (each is read, recorded, then deleted),
    // and what was read but not recorded before a stop is listed too; one that can only route
    // routes them.
    for (const bool routeOnly : {false, true}) {
        // Tags any failure below with the pass it came from, since both passes check the same
        // lines.
        SCOPED_TRACE(routeOnly ? "route only" : "stores");
        modem.SetRouteOnly(routeOnly);
        // The simulator keeps every command across both passes, so the seven expected lines are
        // taken from this count onward.
        const qsizetype before = modem.CommandLines().size();
        ASSERT_EQ(Start(), 0);
        // The storing modem gets a listing with AT+CMGL=1 before caller ID is switched on. The
        // route-only modem gets a second AT+CNMI, 2,2,0,0,0, in its place. Both end with AT+CLIP=1
        // and AT+CMGL=0.
        const QStringList expected
            = routeOnly ? QStringList{"AT",
                                      "ATE0",
                                      "AT+CMGF=0",
                                      "AT+CNMI=2,1,0,0,0",
                                      "AT+CNMI=2,2,0,0,0",
                                      "AT+CLIP=1",
                                      "AT+CMGL=0"}
                        : QStringList{"AT",        "ATE0",      "AT+CMGF=0", "AT+CNMI=2,1,0,0,0",
                                      "AT+CMGL=1", "AT+CLIP=1", "AT+CMGL=0"};
        // The opening dialogue may still be running when Start returns, so the test waits for
        // seven new lines before comparing.
        ASSERT_TRUE(WaitUntil([&] { return modem.CommandLines().size() >= before + 7; }));
        EXPECT_EQ(Lines(modem.CommandLines()).mid(before, 7), expected);
        // Only the storing pass is stopped inside the loop. The route-only driver stays open, so
        // the Stop below closes it and its closing lines are the ones checked.
        if (!routeOnly)
            Stop();
    }
    Stop();
    // The closing command must be the very last line the modem saw.
    EXPECT_EQ(Lines(modem.CommandLines()).last(), "AT+CNMI=0,0,0,0,0");
    EXPECT_TRUE(Logged().contains("GSMCheckInBox Thread of Terminal 0 exited"));
    EXPECT_TRUE(Logged().contains("GSMCheckOutBox Thread of Terminal 0 exited"));
}

TEST_F(TerminalTest, PortThatCannotOpenGives204)
{
    // A device path that does not exist makes Init return 204, and nothing is left pending.
    folder.WriteFile("EIM.ini", "[SerialPorts]\nCOM1=/dev/vexa-no-such-modem\n");
    CWcPDUGSMTerminal driver(services);
    EXPECT_EQ(driver.Init("EIM.ini", 0, 1, "imsi", "WAVECOM MODEM"), 204);
    EXPECT_EQ(driver.GetPendingCount(), 0);
}

TEST_F(TerminalTest, ReceivedMessagesAndStoredOnesAreHandedOnWithIncomingRows)
{
    ASSERT_TRUE(modem.Start());
    // Stored on the SIM before the program ran: it comes with the start-up listing.
    modem.InjectSms(
        {"+4511111111", "while you were away", vexa::modemsim::Coding::Gsm7, {}, false});
    ASSERT_EQ(Start(), 0);
    // The message injected before Start can only arrive through the start-up listing.
    ASSERT_TRUE(WaitUntil([&] { return Posted().size() == 1; }));
    modem.InjectSms({"+4522222222", "Grüße €", vexa::modemsim::Coding::Ucs2, {}, false});
    // Both the posted count and the fixture's notified count must reach two before the rows are
    // read.
    ASSERT_TRUE(WaitUntil([&] { return Posted().size() == 2 && notified == 2; }));

    const auto posted = Posted();
    EXPECT_EQ(posted[0].Sender, "+4511111111");
    EXPECT_EQ(posted[0].Message, "while you were away");
    EXPECT_EQ(posted[1].Sender, "+4522222222");
    EXPECT_EQ(posted[1].Message, "Grüße €");
    const auto rows = Rows();
    ASSERT_EQ(rows.size(), 2u);
    // A received message's row has TransactionType 1, while sent rows below have 0.
    EXPECT_EQ(rows[1].TransactionType, 1);
    EXPECT_EQ(rows[1].PhoneNum, "+4522222222");
    EXPECT_EQ(rows[1].Success, 1);
    EXPECT_EQ(rows[1].IMSI, "240071234567890");
}

TEST_F(TerminalTest, IncomingCallIsHungUpAndRecorded)
{
    ASSERT_EQ(Start(), 0);
    modem.InjectCall("+4533333333");
    ASSERT_TRUE(WaitUntil([&] { return Posted().size() == 1; }));
    EXPECT_EQ(Posted()[0].Message, "Incoming call from +4533333333");
    EXPECT_EQ(Posted()[0].Sender, "Incoming Call");
    EXPECT_TRUE(WaitUntil([&] { return Lines(modem.CommandLines()).contains("ATH"); }));
}

TEST_F(TerminalTest, LongTextGoesOutAsOneConcatenatedGroupPerRecipient)
{
    ASSERT_EQ(Start(), 0);
    // 161 characters is more than one plain SMS, so it is split into concatenated parts of at most
    // 153. That gives 153 and 8.
    const QString text = QString(150, 'a') + QString(11, 'b'); // 161: parts of 153 and 8
    terminal->PutOutBox(Item(text, {"+4544444444", "12345"}));
    // Two recipients with two parts each make four sends and four rows.
    ASSERT_TRUE(WaitUntil([&] { return modem.SentMessages().size() == 4 && Rows().size() == 4; }));

    const auto sent = modem.SentMessages();
    EXPECT_EQ(sent[0].number, "+4544444444");
    EXPECT_EQ(sent[0].text + sent[1].text, text);
    EXPECT_EQ(sent[2].number, "12345");
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(sent[i].accepted);
        EXPECT_EQ(sent[i].concatTotal, 2);
        // Gives sequence numbers 1, 2, 1, 2, so each recipient gets its own complete group.
        EXPECT_EQ(sent[i].concatSequence, i % 2 + 1);
    }
    // One reference per group, the next group the next one.
    EXPECT_EQ(sent[0].concatReference, sent[1].concatReference);
    // The reference wraps at 256, so a group with reference 255 is followed by one with 0.
    EXPECT_EQ(sent[2].concatReference, (sent[0].concatReference + 1) % 256);
    for (const GSM_TRANSACTION &row : Rows()) {
        EXPECT_EQ(row.TransactionType, 0);
        EXPECT_EQ(row.Success, 1);
        EXPECT_EQ(row.AgentID, 42);
    }
    // Row 1 is the first recipient's second part, which holds only the 8 trailing characters.
    EXPECT_EQ(Rows()[1].Message, QString(8, 'b'));
    // The count is added just after the last part's row.
    EXPECT_TRUE(WaitUntil([&] { return sentCount == 4; })) << sentCount;
    EXPECT_TRUE(WaitUntil([&] { return terminal->GetPendingCount() == 0; }));
}

TEST_F(TerminalTest, RefusedSendIsTriedAgainOnItsScheduleAndEachAttemptLeavesAFailedRow)
{
    // The driver's retry times are read from this fixed clock, so a retry only happens when the
    // test advances it.
    vexa::platform::FixedClock clock(QDateTime(QDate(2026, 3, 2), QTime(10, 0)));
    const vexa::platform::ScopedClock useClock(&clock);
    ASSERT_EQ(Start(), 0);
    retries = 2; // fewer than the schedule's three: the schedule holds
    modem.SetRefuseSend(500);
    terminal->PutOutBox(Item("hello", {"+4555555555"}));
    ASSERT_TRUE(WaitUntil([&] { return Rows().size() == 1; }));
    // Refused for now: no second write until its time has come.
    for (const int seconds : {30, 120, 600}) {
        // Every refused write leaves one failed row, so writes and rows stay equal.
        EXPECT_EQ(modem.SentMessages().size(), Rows().size());
        EXPECT_EQ(terminal->GetPendingCount(), 1);
        const size_t before = Rows().size();
        clock.AdvanceSecs(seconds);
        ASSERT_TRUE(WaitUntil([&] { return Rows().size() == before + 1; })) << seconds;
    }
    EXPECT_EQ(modem.SentMessages().size(), 4);
    for (const GSM_TRANSACTION &row : Rows())
        EXPECT_EQ(row.Success, 0);
    // After the fourth refusal the SMS is dropped from the pending count.
    EXPECT_TRUE(WaitUntil([&] { return terminal->GetPendingCount() == 0; }));
    EXPECT_EQ(Logged().filter("failed: still refused after 4 tries").size(), 1);
    // No part succeeded, so the sent counter never moved.
    EXPECT_EQ(sentCount, 0);

    // A number the encoder refuses never reaches the port, and is not tried again.
    retries = 0;
    modem.SetRefuseSend(0);
    // The letter in the number makes the encoder refuse it. It gets a failed row as row 4, but the
    // modem's send count stays at 4.
    terminal->PutOutBox(Item("hello", {"12a45"}));
    ASSERT_TRUE(WaitUntil([&] { return Rows().size() == 5; }));
    EXPECT_EQ(Rows()[4].PhoneNum, "12a45");
    EXPECT_EQ(Rows()[4].Success, 0);
    EXPECT_EQ(modem.SentMessages().size(), 4);
    EXPECT_EQ(Logged().filter("SMS part 1/1 to 12a45 failed: the number is not valid").size(), 1);
    Stop(); // the driver's threads read the clock: they end before it goes
}

TEST_F(TerminalTest, HighPriorityGoesFirstAndPausedOrHeldSendingWaits)
{
    ASSERT_EQ(Start(), 0);
    // While paused, items are taken in but not written to the port.
    terminal->Pause();
    EXPECT_EQ(terminal->IsRunning(), 0);
    terminal->PutOutBox(Item("normal", {"111", "222"}));
    terminal->PutSysOutBox(Item("urgent", {"999"}));
    std::vector<QString> traffic;
    // The urgent item from the system outbox is listed ahead of both normal recipients.
    ASSERT_TRUE(WaitUntil([&] {
        terminal->GetTraffic(traffic);
        return traffic == std::vector<QString>{"999", "111", "222"};
    }));
    // The pending count counts items, not recipients: the two-number normal item plus the urgent
    // one make 2.
    EXPECT_EQ(terminal->GetPendingCount(), 2);
    EXPECT_TRUE(modem.SentMessages().isEmpty());

    // With held set, Resume alone must not send. Clearing it lets all three go, urgent first.
    held = true;
    terminal->Resume();
    EXPECT_TRUE(modem.SentMessages().isEmpty());
    held = false;
    ASSERT_TRUE(WaitUntil([&] { return modem.SentMessages().size() == 3; }));
    const auto sent = modem.SentMessages();
    EXPECT_EQ(sent[0].number, "999");
    EXPECT_EQ(sent[0].text, "urgent");
    EXPECT_EQ(sent[1].number, "111");
    EXPECT_EQ(sent[2].number, "222");
}

namespace {

// Two contacts: 111 wants no SMS, 222 does.
struct TwoContacts : IGatewayContacts
{
    // 111 maps to user 1 and 222 to user 2. Any other number gives 0 and counts as not found.
    bool FindUserIDByMobile(long &userID, const QString &mobile) override
    {
        userID = mobile == "111" ? 1 : mobile == "222" ? 2 : 0;
        return userID != 0;
    }
    // Only user 1 is unsubscribed.
    bool IsSMSSubscribed(long userID) override { return userID != 1; }
    bool GetUseFirstName() override { return false; }
    bool GetFirstNameByUserID(long, QString &) override { return false; }
    bool GetNameByUserID(long, QString &) override { return false; }
    void ReplaceContactTags(QString &message, long userID) override
    {
        message.replace("<<Remarks>>", QString("remark %1").arg(userID));
    }
    QString GetDefaultAreaCode() override { return {}; }
    void GetGroupMobiles(long, std::vector<QString> &) override {}
    void GetGroupMemberIDs(long, std::vector<long> &) override {}
    bool GetMobileByUserID(long, QString &) override { return false; }
};

} // namespace

TEST_F(TerminalTest, UnsubscribedContactsAreSkippedAndServerModeReportsEachRecipient)
{
    services.contacts = std::make_shared<TwoContacts>();
    services.serverMode = [] { return true; };
    // The report callback runs on the driver's thread while the test polls, so both sides take
    // this lock.
    std::mutex lock;
    std::vector<std::pair<QString, bool>> reports;
    services.reportSendResult = [&](const SMS_ITEM &item, bool success, bool) {
        std::lock_guard guard(lock);
        reports.emplace_back(item.Requester, success);
        return vexa::platform::SqlResult{true, {}, 0, false};
    };
    ASSERT_EQ(Start(), 0);

    // 111 is skipped as unsubscribed, and 222 gets its tag replaced. 333 is not a contact and
    // keeps the tag. That makes two sends, two rows and two reports.
    SMS_ITEM item = Item("hi <<Remarks>>", {"111", "222", "333"});
    item.Requester = "agent-7";
    terminal->PutOutBox(item);
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard guard(lock);
        return reports.size() == 2;
    }));
    const auto sent = modem.SentMessages();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].number, "222");
    EXPECT_EQ(sent[0].text, "hi remark 2");
    EXPECT_EQ(sent[1].number, "333");
    EXPECT_EQ(sent[1].text, "hi <<Remarks>>"); // not a contact: the tags stay
    EXPECT_EQ(Rows().size(), 2u);

    // With IgnoreDNC the unsubscribed contact gets it too; a job without ID is not reported.
    item.IgnoreDNC = 1;
    // With IgnoreDNC all three numbers go, bringing the total to 5, but JobID 0 means no further
    // reports.
    item.JobID = 0;
    terminal->PutOutBox(item);
    ASSERT_TRUE(WaitUntil([&] { return modem.SentMessages().size() == 5; }));
    EXPECT_EQ(modem.SentMessages()[2].number, "111");
    std::lock_guard guard(lock);
    EXPECT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0], (std::pair<QString, bool>{"agent-7", true}));
}

TEST_F(TerminalTest, SilentModemFailsTheAttemptAfterTheWaitsAndTheNextPartStillGoes)
{
    ASSERT_EQ(Start(), 0);
    // Waits for the opening commands first, so the silence only hits the send.
    ASSERT_TRUE(WaitUntil([&] { return modem.CommandLines().size() >= 6; }));
    modem.SetSilent(true);
    terminal->PutOutBox(Item("one", {"+4588888888"}));
    // The silent send ends as a failed row after the driver's waits, and the simulator does not
    // list it among sent messages.
    ASSERT_TRUE(WaitUntil([&] { return Rows().size() == 1; }));
    EXPECT_EQ(Rows()[0].Success, 0);
    modem.SetSilent(false);
    terminal->PutOutBox(Item("two", {"+4588888888"}));
    ASSERT_TRUE(WaitUntil([&] { return Rows().size() == 2; }));
    EXPECT_EQ(Rows()[1].Success, 1);
    EXPECT_EQ(modem.SentMessages().size(), 1);
}

TEST_F(TerminalTest, InboxThreadQueriesTheSignalEveryHundredAndFirstCycle)
{
    // Enables the signal query. It comes only every 101st inbox cycle, hence the 20-second wait
    // below.
    gsmTerminalSettings = "CheckSignal=1\n";
    ASSERT_EQ(Start(), 0);
    // No reading has been taken yet, so the signal starts at 0.
    EXPECT_EQ(terminal->GetSignal(), 0);
    // The simulator answers +CSQ: 17,99.
    ASSERT_TRUE(WaitUntil([&] { return terminal->GetSignal() == 17; }, 20s));
    // Within this run the query is written exactly once.
    EXPECT_EQ(Lines(modem.CommandLines()).count("AT+CSQ"), 1);
    EXPECT_TRUE(Logged().contains("Sending command AT+CSQ\r"));
}

TEST_F(TerminalTest, UnicodeTextIsCutAtSixtySevenUnits)
{
    ASSERT_EQ(Start(), 0);
    // 72 UTF-16 units go out as UCS-2 parts of at most 67 units, so 67 and 5.
    const QString text = QString(70, QChar(0x4E2D)) + "ab"; // 72 units: 67 and 5
    terminal->PutOutBox(Item(text, {"+4599999999"}, 2));
    ASSERT_TRUE(WaitUntil([&] { return modem.SentMessages().size() == 2; }));
    const auto sent = modem.SentMessages();
    EXPECT_EQ(sent[0].coding, vexa::modemsim::Coding::Ucs2);
    EXPECT_EQ(sent[0].text.size(), 67);
    EXPECT_EQ(sent[0].text + sent[1].text, text);
}

TEST_F(TerminalTest, CloseWhilePausedEndsBothThreads)
{
    ASSERT_EQ(Start(), 0);
    terminal->Pause();
    terminal->PutOutBox(Item("waits", {"111"}));
    std::vector<QString> traffic;
    ASSERT_TRUE(WaitUntil([&] {
        terminal->GetTraffic(traffic);
        // The item is out of the outbox yet still listed in the traffic, so the driver holds it at
        // the pause gate.
        return traffic == std::vector<QString>{"111"} && terminal->GetOutBoxCount() == 0;
    }));
    Stop(); // would never return if the gate hid the stop request
    EXPECT_TRUE(Logged().contains("GSMCheckOutBox Thread of Terminal 0 exited"));
    // The paused item was never written before the close.
    EXPECT_TRUE(modem.SentMessages().isEmpty());
}

TEST_F(TerminalTest, ReopenLogsFailureThenSucceedsAndDeleteSendsItsFlags)
{
    ASSERT_EQ(Start(), 0);
    const QByteArray working = folder.ReadFile("EIM.ini");
    // A path that cannot open makes the reopen log both its close and its failure.
    folder.WriteFile("EIM.ini", "[SerialPorts]\nCOM1=/dev/vexa-no-such-modem\n");
    terminal->ReopenPort();
    EXPECT_TRUE(Logged().contains("Closing COM port 1"));
    EXPECT_TRUE(Logged().contains("Reopening COM port 1 FAILED"));

    // Restoring the working file makes the next reopen succeed.
    folder.WriteFile("EIM.ini", working);
    terminal->ReopenPort();
    EXPECT_TRUE(Logged().contains("Reopening COM port 1 SUCCESS"));
    // Deleting with 0 writes AT+CMGD=1,4. The call at 812 with 1 writes AT+CMGD=1,1.
    EXPECT_EQ(terminal->DeleteMessages(0), 0);
    ASSERT_TRUE(WaitUntil([&] { return Lines(modem.CommandLines()).contains("AT+CMGD=1,4"); }));
    // The reopened port carries on: a send still goes through.
    terminal->PutOutBox(Item("after reopen", {"+4512121212"}));
    EXPECT_TRUE(WaitUntil([&] { return modem.SentMessages().size() == 1; }));
}

TEST_F(TerminalTest, CallDuringAPortExchangeNeitherStopsReadingNorIsForgotten)
{
    // The 3-second reply timeout outlasts the 2-second reply delay, so the delete waits for its
    // late answer instead of timing out.
    services.timings.replyTimeout = 3s;
    modem.SetRouteOnly(true); // the message comes on the line (+CMT), not by a stored notice
    ASSERT_EQ(Start(), 0);
    ASSERT_TRUE(WaitUntil([&] { return modem.CommandLines().size() >= 7; }));
    modem.SetReplyDelay(2s); // the delete holds the port while it waits for its late answer
    std::atomic<bool> deleteDone{false};
    std::thread exchange([&] {
        terminal->DeleteMessages(1);
        deleteDone = true;
    });
    ASSERT_TRUE(WaitUntil([&] { return Lines(modem.CommandLines()).contains("AT+CMGD=1,1"); }));
    // The call and the message arrive while the delete still holds the port.
    modem.InjectCall("+4513131313");
    modem.InjectSms({"+4514141414", "still read", vexa::modemsim::Coding::Gsm7, {}, false});
    // The message behind the call is read while the port is still held.
    ASSERT_TRUE(WaitUntil([&] { return Posted().size() == 2; }));
    // The delete has not finished and the hang-up has not been written. ATH only appears once the
    // port is free.
    EXPECT_FALSE(deleteDone);
    EXPECT_FALSE(Lines(modem.CommandLines()).contains("ATH"));
    exchange.join();
    EXPECT_TRUE(WaitUntil([&] { return Lines(modem.CommandLines()).contains("ATH"); }));
}
