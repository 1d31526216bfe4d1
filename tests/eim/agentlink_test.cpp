// The agent link carries every message of a PC without modems: a server that lets in a wrong
// agent code, answers no heart beat, loses a send request or its report, or never delivers a
// routed SMS would silently stop that PC's traffic; a thread left running at shutdown would use a
// freed connection. Each test runs a real server side and a real agent side over loopback.
#include "addressbook/addressbookmanager.h"
#include "agentlinkfixture.h"
#include "agents/transactionmanager.h"
#include "autoresponse/autoresponsemanager.h"
#include "eim/recipientnumbers.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/notifier.h"
#include "scheduling/scheduler.h"
#include "scriptedserver.h"
#include "support/waituntil.h"

#include <QDir>
#include <thread>

using vexa::platform::Database;
using vexa::test::AgentLinkTest;
using vexa::test::WaitUntil;

namespace {

int ThreadCount()
{
    return int(QDir(QStringLiteral("/proc/self/task"))
                   .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                   .size());
}

} // namespace

TEST_F(AgentLinkTest, AnAgentGetsInOnlyWithTheCodeAndAListedNameNotAlreadyConnected)
{
    StartServer("AgentCode=s3cret-code\n");
    CVexaAgent first;
    first.SetSettingsFolder(m_folder.Path());
    WriteAgentIni("desk1", "s3cret-code");
    ASSERT_EQ(0u, first.Init()) << "a listed name in another case";
    ASSERT_TRUE(WaitUntil([&] {
        const auto list = Connections();
        return list.size() == 1 && list[0].Status == 3;
    }));
    EXPECT_EQ("desk1", Connections()[0].AgentName) << "registered as it was sent";

    struct Case
    {
        const char *name;
        const char *agentName;
        const char *code;
    };
    const Case refused[] = {
        {"wrong code", "Desk2", "not-the-code"},
        {"the library's default code where the server has its own", "Desk2", nullptr},
        {"name not in the agent list", "Desk9", "s3cret-code"},
        {"name already connected, other case", "DESK1", "s3cret-code"},
    };
    for (const Case &c : refused) {
        SCOPED_TRACE(c.name);
        CVexaAgent agent;
        agent.SetSettingsFolder(m_folder.Path());
        WriteAgentIni(c.agentName, c.code);
        EXPECT_EQ(unsigned(CVexaAgent::NoAuthenResult), agent.Init());
    }
    first.CleanUp();
    EXPECT_TRUE(WaitUntil([&] { return Connections().empty(); })) << "the name is free again";

    CVexaAgent again;
    again.SetSettingsFolder(m_folder.Path());
    WriteAgentIni("DESK1", "s3cret-code");
    EXPECT_EQ(0u, again.Init());
    again.CleanUp();
    StopServer();
    EXPECT_FALSE(DebugLog().contains("s3cret-code")) << "the agent code is never logged";
}

TEST_F(AgentLinkTest, WithoutAgentCodesBothEndsUseTheLibraryDefault)
{
    StartServer();
    WriteAgentIni("Desk1", nullptr);
    CVexaAgent agent;
    agent.SetSettingsFolder(m_folder.Path());
    EXPECT_EQ(0u, agent.Init());
}

TEST_F(AgentLinkTest, HeartBeatsAreAnsweredAndCleanUpJoinsEveryThread)
{
    // A sanitizer starts a helper thread of its own with the program's first thread; one thread
    // started and joined first makes that helper part of the count before.
    std::thread([] {}).join();
    const int threadsBefore = ThreadCount();
    StartServer();
    WriteAgentIni("Desk1", nullptr);
    m_agent = std::make_unique<CVexaAgentWrapper>(m_host);
    EXPECT_EQ("Nil", m_agent->GetAgentLastHeartBeat());
    m_agent.reset();
    StartAgent();
    EXPECT_EQ(CVexaAgentWrapper::Connected, m_agent->GetState());
    EXPECT_TRUE(m_agent->GetErrorText().isEmpty());

    ASSERT_TRUE(WaitUntil([&] { return m_agent->GetAgentLastHeartBeat() != "Nil"; }));
    ASSERT_TRUE(WaitUntil([&] {
        const auto list = Connections();
        return list.size() == 1 && list[0].LastHeartBeat.date().year() != 100;
    }));
    const AGENT_CONNECTION line = Connections()[0];
    EXPECT_EQ("Desk1", line.AgentName);
    EXPECT_EQ("127.0.0.1", line.IPAddress);
    EXPECT_EQ(3, line.Status);

    StopAgent();
    StopServer();
    EXPECT_TRUE(DebugLog().contains("ServerCheckMailBox Thread exited"));
    EXPECT_TRUE(WaitUntil([&] { return ThreadCount() == threadsBefore; }))
        << ThreadCount() << " threads, " << threadsBefore << " before";
}

TEST_F(AgentLinkTest, AnAgentThatCannotGetInShowsWhyAndKeepsTrying)
{
    StartServer("AgentCode=s3cret-code\n");
    WriteAgentIni("Desk1", "wrong");
    StartAgent();
    EXPECT_EQ(CVexaAgentWrapper::NotConnected, m_agent->GetState());
    EXPECT_EQ("Unknown error occurred!", m_agent->GetErrorText());
    // The heart-beat thread retries with the settings as they are now.
    WriteAgentIni("Desk1", "s3cret-code");
    EXPECT_TRUE(WaitUntil([&] { return m_agent->GetState() == CVexaAgentWrapper::Connected; }));
}

TEST_F(AgentLinkTest, ASendRequestBecomesAModemJobAndItsReportIsRecordedOnTheAgent)
{
    StartServer();
    WriteAgentIni("Desk1", nullptr);
    StartAgent();

    JOB_HEADER header{"VexaAgent", {}, SMSJobType, 1, UserOrigin, {}};
    SMS_JOB body;
    body.Message = "Your order is ready";
    body.Numbers = {"+15550001", "+15550002"};
    m_agent->SubmitJob(header, body);
    ASSERT_TRUE(WaitUntil([&] { return Modems().jobs.GetCount() == 2; }));

    QStringList requesters;
    for (int i = 0; i < 2; ++i) {
        const vexa::test::SubmittedJob job = *Modems().jobs.GetAt(i);
        EXPECT_EQ("GSMTerminalManager", job.header.InterfaceName);
        EXPECT_EQ(SMSJobType, job.header.JobType);
        EXPECT_EQ(1, job.header.IgnoreDNC);
        EXPECT_EQ(ServerRelayOrigin, job.header.Origin);
        const SMS_JOB &sms = std::get<SMS_JOB>(job.body);
        EXPECT_EQ(Desk1ID, sms.JobID);
        EXPECT_EQ("Your order is ready", sms.Message);
        EXPECT_EQ(QStringList{i == 0 ? "+15550001" : "+15550002"}, sms.Numbers);
        EXPECT_TRUE(sms.Requester.startsWith("Desk1"));
        requesters << sms.Requester;
    }

    // The modem's results travel back as send reports; "ok" in any case is success.
    m_manager->SubmitJob({"VexaServer", {}, SendReportJobType, 0, 0, {}},
                         SEND_REPORT_JOB{Desk1ID, requesters[1].toLower(), 1});
    m_manager->SubmitJob({"VexaServer", {}, SendReportJobType, 0, 0, {}},
                         SEND_REPORT_JOB{Desk1ID, requesters[0], 0});
    ASSERT_TRUE(WaitUntil([&] { return m_host->transactions.GetCount() == 2; }));
    EXPECT_EQ("0|Your order is ready|+15550002|1", *m_host->transactions.GetAt(0));
    EXPECT_EQ("0|Your order is ready|+15550001|0|the server reported that it was not sent",
              *m_host->transactions.GetAt(1));

    EXPECT_TRUE(QueuedForTheServer().isEmpty()) << "each left the queue with its row";

    // One more handed to the server whose report has not come at the stop: the stop records
    // nothing; the next start offers it again with its ID, and the server, which took it, does
    // not send it again but reports it once its modem has sent it.
    body.Numbers = {"+15550003"};
    m_agent->SubmitJob(header, body);
    ASSERT_TRUE(WaitUntil([&] { return Modems().jobs.GetCount() == 3; }));
    StopAgent();
    EXPECT_EQ(2, m_host->transactions.GetCount());
    EXPECT_EQ(QStringList{"+15550003|Your order is ready|1"}, QueuedForTheServer());
    StartAgent();
    ASSERT_TRUE(
        WaitUntil([&] { return DebugLog().contains("was taken before: its report follows"); }));
    EXPECT_EQ(3, Modems().jobs.GetCount()) << "taken once";
    m_manager->SubmitJob(
        {"VexaServer", {}, SendReportJobType, 0, 0, {}},
        SEND_REPORT_JOB{Desk1ID, std::get<SMS_JOB>(Modems().jobs.GetAt(2)->body).Requester, 1});
    ASSERT_TRUE(WaitUntil([&] { return m_host->transactions.GetCount() == 3; }));
    EXPECT_EQ("0|Your order is ready|+15550003|1", *m_host->transactions.GetAt(2));
    EXPECT_TRUE(QueuedForTheServer().isEmpty());
    body.Message = "Next one";
    body.Numbers = {"+15550004"};
    m_agent->SubmitJob(header, body);
    ASSERT_TRUE(WaitUntil([&] { return Modems().jobs.GetCount() >= 4; }));
    EXPECT_EQ("Next one", std::get<SMS_JOB>(Modems().jobs.GetAt(3)->body).Message);
}

TEST_F(AgentLinkTest, LongTextsGoOutInNumberedPartsUnlessPhonesJoinThem)
{
    StartServer();
    WriteAgentIni("Desk1", nullptr);
    StartAgent();
    struct Case
    {
        int length;
        quint8 dcs;
        int concat;
        QStringList expected; // the parts as "header:length"
    };
    const Case cases[] = {
        {161, NormalTextViaModem, 0, {"Msg 1/2:\r\n:140", "Msg 2/2:\r\n:21"}},
        {161, NormalTextViaModem, 1, {":161"}},
        {160, NormalTextViaModem, 0, {":160"}},
        {140, EightBitDataViaModem, 0, {":140"}},
        {141, EightBitDataViaModem, 0, {"Msg 1/2:\r\n:120", "Msg 2/2:\r\n:21"}},
        {70, UnicodeTextViaModem, 0, {":70"}},
        {101, UnicodeTextViaModem, 0, {"Msg 1/3:\r\n:50", "Msg 2/3:\r\n:50", "Msg 3/3:\r\n:1"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << " units, DCS " << int(c.dcs));
        m_manager->SetSupportConcat(c.concat);
        Modems().jobs.RemoveAll();
        SMS_JOB body;
        body.Message = QString(c.length, QChar('x'));
        body.DCS = c.dcs;
        body.Numbers = {"+15550001"};
        m_agent->SubmitJob({"VexaAgent", {}, SMSJobType, 0, 0, {}}, body);
        ASSERT_TRUE(WaitUntil([&] { return Modems().jobs.GetCount() == c.expected.size(); }));
        QStringList parts;
        for (int i = 0; i < c.expected.size(); ++i) {
            const QString text = std::get<SMS_JOB>(Modems().jobs.GetAt(i)->body).Message;
            const qsizetype body = text.size() - text.count('x');
            parts << text.left(body) + ":" + QString::number(text.count('x'));
        }
        EXPECT_EQ(c.expected, parts);
    }
}

TEST_F(AgentLinkTest, ARoutedSMSReachesItsAgentWithoutTheKeyword)
{
    StartServer();
    WriteAgentIni("Desk1", nullptr);
    StartAgent();
    m_manager->SubmitJob({"VexaServer", {}, AgentRouteJobType, 0, 0, {}},
                         AGENT_ROUTE_JOB{Desk1ID, "DESK1 table for two", "+15550009"});
    ASSERT_TRUE(WaitUntil([&] { return m_host->received.GetCount() == 1; }));
    const SMS_RCV_ITEM item = *m_host->received.GetAt(0);
    EXPECT_EQ("table for two", item.Message);
    EXPECT_EQ("+15550009", item.Sender);
    EXPECT_EQ(-1, item.AgentID);
    EXPECT_EQ("1|DESK1 table for two|+15550009|1", *m_host->transactions.GetAt(0));

    // Agent ID 0 goes to every listed agent; Desk2 is offline, so Desk1 gets one copy only.
    m_manager->SubmitJob({"VexaServer", {}, AgentRouteJobType, 0, 0, {}},
                         AGENT_ROUTE_JOB{0, "Desk1x stays whole", "+15550010"});
    ASSERT_TRUE(WaitUntil([&] { return m_host->received.GetCount() == 2; }));
    EXPECT_EQ("Desk1x stays whole", m_host->received.GetAt(1)->Message);
}

// A routed SMS is in [ServerJob] from the moment it waits for its agent until it reaches it: a
// server that stops, or crashes, in between delivers it after its restart, once.
TEST_F(AgentLinkTest, UndeliveredSMSWaitInServerJobUntilDelivered)
{
    StartServer();
    for (const char *text : {"one", "two", "three"})
        m_manager->SubmitJob({"VexaServer", {}, AgentRouteJobType, 0, 0, {}},
                             AGENT_ROUTE_JOB{Desk1ID, text, "+15550009"});
    EXPECT_TRUE(WaitUntil([] { return RowsOf("ServerJob") == 3; })) << "written while running";
    StopServer();
    EXPECT_EQ(3, RowsOf("ServerJob"));

    StartServer();
    EXPECT_EQ(3, RowsOf("ServerJob")) << "read back, kept until delivered";
    WriteAgentIni("Desk1", nullptr);
    StartAgent();
    ASSERT_TRUE(WaitUntil([&] { return m_host->received.GetCount() == 3; }));
    QStringList texts;
    for (int i = 0; i < 3; ++i)
        texts << m_host->received.GetAt(i)->Message;
    EXPECT_EQ((QStringList{"one", "two", "three"}), texts);
    EXPECT_TRUE(WaitUntil([] { return RowsOf("ServerJob") == 0; })) << "gone once delivered";
    StopServer();
    StartServer();
    EXPECT_EQ(3, m_host->received.GetCount()) << "nothing delivered twice";
}

// A refused login is answered "ERR" and its connection closed at once, so a wrong agent code,
// a stranger or a second copy of a connected agent neither waits for a time-out nor holds a slot.
TEST_F(AgentLinkTest, ARefusedLoginIsAnsweredERRAndItsConnectionClosed)
{
    StartServer("AgentCode=s3cret-code\n");
    vexa::test::RawAgent desk1(m_server->GetListeningPort());
    ASSERT_EQ("OK", desk1.LogIn("s3cret-code", "Desk1"));
    struct Case
    {
        const char *name;
        const char *code;
        const char *agentName;
    };
    const Case cases[] = {
        {"wrong code", "wrong", "Desk2"},
        {"the code's first part", "s3cret", "Desk2"},
        {"the code and more", "s3cret-code!", "Desk2"},
        {"no code", "", "Desk2"},
        {"a name not in the agent list", "s3cret-code", "Desk9"},
        {"a name already connected", "s3cret-code", "DESK1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        vexa::test::RawAgent agent(m_server->GetListeningPort());
        EXPECT_EQ("ERR", agent.LogIn(c.code, c.agentName));
        EXPECT_TRUE(WaitUntil([&] { return agent.Closed(); })) << "closed by the server";
    }
    EXPECT_TRUE(WaitUntil([&] { return Connections().size() == 1; })) << "only Desk1 holds a slot";
    StopServer();
    EXPECT_EQ(6, DebugLog().count("ATTENTION: Agent login from 127.0.0.1 refused"));
    EXPECT_FALSE(DebugLog().contains("s3cret")) << "the agent code is never logged";
}

// An agent sends its own send requests and heart beats; anything else is dropped, and the log
// shows it once for the connection rather than once per frame.
TEST_F(AgentLinkTest, FramesAnAgentMayNotSendAreLoggedOncePerConnection)
{
    StartServer();
    vexa::test::RawAgent before(m_server->GetListeningPort());
    before.Send({"HeartBeatMsg", "December 12, 2026 09:00:00", "Desk1"});
    before.Send({"SendTextMsg", "x1", "Desk1", "not logged in", "+15550001", "0", "0"});
    vexa::test::RawAgent desk1(m_server->GetListeningPort());
    ASSERT_EQ("OK", desk1.LogIn("VexaAgent", "Desk1"));
    desk1.Send({"IncomingMsg", "1", "forged", "+15550666"});
    desk1.Send({"SMSSendReport", "Desk2", "Desk2x", "OK"});
    desk1.Send({"Mystery", "a", "b"});
    desk1.Send({"SendTextMsg", "Desk2x", "Desk2", "for another", "+15550001", "0", "0"});
    desk1.Send({"SendTextMsg", "Desk1x", "Desk1", "own", "+15550002", "0", "0"});
    ASSERT_TRUE(WaitUntil([&] { return Modems().jobs.GetCount() == 1; }));
    EXPECT_EQ("own", std::get<SMS_JOB>(Modems().jobs.GetAt(0)->body).Message);
    // A pass stores the requests it read before it looks at the other frames, so the job can be
    // there before the line about the forged frame.
    EXPECT_TRUE(WaitUntil([&] { return DebugLog().count("sent a frame it may not send") >= 2; }));
    const QByteArray log = DebugLog();
    EXPECT_EQ(2, log.count("sent a frame it may not send"));
    EXPECT_TRUE(log.contains("Agent connection from 127.0.0.1 (not logged in) sent a frame it may "
                             "not send (\"HeartBeatMsg\")"));
    EXPECT_TRUE(log.contains("Agent connection from 127.0.0.1 (agent Desk1) sent a frame it may "
                             "not send (\"IncomingMsg\")"));
}

TEST_F(AgentLinkTest, AConnectedAgentCannotActForAnotherAgent)
{
    StartServer();
    WriteAgentIni("Desk1", nullptr);
    StartAgent();
    JOB_HEADER header{"VexaAgent", {}, SMSJobType, 0, 0, {}};
    SMS_JOB body;
    body.Message = "from Desk1";
    body.Numbers = {"+15550001"};
    m_agent->SubmitJob(header, body);
    ASSERT_TRUE(WaitUntil([&] { return Modems().jobs.GetCount() == 1; }));
    const QString desk1Id = std::get<SMS_JOB>(Modems().jobs.GetAt(0)->body).Requester;

    vexa::test::RawAgent desk2(m_server->GetListeningPort());
    ASSERT_EQ("OK", desk2.LogIn("VexaAgent", "Desk2"));
    desk2.Send({"IncomingMsg", QString::number(Desk1ID), "DESK1 forged", "+15550666"});
    desk2.Send({"SMSSendReport", "Desk1", desk1Id, "OK"});
    desk2.Send({"SendTextMsg", "Desk1x", "Desk1", "charged to Desk1", "+15550666", "0", "0"});
    desk2.Send({"SendTextMsg", "Desk2x", "Desk2", "from Desk2", "+15550002", "0", "0"});
    ASSERT_TRUE(WaitUntil([&] { return Modems().jobs.GetCount() >= 2; }));
    const SMS_JOB own = std::get<SMS_JOB>(Modems().jobs.GetAt(1)->body);
    EXPECT_EQ("from Desk2", own.Message);
    EXPECT_EQ(Desk2ID, own.JobID);

    // A genuine routed SMS comes after anything forged on Desk1's connection.
    m_manager->SubmitJob({"VexaServer", {}, AgentRouteJobType, 0, 0, {}},
                         AGENT_ROUTE_JOB{Desk1ID, "DESK1 genuine", "+15550009"});
    ASSERT_TRUE(WaitUntil([&] { return m_host->received.GetCount() >= 1; }));
    EXPECT_EQ(1, m_host->received.GetCount());
    EXPECT_EQ("genuine", m_host->received.GetAt(0)->Message);
    EXPECT_EQ(2, Modems().jobs.GetCount());
    EXPECT_EQ(1, m_host->transactions.GetCount()) << "only the incoming SMS, no forged report";
}

TEST_F(AgentLinkTest, RoutedSMSAreDroppedWhenExpiredOrOwnerless)
{
    const QDateTime start(QDate(2026, 12, 12), QTime(9, 0));
    struct Case
    {
        const char *name;
        qint64 advanceSecs;
        bool restart;
        bool removeAgent;
        int rowsLeft;
    };
    const Case cases[] = {
        {"within the validity period", 24 * 3600, false, false, 1},
        {"past the validity period", 24 * 3600 + 1, false, false, 0},
        {"past it across a restart", 24 * 3600 + 1, true, false, 0},
        {"agent removed from the list", 60, false, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        vexa::platform::FixedClock clock(start);
        vexa::platform::ScopedClock useClock(&clock);
        ListDesk1();
        StartServer();
        m_manager->SubmitJob({"VexaServer", {}, AgentRouteJobType, 0, 0, {}},
                             AGENT_ROUTE_JOB{Desk1ID, "waiting", "+15550009"});
        // Taken in (stamped with its receive time, then written) before the clock moves. The
        // server's own mailbox thread may be the one that takes it in, so wait for its row.
        ASSERT_TRUE(WaitUntil([] { return RowsOf("ServerJob") == 1; }));
        if (c.restart) {
            StopServer();
            StartServer();
        }
        clock.AdvanceSecs(c.advanceSecs);
        if (c.removeAgent)
            RemoveAgent(Desk1ID);
        StopServer(); // its last pass drops what is due
        EXPECT_EQ(c.rowsLeft, RowsOf("ServerJob"));
        Database::Exec(Database::MainSource, "DELETE FROM ServerJob");
    }
}

TEST_F(AgentLinkTest, ASilentServerIsLeftAfterTheLimitAndReconnectingIsRetried)
{
    StartServer();
    WriteAgentIni("Desk1", nullptr);
    StartAgent();
    ASSERT_TRUE(WaitUntil([&] { return m_agent->GetAgentLastHeartBeat() != "Nil"; }));
    // The limit is HeartBeatPeriod x ExpiredMultiplier (50 ms x 100000 = 5000 s here); the server
    // will not let the agent back in.
    RemoveAgent(Desk1ID);
    vexa::platform::FixedClock clock(QDateTime::currentDateTime().addSecs(5002));
    vexa::platform::ScopedClock useClock(&clock);
    EXPECT_TRUE(WaitUntil([&] { return m_agent->GetState() == CVexaAgentWrapper::Connecting; }));
    EXPECT_NE("Nil", m_agent->GetAgentLastHeartBeat()) << "a reconnection keeps the last beat";
    StopAgent();
}

TEST_F(AgentLinkTest, SendRequestsGoToTheInterfaceOfTheirMessageTypeAndMode)
{
    StartServer();
    vexa::test::RawAgent desk1(m_server->GetListeningPort());
    ASSERT_EQ("OK", desk1.LogIn("VexaAgent", "Desk1"));
    struct Case
    {
        int mode;
        const char *dcs;
        vexa::test::RecordingInterface &expected;
    };
    const Case cases[] = {
        {3, "0", Modems()},  {3, "2", Modems()},    {3, "3", Gateway()},
        {3, "4", Gateway()}, {2, "1", AgentSide()}, {2, "3", Gateway()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", type " << c.dcs);
        CResourceHandler::GetInstance()->SetMode(c.mode);
        const int before = c.expected.jobs.GetCount();
        desk1.Send({"SendTextMsg", QStringLiteral("Desk1x%1-%2").arg(c.mode).arg(c.dcs), "Desk1",
                    "hello", "+15550001", c.dcs, "1"});
        ASSERT_TRUE(WaitUntil([&] { return c.expected.jobs.GetCount() == before + 1; }));
        const SMS_JOB job = std::get<SMS_JOB>(c.expected.jobs.GetAt(before)->body);
        EXPECT_EQ(QString(c.dcs).toInt(), job.DCS);
        EXPECT_EQ(1, job.Priority);
    }
    EXPECT_EQ(6,
              Modems().jobs.GetCount() + Gateway().jobs.GetCount() + AgentSide().jobs.GetCount());
}

TEST_F(AgentLinkTest, AnAgentWhoseHeartBeatsStopIsClosedAfterSixtySeconds)
{
    vexa::platform::FixedClock clock(QDateTime(QDate(2026, 12, 12), QTime(9, 0)));
    vexa::platform::ScopedClock useClock(&clock);
    StartServer();
    vexa::test::RawAgent desk1(m_server->GetListeningPort());
    ASSERT_EQ("OK", desk1.LogIn("VexaAgent", "Desk1"));
    desk1.Send({"HeartBeatMsg", "December 12, 2026 09:00:00", "Desk1"});
    ASSERT_TRUE(WaitUntil([&] {
        const auto list = Connections();
        return list.size() == 1 && list[0].LastHeartBeat == clock.Now();
    }));
    clock.AdvanceSecs(60);
    vexa::test::RawAgent second(m_server->GetListeningPort());
    EXPECT_EQ("ERR", second.LogIn("VexaAgent", "Desk1")) << "still connected at 60 s";
    clock.AdvanceSecs(1);
    ASSERT_TRUE(WaitUntil([&] {
        for (const AGENT_CONNECTION &line : Connections()) {
            if (line.AgentName == "Desk1")
                return false;
        }
        return true;
    }));
    vexa::test::RawAgent third(m_server->GetListeningPort());
    EXPECT_EQ("OK", third.LogIn("VexaAgent", "Desk1")) << "the name is free again";
}

TEST_F(AgentLinkTest, TheProgramsAgentSideWritesItsRecordsToTheTransactionLog)
{
    CTransactionManager log;
    ASSERT_EQ(0, log.Init());
    CResourceHandler::GetInstance()->SetTransactionManager(&log);
    StartServer();
    WriteAgentIni("Desk1", nullptr);
    CVexaAgentWrapper agent(std::make_shared<CStandardAgentSideHost>());
    ASSERT_EQ(0, agent.Init("EIM.ini"));
    vexa::platform::WorkerThread poller;
    poller.Start("AgentPoller", std::chrono::milliseconds(20), [&agent] { agent.Poll(); });
    m_manager->SubmitJob({"VexaServer", {}, AgentRouteJobType, 0, 0, {}},
                         AGENT_ROUTE_JOB{Desk1ID, "Desk1 hello", "+15550009"});
    // A sent message's row and the removal of its queue entry are one transaction.
    const JOB_HEADER header{"VexaAgent", {}, SMSJobType, 1, UserOrigin, {}};
    ASSERT_EQ(0, agent.SubmitJob(header, SMS_JOB{0, {}, "Table is ready", 0, 0, {"+15550008"}}));
    ASSERT_TRUE(WaitUntil([&] { return Modems().jobs.GetCount() == 1; }));
    const QString requester = std::get<SMS_JOB>(Modems().jobs.GetAt(0)->body).Requester;
    m_manager->SubmitJob({"VexaServer", {}, SendReportJobType, 0, 0, {}},
                         SEND_REPORT_JOB{Desk1ID, requester, 1});
    QStringList rows;
    EXPECT_TRUE(WaitUntil([&] {
        rows.clear();
        Database::Select(Database::MainSource,
                         "SELECT \"AgentID\", \"TransactionType\", \"Message\", \"PhoneNum\", "
                         "\"Success\" FROM \"TransactionRecord\" ORDER BY \"TransactionID\"",
                         {}, [&rows](const QSqlQuery &q) {
                             rows << QStringList{q.value(0).toString(), q.value(1).toString(),
                                                 q.value(2).toString(), q.value(3).toString(),
                                                 q.value(4).toString()}
                                         .join('|');
                             return true;
                         });
        return rows.size() == 2;
    }));
    EXPECT_TRUE(rows.contains("0|1|Desk1 hello|+15550009|1")) << rows.join(' ').toStdString();
    EXPECT_TRUE(rows.contains("0|0|Table is ready|+15550008|1")) << rows.join(' ').toStdString();
    EXPECT_TRUE(QueuedForTheServer().isEmpty());
    poller.Stop();
    agent.CleanUp();
    CResourceHandler::GetInstance()->SetTransactionManager(nullptr);
}

TEST_F(AgentLinkTest, AServerThatCannotStartSaysWhy)
{
    StartServer();
    m_folder.WriteFile("Second.ini", "[VexaServer]\nPortNum="
                                         + QByteArray::number(m_server->GetListeningPort()) + "\n");
    CVexaServer portTaken;
    EXPECT_EQ(CVexaServer::SocketServerFailed, portTaken.Init("Second.ini"));
    EXPECT_EQ(0u, portTaken.GetListeningPort());
    portTaken.CleanUp();

    vexa::platform::RecordingNotifier notices;
    vexa::platform::Notifier::Install(&notices);
    m_folder.WriteFile("General.ini", "[Database]\nVexaMainDatabase="
                                          + m_folder.File("missing/VexaMain.db").toUtf8() + "\n");
    Database::CloseThreadConnections();
    Database::ReloadConfig();
    CVexaServer noDatabase;
    EXPECT_EQ(CVexaServer::DatabaseNotOpened, noDatabase.Init("Second.ini"));
    EXPECT_EQ(1u, notices.Texts().size()) << "the database's error is shown";
    noDatabase.CleanUp();
    vexa::platform::Notifier::Install(nullptr);
}

TEST(RecipientJobNumbers, GroupsAppendContactsGoInAtTheInsertionPointDuplicatesOnce)
{
    const std::map<long, std::vector<QString>> groups{{1, {"+1", "+2"}}, {2, {"+3", ""}}};
    const std::map<long, QString> contacts{
        {10, "+10"}, {11, "+11"}, {12, "+2"}, {13, "+ab"}, {14, "+AB"}};
    auto groupMobiles
        = [&](long id) { return groups.count(id) ? groups.at(id) : std::vector<QString>{}; };
    auto contactMobile = [&](long id) { return contacts.count(id) ? contacts.at(id) : QString(); };
    auto group = [](long id) { return CRecipient(CRecipient::Group, id); };
    auto contact = [](long id) { return CRecipient(CRecipient::Contact, id); };
    struct Case
    {
        const char *name;
        std::vector<CRecipient> recipients;
        QStringList expected;
    };
    const Case cases[] = {
        {"a run of contacts comes out reversed", {contact(10), contact(11)}, {"+11", "+10"}},
        {"after a group contacts go at the end",
         {group(1), contact(10), contact(11)},
         {"+1", "+2", "+11", "+10"}},
        {"a contact also in the group gets one message", {group(1), contact(12)}, {"+1", "+2"}},
        {"contact before the group keeps its first place", {contact(12), group(1)}, {"+2", "+1"}},
        {"two groups, contacts between, a member without a mobile",
         {group(1), contact(10), group(2), contact(11)},
         {"+1", "+2", "+10", "+3", "+11"}},
        {"no mobile, unknown kind and case-only duplicates",
         {contact(99), CRecipient(7, 1), contact(13), contact(14)},
         {"+AB"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, RecipientJobNumbers(c.recipients, groupMobiles, contactMobile));
    }
}

// A PC whose server is away keeps its users' messages: they wait, oldest first, and leave once
// the link is back, each exactly once; those still waiting at shutdown are recorded as failed.
TEST_F(AgentLinkTest, JobsQueuedWhileTheLinkIsDownGoOutOnceAfterTheReconnect)
{
    vexa::platform::RecordingNotifier notices; // the failed first connection is shown there
    vexa::platform::Notifier::Install(&notices);
    const unsigned port = StartAgentWithTheServerAway();
    ASSERT_NE(CVexaAgentWrapper::Connected, m_agent->GetState());

    SMS_JOB body;
    for (const char *text : {"first", "second"}) {
        body.Message = text;
        body.Numbers = {"+15550001"};
        EXPECT_EQ(0, m_agent->SubmitJob({"VexaAgent", {}, SMSJobType, 1, UserOrigin, {}}, body));
    }
    StartServer({}, port);
    ASSERT_TRUE(WaitUntil([&] { return Modems().jobs.GetCount() == 2; }));
    EXPECT_EQ("first", std::get<SMS_JOB>(Modems().jobs.GetAt(0)->body).Message);
    EXPECT_EQ("second", std::get<SMS_JOB>(Modems().jobs.GetAt(1)->body).Message);

    // The server goes away and comes back: what was queued meanwhile goes out once.
    StopServer();
    ASSERT_TRUE(WaitUntil([&] { return m_agent->GetState() != CVexaAgentWrapper::Connected; }));
    body.Message = "third";
    EXPECT_EQ(0, m_agent->SubmitJob({"VexaAgent", {}, SMSJobType, 1, UserOrigin, {}}, body));
    StartServer({}, port);
    ASSERT_TRUE(WaitUntil([&] { return Modems().jobs.GetCount() == 1; }));
    EXPECT_EQ("third", std::get<SMS_JOB>(Modems().jobs.GetAt(0)->body).Message);

    // Still queued at shutdown: no row; it waits in the send queue for the next start.
    StopServer();
    ASSERT_TRUE(WaitUntil([&] { return m_agent->GetState() != CVexaAgentWrapper::Connected; }));
    body.Message = "fourth";
    m_agent->SubmitJob({"VexaAgent", {}, SMSJobType, 1, UserOrigin, {}}, body);
    StopAgent();
    for (const QString &row : m_host->transactions.TakeAll())
        EXPECT_FALSE(row.contains("fourth")) << row.toStdString();
    // The three sent are handed over, their reports not come (the stand-in modems send none).
    EXPECT_EQ((QStringList{"+15550001|first|1", "+15550001|second|1", "+15550001|third|1",
                           "+15550001|fourth|0"}),
              QueuedForTheServer());
    vexa::platform::Notifier::Install(nullptr);
}

TEST_F(AgentLinkTest, TheOutboxIsBoundedAndAnEmptyNumberIsNobody)
{
    vexa::platform::RecordingNotifier notices;
    vexa::platform::Notifier::Install(&notices);
    StartAgentWithTheServerAway();
    // An empty entry of a number job is a failed row at once, never a recipient.
    SMS_JOB body;
    body.Message = "hello";
    const JOB_HEADER header{"VexaAgent", {}, SMSJobType, 1, UserOrigin, {}};
    body.Numbers = {"", "+15550001", " "};
    EXPECT_EQ(0, m_agent->SubmitJob(header, body));
    EXPECT_EQ(2, m_host->transactions.GetCount());
    EXPECT_EQ("0|hello||0|the recipient has no number", *m_host->transactions.GetAt(0));

    body.Numbers.clear();
    for (int i = 1; i < CVexaAgentWrapper::OutboxCapacity; ++i)
        body.Numbers << QString("+1555%1").arg(i);
    EXPECT_EQ(0, m_agent->SubmitJob(header, body)) << "exactly full";
    body.Numbers = {"+15559999"};
    EXPECT_EQ(CExtInterface::JobRefused, m_agent->SubmitJob(header, body)) << "one more";
    std::vector<int> perDevice;
    EXPECT_EQ(CVexaAgentWrapper::OutboxCapacity, m_agent->GetPendingCount(perDevice));
    StopAgent();
    EXPECT_EQ(2, m_host->transactions.GetCount()) << "what waits is kept, not failed";
    EXPECT_EQ(CVexaAgentWrapper::OutboxCapacity, QueuedForTheServer().size());
    vexa::platform::Notifier::Install(nullptr);
}

// A server that lets the agent in and then never answers is as good as none: the link is rebuilt
// once it has been silent for the limit, counted from the login.
TEST_F(AgentLinkTest, ALinkThatLogsInAndNeverAnswersIsRebuilt)
{
    agenttest::ScriptedServer silent({.answerAuthentication = true});
    vexa::platform::FixedClock clock(QDateTime(QDate(2026, 12, 12), QTime(9, 0)));
    vexa::platform::ScopedClock useClock(&clock);
    // 50 ms x 100: a limit of 5 seconds.
    WriteAgentIni("Desk1", nullptr, silent.Port(), "ExpiredMultiplier=100\n");
    StartAgent();
    ASSERT_EQ(CVexaAgentWrapper::Connected, m_agent->GetState());
    ASSERT_TRUE(WaitUntil([&] { return silent.CountFrames("HeartBeatMsg") >= 3; }));
    EXPECT_EQ(1, silent.CountFrames("AuthenMsg")) << "within the limit nothing happens";
    clock.AdvanceSecs(6);
    EXPECT_TRUE(WaitUntil([&] { return silent.CountFrames("AuthenMsg") >= 2; }))
        << "a second login: the link was rebuilt";
    StopAgent();
}

// On an agent PC the SMS its server routes to it meet its own rules, and its texts carry each
// recipient's name, as they would on a PC with modems.
TEST_F(AgentLinkTest, RoutedSMSMeetTheAgentsRulesAndTextsArePersonalised)
{
    CAddressBookManager book;
    ASSERT_EQ(0, book.Init());
    CUser ann;
    ann.ContactInfoStr[0] = "Ann Lee";
    ann.ContactInfoStr[1] = "+15550001";
    ASSERT_EQ(0, book.AddContact(ann));
    CScheduler scheduler; // its template editor holds the tags
    ASSERT_EQ(0, scheduler.Init());
    CAutoResponseManager rules;
    CResourceHandler *handler = CResourceHandler::GetInstance();
    handler->SetAddressBookManager(&book);
    handler->SetScheduler(&scheduler);
    handler->SetAutoResponseManager(&rules);
    handler->SetMode(CResourceHandler::Agent);
    ASSERT_EQ(0, rules.Init());
    CRule anyone;
    anyone.AutoResponseName = "Thanks";
    CAction reply;
    reply.ActionID = 1; // "Auto Reply to Sender"
    reply.ActionParam = {"Thanks {Name}", "0", ""};
    anyone.Actions = {reply};
    ASSERT_EQ(0, rules.AddRule(anyone));

    StartServer();
    WriteAgentIni("Desk1", nullptr);
    m_host.reset();
    m_agent = std::make_unique<CVexaAgentWrapper>(std::make_shared<CStandardAgentSideHost>());
    ASSERT_EQ(0, m_agent->Init("EIM.ini"));
    m_agentPoller.Start("AgentPoller", std::chrono::milliseconds(20), [this] { m_agent->Poll(); });

    // The rule's reply goes, in agent mode, to "VexaAgent": the test's recording stand-in.
    m_manager->SubmitJob({"VexaServer", {}, AgentRouteJobType, 0, 0, {}},
                         AGENT_ROUTE_JOB{Desk1ID, "Desk1 hello", "+15550001"});
    ASSERT_TRUE(WaitUntil([&] { return AgentSide().jobs.GetCount() == 1; }));
    const SMS_JOB replyJob = std::get<SMS_JOB>(AgentSide().jobs.GetAt(0)->body);
    EXPECT_EQ(QStringList{"+15550001"}, replyJob.Numbers);

    // Sent through the real agent side, the text is personalised for its recipient (the server,
    // in this same program, now routes it to the modems).
    handler->SetMode(CResourceHandler::Server);
    m_agent->SubmitJob({"VexaAgent", {}, SMSJobType, 1, UserOrigin, {}},
                       SMS_JOB{0, {}, replyJob.Message, 0, 1, {"+15550001"}});
    ASSERT_TRUE(WaitUntil([&] { return Modems().jobs.GetCount() == 1; }));
    EXPECT_EQ("Thanks Ann Lee", std::get<SMS_JOB>(Modems().jobs.GetAt(0)->body).Message);

    StopAgent();
    rules.Stop();
    scheduler.CleanUp();
    handler->SetAutoResponseManager(nullptr);
    handler->SetScheduler(nullptr);
    handler->SetAddressBookManager(nullptr);
    handler->SetMode(CResourceHandler::Standalone);
    book.CleanUp();
}
