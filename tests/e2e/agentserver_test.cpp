// The agent/server link end to end, as it runs at a customer: the program in server mode as its
// own process with a (simulated) modem, agents connecting through the agent library over
// loopback or as the program in agent mode. A report that reaches the wrong agent, a job queued
// on an agent that goes out twice or never, or a routed SMS lost when the server dies are what
// these tests catch; each part is tested alone elsewhere, but only here do they meet as they do
// in use.
#include "agentapi/vexaagent.h"
#include "agentapi/vexaagentapi.h"
#include "agents/agentmanager.h"
#include "childprogram.h"
#include "core/resourcehandler.h"
#include "eim/sendqueue.h"
#include "eim/vexaagentwrapper.h"
#include "modemsim/modemsimulator.h"
#include "platform/database.h"
#include "platform/notifier.h"
#include "platform/workerthread.h"
#include "support/sqlitefile.h"
#include "support/tempdatafolder.h"
#include "support/waituntil.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <mutex>

using vexa::platform::Database;
using vexa::test::WaitUntil;

namespace {

constexpr std::chrono::seconds ProgramDeadline{30};
// A job of thousands of SMS takes as long as the machine makes it take: its waits fail only when
// nothing has moved for a minute (the program's own pauses, a reconnect or a restart, last
// seconds), and end together within the suite's limit for one test.
constexpr std::chrono::seconds JobStall{60};
constexpr std::chrono::seconds JobCap{240};

// Records what an agent side hands on.
class Host : public IAgentSideHost
{
public:
    void AddTransaction(int type, const QString &message, const QString &phone,
                        bool success) override
    {
        std::lock_guard lock(m_lock);
        m_rows << QStringLiteral("%1|%2|%3|%4").arg(type).arg(message, phone).arg(success);
    }
    // Settles the queued messages with their rows, as the program's log does.
    void AddSettlingTransactions(std::vector<SETTLING_ROW> rows) override
    {
        for (const SETTLING_ROW &row : rows) {
            if (row.settle) {
                EXPECT_TRUE(CSendQueue::Write(row.settle));
            }
            AddTransaction(0, row.message, row.phoneNum, row.success);
            if (!row.reason.isEmpty()) {
                std::lock_guard lock(m_lock);
                m_rows.last() += '|' + row.reason;
            }
        }
    }
    void PostReceivedSms(const SMS_RCV_ITEM &) override {}
    void Personalise(QString &, const QString &) override {}
    QStringList Rows() const
    {
        std::lock_guard lock(m_lock);
        return m_rows;
    }

private:
    mutable std::mutex m_lock;
    QStringList m_rows;
};

// A frame an agent received through the library: its code and two texts.
struct Received
{
    unsigned code = 0;
    QString first;
    QString second;
};

// The outgoing rows of a program's database by number, each "success|reason".
std::map<QString, QStringList> RowsByNumber(const QString &database)
{
    std::map<QString, QStringList> rows;
    for (const QString &row : vexa::test::SqliteRows(
             database, "SELECT \"PhoneNum\", \"Success\", \"Reason\" FROM "
                       "\"TransactionRecord\" WHERE \"TransactionType\" = 0"))
        rows[row.section('|', 0, 0)] << row.section('|', 1);
    return rows;
}

// An agent PC holding a job of 3,000 numbers, taken while its server was away: the program in
// agent mode on a data folder of its own, which becomes the test's current one.
class AgentPC
{
public:
    static constexpr int Numbers = 3000;
    static QString Number(int i) { return QStringLiteral("+4670%1").arg(i, 7, 10, QChar('0')); }

    AgentPC()
    {
        m_folder.WriteFile("General.ini", "[Debug]\nDebugOn=1\n");
        m_folder.WriteFile("EIM.ini", "[ExtInterface]\nNumOfEI=1\n[EINames]\nEI1=VexaAgent\n");
        EXPECT_TRUE(CSendQueue::EnsureTable());
        std::vector<SMS_ITEM> job;
        for (int i = 0; i < Numbers; ++i) {
            SMS_ITEM entry;
            entry.Message = QStringLiteral("Your table is ready");
            entry.Numbers = QStringList{Number(i)};
            entry.IgnoreDNC = 1;
            entry.Origin = UserOrigin;
            job.push_back(entry);
        }
        EXPECT_TRUE(CSendQueue::Add(QStringLiteral("VexaAgent"), job));
        Database::CloseThreadConnections();
    }

    QString Folder() const { return m_folder.Path(); }
    vexa::test::ChildProgram &Program() { return m_program; }
    QByteArray DebugLog() const { return m_folder.DebugLog(); }
    std::map<QString, QStringList> Rows() const
    {
        return RowsByNumber(m_folder.File("VexaMain.db"));
    }
    int RowCount() const
    {
        int count = 0;
        for (const auto &[number, rows] : Rows())
            count += int(rows.size());
        return count;
    }
    int Queued() const
    {
        return vexa::test::SqliteNumbers(m_folder.File("VexaMain.db"),
                                         "SELECT COUNT(*) FROM \"SendQueue\"")
            .value(0, -1);
    }

private:
    vexa::test::TempDataFolder m_folder;
    vexa::test::ChildProgram m_program{m_folder.Path(), QStringList{QStringLiteral("--mode"),
                                                                    QStringLiteral("agent")}};
};

class AgentServerTest : public ::testing::Test
{
protected:
    AgentServerTest()
    {
        QString error;
        EXPECT_TRUE(m_modem.Start(&error)) << error.toStdString();
        m_folder.WriteFile("General.ini", "[Debug]\nDebugOn=1\n");
        WriteEIMIni(0);
        // The server's agent list, in its own database.
        CAgentManager agents;
        EXPECT_EQ(0, agents.LoadAgents());
        for (const char *name : {"Desk1", "Desk2"}) {
            CAgent agent(QString::fromLatin1(name), QString());
            EXPECT_EQ(0, agents.AddAgent(agent));
        }
        m_desk2ID = agents.GetAgentID("Desk2");
        Database::CloseThreadConnections();
    }
    ~AgentServerTest() override
    {
        StopServer();
        Database::CloseThreadConnections();
        CResourceHandler::Release();
    }

    void WriteEIMIni(unsigned port)
    {
        m_folder.WriteFile("EIM.ini", "[General]\nSupportPDU=1\n[GSMTerminal]\nCheckSignal=0\n"
                                      "[VexaServer]\nPortNum="
                                          + QByteArray::number(port)
                                          + "\n[ExtInterface]\nNumOfEI=2\n[EINames]\n"
                                            "EI1=GSMTerminalManager\nEI2=VexaServer\n"
                                            "[SerialPorts]\nCOM1="
                                          + m_modem.DevicePath().toUtf8() + "\n");
    }

    // Starts the program in server mode and waits until it listens; the first start takes the
    // port the kernel gives, later ones the same port again.
    void StartServer()
    {
        const int before = ListeningLines();
        m_server = std::make_unique<vexa::test::ChildProgram>(
            m_folder.Path(), QStringList{QStringLiteral("--mode"), QStringLiteral("server")});
        ASSERT_TRUE(m_server->Start());
        ASSERT_TRUE(WaitUntil([&] { return ListeningLines() > before; }, ProgramDeadline))
            << m_folder.DebugLog().toStdString();
        const QRegularExpression line(QStringLiteral("Vexa Server listening on port (\\d+)"));
        QRegularExpressionMatch last;
        for (auto it = line.globalMatch(QString::fromUtf8(m_folder.DebugLog())); it.hasNext();)
            last = it.next();
        const unsigned port = last.captured(1).toUInt();
        if (m_port == 0) {
            m_port = port;
            WriteEIMIni(m_port);
        }
        ASSERT_EQ(m_port, port);
    }
    // Ends the server as a service manager would (its shutdown runs), or kills it outright.
    void StopServer(bool kill = false)
    {
        if (!m_server)
            return;
        EXPECT_TRUE(kill ? m_server->Kill(ProgramDeadline) : m_server->Terminate(ProgramDeadline));
        m_server.reset();
    }
    int ListeningLines() const
    {
        return int(m_folder.DebugLog().count("Vexa Server listening on port"));
    }

    void WriteAgentIni(const QString &folder, const QString &name) const
    {
        QFile file(folder + QStringLiteral("/Agent.ini"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("[General]\nServerIP1=127.0.0.1\nPortNum=" + QByteArray::number(m_port)
                   + "\nAgentName=" + name.toUtf8()
                   + "\nHeartBeatPeriod=200\nExpiredMultiplier=100\n");
    }

    // The program's agent side as Desk1 on the test's data folder, polled as the interface
    // manager's receiver polls it.
    struct AgentSide
    {
        std::shared_ptr<Host> host = std::make_shared<Host>();
        CVexaAgentWrapper agent{host};
        vexa::platform::WorkerThread poller;
    };
    void ConnectAgentSide(AgentSide &side) const
    {
        WriteAgentIni(m_folder.Path(), "Desk1");
        ASSERT_EQ(0, side.agent.Init(QStringLiteral("EIM.ini")));
        side.poller.Start(QStringLiteral("AgentPoller"), std::chrono::milliseconds(20),
                          [&side] { side.agent.Poll(); });
        ASSERT_EQ(CVexaAgentWrapper::Connected, side.agent.GetState());
    }

    int ServerJobRows() const
    {
        int rows = -1;
        Database::Select(Database::MainSource, QStringLiteral("SELECT COUNT(*) FROM \"ServerJob\""),
                         {}, [&rows](const QSqlQuery &row) {
                             rows = row.value(0).toInt();
                             return false;
                         });
        return rows;
    }

    // The texts the modem sent, in order.
    QStringList SentTexts() const
    {
        QStringList texts;
        for (const auto &sms : m_modem.SentMessages())
            texts << sms.number + QLatin1Char(':') + sms.text;
        return texts;
    }

    int OnTheAir() const { return int(m_modem.SentMessages().size()); }
    // Waits while the job goes on the air until that many have gone.
    bool WaitForOnTheAir(int sent)
    {
        return m_job.WaitUntil([&] { return OnTheAir() >= sent; }, [&] { return OnTheAir(); });
    }
    // Waits until the agent has a row for every number and an empty queue, then stops it.
    void SettleAndStop(AgentPC &agent)
    {
        // Each SMS that goes on the air, gets its row or leaves the queue moves the sum.
        const bool settled = m_job.WaitUntil(
            [&] { return agent.RowCount() >= AgentPC::Numbers && agent.Queued() == 0; },
            [&] { return OnTheAir() + agent.RowCount() - agent.Queued(); });
        EXPECT_TRUE(agent.Program().Terminate(ProgramDeadline));
        ASSERT_TRUE(settled) << m_job.Why() << ": " << agent.RowCount() << " rows, "
                             << agent.Queued() << " queued, " << OnTheAir() << " on the air";
    }
    // How often the modem sent to each number.
    std::map<QString, int> Sends() const
    {
        std::map<QString, int> sends;
        for (const auto &sms : m_modem.SentMessages())
            ++sends[sms.number];
        return sends;
    }
    // Takes frames from the library's agent until one matches; every frame taken is kept.
    static bool ReceiveUntil(const std::function<Received()> &receive,
                             const std::function<bool(const Received &)> &match,
                             std::vector<Received> &taken)
    {
        return WaitUntil(
            [&] {
                for (Received r = receive(); r.code != 0; r = receive()) {
                    taken.push_back(r);
                    if (match(r))
                        return true;
                }
                return false;
            },
            ProgramDeadline);
    }

    vexa::test::TempDataFolder m_folder; // the server's data folder
    vexa::modemsim::ModemSimulator m_modem;
    std::unique_ptr<vexa::test::ChildProgram> m_server;
    unsigned m_port = 0;
    long m_desk2ID = 0;
    vexa::test::ProgressDeadline m_job{JobStall, JobCap};
};

Received FromLibrary()
{
    char16_t first[VEXAAGENT_TEXT_SIZE];
    char16_t second[VEXAAGENT_NUMBER_SIZE];
    Received r;
    r.code = unsigned(VexaAgent_ReceiveMsg(first, second));
    r.first = QString::fromUtf16(first);
    r.second = QString::fromUtf16(second);
    return r;
}

std::function<Received()> From(CVexaAgent &agent)
{
    return [&agent] {
        Received r;
        r.code = agent.RcvMsg(r.first, r.second);
        return r;
    };
}

bool IsReportFor(const Received &r, const QString &id)
{
    return r.code == VEXAAGENT_SEND_REPORT && r.first == id;
}

} // namespace

// Two agents on one server: each text leaves through the modem, and each send report reaches the
// agent that asked, never the other. An SMS naming an agent reaches that agent.
TEST_F(AgentServerTest, AgentsSendThroughTheServersModemAndEachGetsOnlyItsOwnReports)
{
    StartServer();
    // Desk1 through the plain C functions, from Agent.ini in the working directory.
    const QString desk1Folder = m_folder.File("desk1");
    ASSERT_TRUE(QDir().mkpath(desk1Folder));
    WriteAgentIni(desk1Folder, "Desk1");
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(desk1Folder));
    ASSERT_EQ(0, VexaAgent_Init());
    QDir::setCurrent(previous);
    // Desk2 through the library's class.
    const QString desk2Folder = m_folder.File("desk2");
    ASSERT_TRUE(QDir().mkpath(desk2Folder));
    WriteAgentIni(desk2Folder, "Desk2");
    CVexaAgent desk2;
    desk2.SetSettingsFolder(desk2Folder);
    ASSERT_EQ(0u, desk2.Init());

    char16_t id1[VEXAAGENT_MSGID_SIZE];
    ASSERT_EQ(0, VexaAgent_SendMsg(u"Table for two at eight", u"+6591110001", id1, 0, 0));
    QString id2;
    ASSERT_EQ(0u, desk2.SendTextMsg("Your order is ready", "+6591110002", id2, 0, 0));

    std::vector<Received> desk1Frames;
    std::vector<Received> desk2Frames;
    const QString desk1Id = QString::fromUtf16(id1);
    ASSERT_TRUE(ReceiveUntil(
        FromLibrary, [&](const Received &r) { return IsReportFor(r, desk1Id); }, desk1Frames))
        << SentTexts().join(' ').toStdString();
    ASSERT_TRUE(ReceiveUntil(
        From(desk2), [&](const Received &r) { return IsReportFor(r, id2); }, desk2Frames));
    EXPECT_EQ("OK", desk1Frames.back().second);
    EXPECT_EQ("OK", desk2Frames.back().second);
    EXPECT_TRUE(SentTexts().contains("+6591110001:Table for two at eight"));
    EXPECT_TRUE(SentTexts().contains("+6591110002:Your order is ready"));

    // An SMS naming Desk1 reaches Desk1; by then any stray report would have arrived too.
    ASSERT_TRUE(m_modem.InjectSms({"+6598887777", "desk1 a table for four please"}));
    ASSERT_TRUE(ReceiveUntil(
        FromLibrary,
        [](const Received &r) {
            return r.code == VEXAAGENT_INCOMING_MSG && r.first == "desk1 a table for four please";
        },
        desk1Frames));
    EXPECT_EQ("+6598887777", desk1Frames.back().second);
    for (const Received &r : desk1Frames)
        EXPECT_FALSE(IsReportFor(r, id2)) << "Desk2's report reached Desk1";
    for (Received r = From(desk2)(); r.code != 0; r = From(desk2)())
        desk2Frames.push_back(r);
    for (const Received &r : desk2Frames) {
        EXPECT_FALSE(IsReportFor(r, desk1Id)) << "Desk1's report reached Desk2";
        EXPECT_NE(VEXAAGENT_INCOMING_MSG, int(r.code)) << "Desk1's SMS reached Desk2";
    }
    VexaAgent_CleanUp();
    desk2.CleanUp();
}

// A one-shot program on the agent library, run twice, sends the same text to the same number:
// two SMS are meant. Its message IDs come from a clock that two runs can read alike (the clock
// set back between them, or a cycle of the clock apart): the server must take both requests,
// not drop the second as a repeat of the first.
TEST_F(AgentServerTest, TwoOneShotProgramsWhoseClockReadsAlikeSendTheSameTextTwice)
{
    StartServer();
    const QString desk1Folder = m_folder.File("desk1");
    ASSERT_TRUE(QDir().mkpath(desk1Folder));
    WriteAgentIni(desk1Folder, "Desk1");
    QStringList reports;
    for (int run = 0; run < 2; ++run) {
        QProcess program;
        program.start(QStringLiteral(ONESHOT_AGENT),
                      {desk1Folder, QStringLiteral("1781234567890120"),
                       QStringLiteral("+6591110007"), QStringLiteral("Your order is ready")});
        ASSERT_TRUE(program.waitForFinished(60000));
        const QString output = QString::fromLocal8Bit(program.readAllStandardOutput()).trimmed();
        EXPECT_EQ(program.exitCode(), 0) << output.toStdString();
        reports << output;
    }
    EXPECT_EQ(reports[0].toStdString(), reports[1].toStdString())
        << "the two runs made the same ID, and both got \"OK\"";
    EXPECT_TRUE(reports[0].endsWith(" OK")) << reports[0].toStdString();
    EXPECT_EQ(SentTexts().join('\n').toStdString(),
              "+6591110007:Your order is ready\n+6591110007:Your order is ready");
}

// An agent PC keeps what its users send while the server is away; once the server is back the
// queued texts leave through its modem, each once, and their reports are recorded.
TEST_F(AgentServerTest, TheServerRestartsAndTheAgentsQueuedJobsGoOutOnce)
{
    vexa::platform::RecordingNotifier notices;
    vexa::platform::Notifier::Install(&notices);
    StartServer();
    AgentSide side;
    ASSERT_NO_FATAL_FAILURE(ConnectAgentSide(side));
    const std::shared_ptr<Host> &host = side.host;
    CVexaAgentWrapper &agent = side.agent;

    StopServer();
    ASSERT_TRUE(WaitUntil([&] { return agent.GetState() != CVexaAgentWrapper::Connected; }));
    const JOB_HEADER header{"VexaAgent", {}, SMSJobType, 1, UserOrigin, {}};
    ASSERT_EQ(0, agent.SubmitJob(header, SMS_JOB{0, {}, "queued one", 0, 0, {"+6591110001"}}));
    ASSERT_EQ(0, agent.SubmitJob(header, SMS_JOB{0, {}, "queued two", 0, 0, {"+6591110002"}}));
    EXPECT_TRUE(SentTexts().isEmpty());

    StartServer();
    ASSERT_TRUE(WaitUntil([&] { return host->Rows().size() == 2; }, ProgramDeadline))
        << SentTexts().join(' ').toStdString();
    EXPECT_EQ((QStringList{"0|queued one|+6591110001|1", "0|queued two|+6591110002|1"}),
              host->Rows());
    EXPECT_EQ((QStringList{"+6591110001:queued one", "+6591110002:queued two"}), SentTexts())
        << "each once, in order";
    side.poller.Stop();
    agent.CleanUp();
    EXPECT_EQ(2, host->Rows().size()) << "nothing left to fail at shutdown";
    vexa::platform::Notifier::Install(nullptr);
}

// A server killed outright (a power cut, an OOM kill) while it holds SMS routed to an agent that
// is away: after its restart the agent gets them.
TEST_F(AgentServerTest, AServerKilledWhileHoldingRoutedSMSDeliversThemAfterItsRestart)
{
    StartServer();
    ASSERT_TRUE(m_modem.InjectSms({"+6598887777", "Desk2 call me back"}));
    ASSERT_TRUE(m_modem.InjectSms({"+6598886666", "Desk2 and me"}));
    ASSERT_TRUE(WaitUntil([&] { return ServerJobRows() == 2; }, ProgramDeadline))
        << m_folder.DebugLog().toStdString();
    StopServer(true);

    StartServer();
    WriteAgentIni(m_folder.Path(), "Desk2");
    CVexaAgent desk2;
    desk2.SetSettingsFolder(m_folder.Path());
    ASSERT_EQ(0u, desk2.Init());
    std::vector<Received> frames;
    const auto incoming = [&] {
        QStringList texts;
        for (const Received &r : frames)
            if (r.code == VEXAAGENT_INCOMING_MSG)
                texts << r.first + "|" + r.second;
        return texts;
    };
    ASSERT_TRUE(ReceiveUntil(
        From(desk2), [&](const Received &) { return incoming().size() == 2; }, frames));
    EXPECT_EQ((QStringList{"Desk2 call me back|+6598887777", "Desk2 and me|+6598886666"}),
              incoming());
    EXPECT_TRUE(WaitUntil([&] { return ServerJobRows() == 0; })) << "delivered rows are gone";
    desk2.CleanUp();
    EXPECT_NE(0, m_desk2ID);
}

// An agent PC accepts a job while its server is away and is itself stopped and started again
// before the server is back: the job waits in the agent's send queue, unrecorded, and goes out
// through the server's modem once, when the agent connects after the restarts.
TEST_F(AgentServerTest, AJobAcceptedWhileTheServerIsAwaySurvivesARestartAndGoesOutOnce)
{
    vexa::platform::RecordingNotifier notices; // the failed connections are shown there
    vexa::platform::Notifier::Install(&notices);
    StartServer();
    StopServer();
    // The agent PC's own data folder, this process's from here on.
    vexa::test::TempDataFolder agentFolder;
    WriteAgentIni(agentFolder.Path(), "Desk1");
    auto host = std::make_shared<Host>();
    const JOB_HEADER header{"VexaAgent", {}, SMSJobType, 1, UserOrigin, {}};
    {
        CVexaAgentWrapper agent(host);
        ASSERT_EQ(0, agent.Init(QStringLiteral("EIM.ini")));
        ASSERT_NE(CVexaAgentWrapper::Connected, agent.GetState());
        ASSERT_EQ(
            0, agent.SubmitJob(header, SMS_JOB{0, {}, "kept over a stop", 0, 0, {"+6591110001"}}));
        agent.CleanUp();
    }
    EXPECT_TRUE(host->Rows().isEmpty()) << "a stop fails nothing: the job waits";

    CVexaAgentWrapper agent(host);
    ASSERT_EQ(0, agent.Init(QStringLiteral("EIM.ini")));
    vexa::platform::WorkerThread poller;
    poller.Start(QStringLiteral("AgentPoller"), std::chrono::milliseconds(20),
                 [&agent] { agent.Poll(); });
    StartServer();
    ASSERT_TRUE(WaitUntil([&] { return host->Rows().size() == 1; }, ProgramDeadline))
        << SentTexts().join(' ').toStdString();
    EXPECT_EQ(QStringList{"0|kept over a stop|+6591110001|1"}, host->Rows());
    EXPECT_EQ(QStringList{"+6591110001:kept over a stop"}, SentTexts());
    int queued = -1;
    EXPECT_TRUE(CSendQueue::Count(QStringLiteral("VexaAgent"), queued));
    EXPECT_EQ(0, queued) << "the entry left the queue with its row";
    poller.Stop();
    agent.CleanUp();
    vexa::platform::Notifier::Install(nullptr);
}

// The agent is stopped during the hand-over, started again, killed outright, and started again.
// Every number goes on the air once and has one row on the agent, sent: what the agent handed
// over is read by the server even from a link that ended, and whatever the agent had handed over
// without its report (or marked and not yet written when it was killed) is offered again with its
// ID at the next start and taken by the server once, so nothing is left "unconfirmed".
TEST_F(AgentServerTest, AnAgentStoppedAndKilledDuringAHandOverSendsEachNumberOnce)
{
    StartServer();
    AgentPC agent;
    WriteAgentIni(agent.Folder(), "Desk1");
    // Stopped once 300 are on the air, killed once 1,500 are: each time in mid-hand-over.
    for (const auto &[sent, kill] : {std::pair{300, false}, std::pair{1500, true}}) {
        ASSERT_TRUE(agent.Program().Start());
        ASSERT_TRUE(WaitForOnTheAir(sent)) << m_job.Why() << ": " << OnTheAir() << " on the air; "
                                           << agent.DebugLog().right(2000).toStdString();
        ASSERT_TRUE(kill ? agent.Program().Kill(ProgramDeadline)
                         : agent.Program().Terminate(ProgramDeadline));
        ASSERT_LT(OnTheAir(), AgentPC::Numbers) << "the hand-over was over before the agent went";
    }
    ASSERT_TRUE(agent.Program().Start());
    SettleAndStop(agent);

    std::map<QString, int> sends = Sends();
    std::map<QString, QStringList> rows = agent.Rows();
    for (int i = 0; i < AgentPC::Numbers; ++i) {
        const QString n = AgentPC::Number(i);
        EXPECT_EQ(1, sends[n]) << n.toStdString() << " on the air " << sends[n] << " times";
        EXPECT_EQ(QStringList{"1|"}, rows[n])
            << n.toStdString() << ": " << rows[n].join(", ").toStdString();
    }
}

// The server is killed outright three times while the agent hands it the job. What the agent
// handed over and the server had not stored is offered again on the next link and taken then;
// what the server had stored is not taken twice. Each number goes on the air at most once, and
// only those the server's own modem had taken at a kill (recorded "unconfirmed" on the server and
// so reported to the agent) may be missing. The agent has one row for each number, with the
// server's result.
TEST_F(AgentServerTest,
       AServerKilledDuringAHandOverSendsEachNumberAtMostOnceAndLosesNoneItDidNotTake)
{
    StartServer();
    AgentPC agent;
    WriteAgentIni(agent.Folder(), "Desk1");
    ASSERT_TRUE(agent.Program().Start());
    for (const int sent : {500, 1200, 2000}) {
        ASSERT_TRUE(WaitForOnTheAir(sent)) << m_job.Why() << ": " << OnTheAir() << " on the air; "
                                           << m_folder.DebugLog().right(2000).toStdString();
        StopServer(true);
        ASSERT_LT(OnTheAir(), AgentPC::Numbers)
            << "the hand-over was over before the server was killed";
        StartServer();
    }
    SettleAndStop(agent);

    std::map<QString, int> sends = Sends();
    std::map<QString, QStringList> agentRows = agent.Rows();
    std::map<QString, QStringList> serverRows = RowsByNumber(m_folder.File("VexaMain.db"));
    int unconfirmedOnTheServer = 0;
    for (int i = 0; i < AgentPC::Numbers; ++i) {
        const QString n = AgentPC::Number(i);
        const std::string shown = n.toStdString() + ": server "
                                  + serverRows[n].join(", ").toStdString() + ", agent "
                                  + agentRows[n].join(", ").toStdString();
        EXPECT_LE(sends[n], 1) << shown;
        ASSERT_EQ(1, serverRows[n].size()) << shown;
        const bool sent = serverRows[n].front() == "1|";
        if (sent) {
            EXPECT_EQ(1, sends[n]) << shown;
        } else {
            EXPECT_EQ("0|unconfirmed", serverRows[n].front()) << shown;
            ++unconfirmedOnTheServer;
        }
        EXPECT_EQ(QStringList{sent ? "1|" : "0|unconfirmed"}, agentRows[n]) << shown;
    }
    RecordProperty("UnconfirmedOnTheServer", unconfirmedOnTheServer);
}

// The server is killed while its modem holds an agent's SMS unanswered: it may be on the air.
// After the restart the server records it "unconfirmed", and the agent's row says so too, not
// that the server reported it not sent; it is not sent again.
TEST_F(AgentServerTest, AnSmsTheServersModemHeldAtAKillIsUnconfirmedOnTheAgentToo)
{
    StartServer();
    AgentSide side;
    ASSERT_NO_FATAL_FAILURE(ConnectAgentSide(side));
    const std::shared_ptr<Host> &host = side.host;
    CVexaAgentWrapper &agent = side.agent;

    m_modem.SetDeafTo({"AT+CMGS"});
    const JOB_HEADER header{"VexaAgent", {}, SMSJobType, 1, UserOrigin, {}};
    ASSERT_EQ(0, agent.SubmitJob(header, SMS_JOB{0, {}, "Table ready", 0, 0, {"+6591110011"}}));
    const auto sending = [&] {
        const QList<QByteArray> lines = m_modem.CommandLines();
        return std::any_of(lines.begin(), lines.end(),
                           [](const QByteArray &line) { return line.startsWith("AT+CMGS"); });
    };
    ASSERT_TRUE(WaitUntil(sending, ProgramDeadline))
        << m_folder.DebugLog().right(2000).toStdString();
    StopServer(true);
    m_modem.SetDeafTo({});

    StartServer();
    ASSERT_TRUE(WaitUntil([&] { return host->Rows().size() == 1; }, ProgramDeadline))
        << m_folder.DebugLog().right(2000).toStdString();
    EXPECT_EQ(host->Rows().join('\n').toStdString(), "0|Table ready|+6591110011|0|unconfirmed");
    EXPECT_EQ(RowsByNumber(m_folder.File("VexaMain.db"))["+6591110011"],
              QStringList{"0|unconfirmed"});
    side.poller.Stop();
    agent.CleanUp();
    EXPECT_EQ(1, host->Rows().size());
}

// A server killed outright during a burst of SMS for an agent that is away: the modem lets go of
// each SMS only once it is recorded and held for the agent, so after the restart the agent gets
// every one of them, once.
TEST_F(AgentServerTest, AServerKilledDuringABurstOfRoutedSMSDeliversEachToItsAgent)
{
    constexpr int Burst = 30;
    const auto text = [](int i) { return QStringLiteral("Desk2 order %1").arg(i); };
    const auto incomingRows = [this] {
        return vexa::test::SqliteNumbers(m_folder.File("VexaMain.db"),
                                         "SELECT COUNT(*) FROM \"TransactionRecord\" WHERE "
                                         "\"TransactionType\" = 1")
            .value(0, 0);
    };
    StartServer();
    for (int i = 1; i <= Burst; ++i)
        ASSERT_TRUE(m_modem.InjectSms({QStringLiteral("+4520%1").arg(i, 6, 10, QChar('0')),
                                       text(i),
                                       vexa::modemsim::Coding::Gsm7,
                                       {},
                                       false}));
    ASSERT_TRUE(WaitUntil([&] { return incomingRows() >= 8; }, ProgramDeadline))
        << m_folder.DebugLog().right(2000).toStdString();
    StopServer(true);
    ASSERT_LT(incomingRows(), Burst) << "the kill came after the burst";

    StartServer();
    WriteAgentIni(m_folder.Path(), "Desk2");
    CVexaAgent desk2;
    desk2.SetSettingsFolder(m_folder.Path());
    ASSERT_EQ(0u, desk2.Init());
    std::map<QString, int> delivered;
    const auto count = [&](const Received &r) {
        if (r.code == VEXAAGENT_INCOMING_MSG)
            ++delivered[r.first];
        return int(delivered.size()) == Burst;
    };
    std::vector<Received> frames;
    EXPECT_TRUE(ReceiveUntil(From(desk2), count, frames)) << delivered.size() << " delivered";
    // Every row gone means every delivery is made: a second copy would be among the frames.
    EXPECT_TRUE(WaitUntil([&] { return ServerJobRows() == 0; }));
    for (Received r = From(desk2)(); r.code != 0; r = From(desk2)())
        count(r);
    desk2.CleanUp();
    for (int i = 1; i <= Burst; ++i)
        EXPECT_EQ(1, delivered[text(i)]) << text(i).toStdString();
    EXPECT_EQ(Burst, incomingRows()) << "each recorded once";
}
