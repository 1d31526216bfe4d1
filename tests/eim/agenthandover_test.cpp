// How an agent's requests cross to its server and their results come back. A request the server
// has not read when the link ends, one read but kept only in memory, or a result lost while its
// agent is away would leave the agent recording "unconfirmed" for an SMS that never went (or
// that did); an agent that hands over its whole queue at once makes every such loss as large as
// the queue. A bound on the agent's queue that two jobs stored at once can pass, or a lock of it
// held while a job waits for the database, lets the queue overflow or stalls every sender.
#include "agentlinkfixture.h"
#include "eim/sendqueue.h"
#include "eim/serverreportset.h"
#include "platform/database.h"
#include "platform/notifier.h"
#include "support/backend.h"
#include "support/waituntil.h"

#include <QSet>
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
// its queue and follow as reports come in. Requests of a link that ended do not hold the next
// link back: a server that lost them will never report them.
TEST_F(AgentLinkTest, AtMostAWindowOfRequestsAwaitsItsReports)
{
    constexpr int Queued = 200;
    constexpr int Window = int(CVexaAgentWrapper::HandOverWindow);
    StartServer();
    const unsigned port = m_server->GetListeningPort();
    WriteAgentIni("Desk1", nullptr);
    StartAgent();
    SMS_JOB body;
    body.Message = "window";
    body.Numbers = Numbers(Queued);
    ASSERT_EQ(0, m_agent->SubmitJob(AgentJob, body));
    ASSERT_TRUE(WaitUntil([&] { return Modems().jobs.GetCount() == Window; }));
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

    // The server goes with a window unreported; the new link gets a window of its own.
    StopServer();
    StartServer({}, port);
    ASSERT_TRUE(WaitUntil([&] { return Modems().jobs.GetCount() == Window; }));
    StopAgent();
    EXPECT_EQ(std::pair(Queued - 10 - 2 * Window, 2 * Window), QueueStates(QueuedForTheServer()));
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
