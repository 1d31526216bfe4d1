// How an agent's requests cross to its server and their results come back. A request the server
// has not read when the link ends, one read but kept only in memory, or a result lost while its
// agent is away would leave the agent recording "unconfirmed" for an SMS that never went (or
// that did); an agent that hands over its whole queue at once makes every such loss as large as
// the queue. A bound on the agent's queue that two jobs stored at once can pass, or a lock of it
// held while a job waits for the database, lets the queue overflow or stalls every sender.
#include "agentlinkfixture.h"
#include "eim/sendqueue.h"
#include "eim/serverreportset.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/notifier.h"
#include "support/backend.h"
#include "support/waituntil.h"

#include <QSet>
#include <map>
#include <thread>

using vexa::platform::Database;
using vexa::test::AgentLinkTest;
using vexa::test::WaitUntil;

namespace {

const JOB_HEADER AgentJob{"VexaAgent", {}, SMSJobType, 1, UserOrigin, {}};

QStringList Numbers(int count, int first = 1)
{
    QStringList numbers;
    for (int i = first; i < first + count; ++i)
        numbers << QStringLiteral("+1555%1").arg(i, 6, 10, QChar('0'));
    return numbers;
}

// The agent's queue entries by state: "waiting" and "handed over" counts.
std::pair<int, int> QueueStates(const QStringList &queued)
{
    int waiting = 0;
    int handedOver = 0;
    for (const QString &entry : queued)
        (entry.endsWith("|1") ? handedOver : waiting) += 1;
    return {waiting, handedOver};
}

} // namespace

// An agent that sends a burst of requests and goes at once (a stop, a crash, a cable pulled):
// the server reads every request that arrived, also those still waiting when the link ended,
// and each becomes one job.
TEST_F(AgentLinkTest, EveryRequestThatArrivedIsTakenAlsoFromALinkThatEnded)
{
    constexpr int Requests = 300;
    StartServer();
    {
        vexa::test::RawAgent desk1(m_server->GetListeningPort());
        ASSERT_EQ("OK", desk1.LogIn("VexaAgent", "Desk1"));
        for (const QString &number : Numbers(Requests))
            desk1.Send({"SendTextMsg", "Desk1x" + number, "Desk1", "burst", number, "0", "0"});
    } // gone at once
    ASSERT_TRUE(WaitUntil([&] { return Modems().jobs.GetCount() >= Requests; }))
        << Modems().jobs.GetCount() << " of " << Requests;
    QSet<QString> numbers;
    for (const auto &job : Modems().jobs.TakeAll())
        numbers << std::get<SMS_JOB>(job.body).Numbers.value(0);
    EXPECT_EQ(Requests, numbers.size()) << "each once";
}

// An agent hands over at most a window of requests whose reports have not come; the rest wait in
// its queue and follow as reports come in, also across a new link, on which the window is offered
// again.
TEST_F(AgentLinkTest, AtMostAWindowOfRequestsAwaitsItsReports)
{
    constexpr int Queued = 200;
    constexpr int Window = int(CVexaAgentWrapper::HandOverWindow);
    HandOverAWindow(SMS_JOB{0, {}, "window", 0, 0, Numbers(Queued)});
    const unsigned port = m_server->GetListeningPort();
    // More passes hand nothing more over: entries are marked before they leave.
    m_agent->CheckMailBox();
    m_agent->CheckMailBox();
    EXPECT_EQ(std::pair(Queued - Window, Window), QueueStates(QueuedForTheServer()));

    // Ten reports: ten more go.
    for (int i = 0; i < 10; ++i)
        m_manager->SubmitJob(
            {"VexaServer", {}, SendReportJobType, 0, 0, {}},
            SEND_REPORT_JOB{Desk1ID, std::get<SMS_JOB>(Modems().jobs.GetAt(i)->body).Requester, 1});
    ASSERT_TRUE(WaitUntil([&] { return m_host->transactions.GetCount() == 10; }));
    ASSERT_TRUE(WaitUntil([&] { return Modems().jobs.GetCount() == Window + 10; }));

    // The server goes with a window unreported: the new link offers that window again, which
    // the server took already and does not take again, and the rest waits for its reports.
    StopServer();
    StartServer({}, port);
    ASSERT_TRUE(WaitUntil([&] { return DebugLog().count("was taken before") >= Window; }));
    m_agent->CheckMailBox();
    EXPECT_EQ(0, Modems().jobs.GetCount());
    EXPECT_EQ(Window, DebugLog().count("was taken before"));
    StopAgent();
    EXPECT_EQ(std::pair(Queued - 10 - Window, Window), QueueStates(QueuedForTheServer()));
}

// A send result held for an agent that is away waits in [ServerReport], across a restart of the
// server, and reaches the agent once it connects; then its row goes.
using HeldReportTest = vexa::test::OnEachBackend<AgentLinkTest>;
VEXA_INSTANTIATE_ON_BACKENDS(HeldReportTest);

TEST_P(HeldReportTest, AResultWaitsForItsAgentAcrossARestart)
{
    StartServer();
    ASSERT_EQ(0, m_manager->SubmitJob({"VexaServer", {}, SendReportJobType, 0, 0, {}},
                                      SEND_REPORT_JOB{Desk1ID, "Desk1x42", 0}));
    EXPECT_EQ(1, RowsOf("ServerReport")) << "held as it is handed on";
    StopServer();
    StartServer();
    WriteAgentIni("Desk1", nullptr);
    CVexaAgent desk1;
    desk1.SetSettingsFolder(m_folder.Path());
    ASSERT_EQ(0u, desk1.Init());
    QString first;
    QString second;
    ASSERT_TRUE(
        WaitUntil([&] { return desk1.RcvMsg(first, second) == CVexaAgent::ReceivedSendReport; }));
    EXPECT_EQ("Desk1x42", first);
    EXPECT_EQ("ERR", second);
    EXPECT_TRUE(WaitUntil([] { return RowsOf("ServerReport") == 0; })) << "gone once taken";
    desk1.CleanUp();
}

// The agent's queue holds at most OutboxCapacity pieces, counted where they are stored: two jobs
// stored at once (here in one transaction, as a sender inside its own would) cannot pass it.
using AgentOutboxTest = vexa::test::OnEachBackend<AgentLinkTest>;
VEXA_INSTANTIATE_ON_BACKENDS(AgentOutboxTest);

TEST_P(AgentOutboxTest, TheBoundHoldsForTwoJobsStoredAtOnce)
{
    vexa::platform::RecordingNotifier notices; // the server is away: the failed login is shown
    vexa::platform::Notifier::Install(&notices);
    StartAgentWithTheServerAway();
    constexpr int Half = CVexaAgentWrapper::OutboxCapacity / 2 + 1;
    SMS_JOB body;
    body.Message = "hello";
    {
        vexa::platform::Transaction both(QString::fromLatin1(Database::MainSource));
        body.Numbers = Numbers(Half);
        EXPECT_EQ(0, m_agent->SubmitJob(AgentJob, body));
        body.Numbers = Numbers(Half, Half + 1);
        EXPECT_EQ(CExtInterface::JobRefused, m_agent->SubmitJob(AgentJob, body));
        ASSERT_TRUE(both.Commit());
    }
    EXPECT_EQ(Half, QueuedForTheServer().size());
    vexa::platform::Notifier::Install(nullptr);
}

// A sender inside its own transaction stores a job while another sender's job waits for that
// transaction: the first sender's next job is not held up by the one waiting, and both jobs are
// taken once the transaction ends.
TEST_P(AgentOutboxTest, AJobWaitingForTheDatabaseHoldsNoOtherJobUp)
{
    vexa::platform::RecordingNotifier notices;
    vexa::platform::Notifier::Install(&notices);
    StartAgentWithTheServerAway();
    const auto submit = [this](const QString &number) {
        return m_agent->SubmitJob(AgentJob, SMS_JOB{0, {}, "hello", 0, 0, {number}});
    };
    vexa::platform::Transaction first(QString::fromLatin1(Database::MainSource));
    ASSERT_EQ(0, submit("+15550001"));
    std::atomic<int> threadId{0};
    std::atomic<int> secondCode{-1};
    std::thread second([&] {
        Database::Connection(QString::fromLatin1(Database::MainSource)); // opened beforehand
        threadId = vexa::test::ThisThreadId();
        secondCode = submit("+15550002");
        Database::CloseThreadConnections();
    });
    ASSERT_TRUE(WaitUntil([&] { return threadId != 0; }));
    ASSERT_TRUE(vexa::test::WaitUntilBlocked(threadId));
    EXPECT_EQ(0, submit("+15550003"));
    EXPECT_EQ(-1, secondCode) << "the second job still waits for the first's transaction";
    ASSERT_TRUE(first.Commit());
    second.join();
    EXPECT_EQ(0, secondCode);
    EXPECT_EQ(3, QueuedForTheServer().size());
    vexa::platform::Notifier::Install(nullptr);
}

// An agent stopped while a window of its requests awaits reports (a shop closing for the night
// while its server's modem works through them) records none of them "unconfirmed": at its next
// start it offers them again with their IDs, and records each once with the result the server
// reports, whether that came while it was away or after. The server sends none of them twice.
using AgentStopTest = vexa::test::OnEachBackend<AgentLinkTest>;
VEXA_INSTANTIATE_ON_BACKENDS(AgentStopTest);

TEST_P(AgentStopTest, AStopDuringAHandOverRecordsEachRequestOnceWithItsResult)
{
    constexpr int Queued = 60;
    constexpr int Window = int(CVexaAgentWrapper::HandOverWindow);
    HandOverAWindow(SMS_JOB{0, {}, "closing time", 0, 0, Numbers(Queued)});
    StopAgent();
    const auto report = [this](int job, bool sent) {
        const SMS_JOB &request = std::get<SMS_JOB>(Modems().jobs.GetAt(job)->body);
        m_manager->SubmitJob({"VexaServer", {}, SendReportJobType, 0, 0, {}},
                             SEND_REPORT_JOB{Desk1ID, request.Requester, sent ? 1 : 0});
    };
    // Half the window is sent while the agent is away (every fifth refused), the rest after.
    for (int i = 0; i < Window / 2; ++i)
        report(i, i % 5 != 0);
    StartAgent();
    ASSERT_TRUE(WaitUntil([&] { return Modems().jobs.GetCount() == Queued; }))
        << Modems().jobs.GetCount() << " requests taken";
    for (int i = Window / 2; i < Queued; ++i)
        report(i, true);
    ASSERT_TRUE(WaitUntil([&] { return m_host->transactions.GetCount() == Queued; }));
    EXPECT_TRUE(WaitUntil([] { return QueuedForTheServer().isEmpty(); }));

    std::map<QString, QStringList> rows;
    for (const QString &row : m_host->transactions.TakeAll())
        rows[row.section('|', 2, 2)] << row.section('|', 3);
    for (int i = 0; i < Queued; ++i) {
        const QString number = std::get<SMS_JOB>(Modems().jobs.GetAt(i)->body).Numbers.value(0);
        const QString expected
            = i < Window / 2 && i % 5 == 0 ? "0|the server reported that it was not sent" : "1";
        EXPECT_EQ(QStringList{expected}, rows[number]) << number.toStdString();
    }
    EXPECT_EQ(Queued, int(rows.size()));
    EXPECT_EQ(Queued, Modems().jobs.GetCount()) << "none taken twice";
}

// A request still without its report is offered again only while its server surely knows it
// (OfferAgainDays after its first offer; the server keeps it longer). One older is recorded
// "unconfirmed" and not offered: a server that had forgotten it would send it again.
TEST_F(AgentLinkTest, ARequestIsOfferedAgainOnlyWhileItsServerKnowsIt)
{
    const QDateTime start(QDate(2026, 12, 12), QTime(9, 0));
    constexpr qint64 Days = CVexaAgentWrapper::OfferAgainDays * 24 * 3600;
    struct Case
    {
        const char *name;
        qint64 awaySecs;
        bool offeredAgain;
    };
    for (const Case &c :
         {Case{"within the days", Days - 60, true}, Case{"past them", Days + 60, false}}) {
        SCOPED_TRACE(c.name);
        vexa::platform::FixedClock clock(start);
        vexa::platform::ScopedClock useClock(&clock);
        StartServer();
        WriteAgentIni("Desk1", nullptr);
        StartAgent();
        ASSERT_EQ(0, m_agent->SubmitJob(AgentJob, SMS_JOB{0, {}, "see you", 0, 0, {"+15550001"}}));
        ASSERT_TRUE(WaitUntil([&] { return Modems().jobs.GetCount() == 1; }));
        StopAgent();
        clock.AdvanceSecs(c.awaySecs);
        const qsizetype before = DebugLog().count("was taken before");
        StartAgent();
        if (c.offeredAgain) {
            EXPECT_TRUE(WaitUntil([&] { return DebugLog().count("was taken before") > before; }));
            EXPECT_EQ(0, m_host->transactions.GetCount());
            EXPECT_EQ(QStringList{"+15550001|see you|1"}, QueuedForTheServer());
        } else {
            const std::vector<QString> rows = m_host->transactions.TakeAll();
            EXPECT_EQ(QStringList{"0|see you|+15550001|0|unconfirmed"},
                      QStringList(rows.begin(), rows.end()));
            EXPECT_TRUE(QueuedForTheServer().isEmpty());
        }
        EXPECT_EQ(1, Modems().jobs.GetCount());
        StopAgent();
        StopServer();
        m_host->transactions.TakeAll();
        Database::Exec(Database::MainSource, "DELETE FROM \"SendQueue\"");
    }
}
