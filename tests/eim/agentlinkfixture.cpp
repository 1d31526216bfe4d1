/*
 * Test fixture for the agent link. It runs a server-side interface manager with a listening
 * server, and a client agent wrapper that a poller drives. Both are set up through ini files
 * written into the fixture folder. RawAgent speaks the wire protocol over a bare socket, and
 * RecordingAgentHost stores transactions as pipe-joined strings that tests can compare. Call
 * StartServer before WriteAgentIni when no port is given, because the ini reads the live listening
 * port. Then call StartAgent. Teardown stops the agent before the server.
 */
#include "agentlinkfixture.h"

#include "eim/sendqueue.h"
#include "platform/schema.h"
#include "support/waituntil.h"

#include <QDir>

namespace vexa::test {

void RecordingAgentHost::AddTransaction(int type, const QString &message, const QString &phone,
                                        bool success)
{
    transactions.Add(QStringLiteral("%1|%2|%3|%4").arg(type).arg(message, phone).arg(success));
}

void RecordingAgentHost::AddSettlingTransactions(std::vector<SETTLING_ROW> rows)
{
    for (const SETTLING_ROW &row : rows) {
        // Rows carrying a settle entry are written to the send queue before they are recorded, so
        // the queue and the transaction list agree.
        if (row.settle) {
            EXPECT_TRUE(CSendQueue::Write(row.settle));
        }
        QString shown
            = QStringLiteral("0|%1|%2|%3").arg(row.message, row.phoneNum).arg(row.success);
        // The reason is appended only when it is present, so rows without one keep the same
        // four-field shape as AddTransaction.
        if (!row.reason.isEmpty())
            shown += '|' + row.reason;
        transactions.Add(shown);
    }
}

RawAgent::RawAgent(unsigned port) : m_connection(std::make_unique<CWinSockDirectClient>(port))
{
    EXPECT_EQ(0u, m_connection->Init(QStringLiteral("raw"), 0, 0));
    EXPECT_EQ(0u, m_connection->ConnectToServer(QStringLiteral("127.0.0.1")));
}

RawAgent::~RawAgent()
{
    m_connection->CleanUp();
}

void RawAgent::Send(const QStringList &fields)
{
    // Fields are separated by 0x10 and the frame ends with 0x1A, which is the same framing
    // NextFrame splits on.
    const QByteArray wire = CIPCMsgHandler::ToWire(fields.join(QChar(0x10)) + QChar(0x1A));
    EXPECT_EQ(0u, m_connection->SendToSocket(wire.constData(), int(wire.size())));
}

QString RawAgent::NextFrame(std::chrono::milliseconds wait)
{
    QString frame;
    // Polls the socket buffer until a delimited frame arrives or the wait runs out. On timeout the
    // result is empty.
    WaitUntil(
        [&] {
            m_connection->GetBufferTillDelimeter(frame, QString(QChar(0x1A)));
            return !frame.isEmpty();
        },
        vexa::test::AnswerWithin(wait));
    // Separators become '|' so tests can compare frames as plain strings.
    return frame.replace(QChar(0x10), QLatin1Char('|'));
}

QString RawAgent::LogIn(const QString &code, const QString &name, std::chrono::milliseconds wait)
{
    Send({QStringLiteral("AuthenMsg"), code, name});
    const QString frame = NextFrame(wait);
    const QString key = QStringLiteral("AuthenResult|");
    // A reply "AuthenResult|0" yields "0". Any other frame, or a timeout, yields an empty string.
    return frame.startsWith(key) ? frame.mid(key.size()) : QString();
}

bool RawAgent::Closed() const
{
    // Every state other than connected counts as closed, including states that are still in
    // progress.
    return m_connection->GetState() != CWinSock::StateConnected;
}

AgentLinkTest::AgentLinkTest()
{
    CResourceHandler::GetInstance()->GetDebugTool().SetOn(1);
    // The agent list is registered with the resource handler so that code looking agents up
    // through it sees these desks.
    EXPECT_EQ(0, m_agentList.LoadAgents());
    CResourceHandler::GetInstance()->SetAgentManager(&m_agentList);
    ListDesk1();
    CAgent desk2(QStringLiteral("Desk2"), QString());
    EXPECT_EQ(0, m_agentList.AddAgent(desk2));
    // AddAgent fills in AgentID on the passed object, which is where the stored ID comes from.
    Desk2ID = desk2.AgentID;
}

void AgentLinkTest::ListDesk1()
{
    // Skips adding when Desk1 already exists, so Desk1ID keeps its earlier value. Calling this
    // again after RemoveAgent re-creates the desk.
    if (m_agentList.IsAgentName(QStringLiteral("Desk1")))
        return;
    CAgent desk1(QStringLiteral("Desk1"), QString());
    EXPECT_EQ(0, m_agentList.AddAgent(desk1));
    Desk1ID = desk1.AgentID;
}

void AgentLinkTest::RemoveAgent(long agentID)
{
    EXPECT_EQ(0, m_agentList.DeleteAgent(int(agentID)));
}

AgentLinkTest::~AgentLinkTest()
{
    StopAgent();
    StopServer();
    CResourceHandler::GetInstance()->SetAgentManager(nullptr);
    CResourceHandler::Release();
}

void AgentLinkTest::StartServer(const QByteArray &serverLines, unsigned port)
{
    // The server ini names four interfaces. serverLines are inserted into the VexaServer section
    // right after PortNum.
    m_folder.WriteFile("EIM.ini", "[VexaServer]\nPortNum=" + QByteArray::number(port) + "\n"
                                      + serverLines
                                      + "\n[ExtInterface]\nNumOfEI=4\n[EINames]\n"
                                        "EI1=VexaServer\nEI2=GSMTerminalManager\nEI3=HTTPSMS\n"
                                        "EI4=VexaAgent\n");
    // Recording stand-ins for every interface a relayed send request can be addressed to.
    CInterfaceRegistry kinds = m_kinds.Registry({"GSMTerminalManager", "HTTPSMS", "VexaAgent"});
    // The factory keeps a raw pointer to the server it builds, so tests can read its port and
    // connections while m_manager owns it.
    kinds.Register(QStringLiteral("VexaServer"), [this] {
        auto server = std::make_unique<CVexaServer>();
        m_server = server.get();
        return server;
    });
    m_manager = std::make_unique<CEIManager>(std::move(kinds));
    CResourceHandler::GetInstance()->SetEIManager(m_manager.get());
    ASSERT_EQ(0, m_manager->Init());
    ASSERT_NE(0u, m_server->GetListeningPort());
}

void AgentLinkTest::StopServer()
{
    if (!m_manager)
        return;
    m_manager->CleanUp();
    CResourceHandler::GetInstance()->SetEIManager(nullptr);
    // While an agent is still running, the stopped manager is kept alive instead of destroyed.
    // StopAgent releases it after the agent has cleaned up.
    if (m_agent)
        m_stoppedManagers.push_back(std::move(m_manager));
    m_manager.reset();
    m_server = nullptr;
}

void AgentLinkTest::WriteAgentIni(const QString &name, const char *code, unsigned port,
                                  const QByteArray &moreLines)
{
    // A port of 0 means the running server's listening port, so this path needs StartServer first.
    // A null code leaves out AgentCode.
    QByteArray text = "[General]\n" + moreLines + "ServerIP1=127.0.0.1\nPortNum="
                      + QByteArray::number(port ? port : m_server->GetListeningPort())
                      + "\nAuthenTime=1\nHeartBeatPeriod=50\nExpiredMultiplier=100000\nAgentName="
                      + name.toUtf8() + "\n";
    if (code)
        text += QByteArray("AgentCode=") + code + "\n";
    m_folder.WriteFile("Agent.ini", text);
}

void AgentLinkTest::StartAgent()
{
    m_agent = std::make_unique<CVexaAgentWrapper>(m_host);
    ASSERT_EQ(0, m_agent->Init(QStringLiteral("EIM.ini")));
    // The poller calls Poll every 20 ms until StopAgent halts it.
    m_agentPoller.Start(QStringLiteral("AgentPoller"), std::chrono::milliseconds(20),
                        [this] { m_agent->Poll(); });
}

unsigned AgentLinkTest::StartAgentWithTheServerAway()
{
    // The server is started only to learn its port, then stopped, so the agent starts out aimed at
    // a port where no server is running.
    StartServer();
    const unsigned port = m_server->GetListeningPort();
    StopServer();
    WriteAgentIni(QStringLiteral("Desk1"), nullptr, port);
    StartAgent();
    return port;
}

void AgentLinkTest::StopAgent()
{
    // The poller stops first so Poll cannot run against an agent that is being cleaned up.
    m_agentPoller.Stop();
    if (m_agent)
        m_agent->CleanUp();
    m_agent.reset();
    m_stoppedManagers.clear();
}

void AgentLinkTest::HandOverAWindow(const SMS_JOB &job)
{
    StartServer();
    WriteAgentIni(QStringLiteral("Desk1"), nullptr);
    StartAgent();
    ASSERT_EQ(0, m_agent->SubmitJob({"VexaAgent", {}, SMSJobType, 1, UserOrigin, {}}, job));
    // Waits until the stub modems hold as many jobs as the hand-over window size.
    ASSERT_TRUE(WaitUntil(
        [&] { return Modems().jobs.GetCount() == int(CVexaAgentWrapper::HandOverWindow); }));
}

QByteArray AgentLinkTest::DebugLog() const
{
    return m_folder.DebugLog();
}

QStringList AgentLinkTest::QueuedForTheServer()
{
    std::vector<SEND_QUEUE_ENTRY> entries;
    EXPECT_TRUE(CSendQueue::Load(QStringLiteral("VexaAgent"), entries));
    QStringList shown;
    for (const SEND_QUEUE_ENTRY &entry : entries)
        shown << QStringLiteral("%1|%2|%3")
                     .arg(entry.item.Numbers.value(0), entry.item.Message)
                     .arg(entry.State);
    return shown;
}

int AgentLinkTest::RowsOf(const QString &table)
{
    // Stays -1 if the query returns no row. The callback reads the count from the first row only.
    int rows = -1;
    platform::Database::Select(
        platform::Database::MainSource,
        QStringLiteral("SELECT COUNT(*) FROM %1").arg(platform::Schema::Quote(table)), {},
        [&rows](const QSqlQuery &row) {
            rows = row.value(0).toInt();
            return false;
        });
    return rows;
}

std::vector<AGENT_CONNECTION> AgentLinkTest::Connections()
{
    std::vector<AGENT_CONNECTION> list;
    // Returns an empty list when no server is running.
    if (m_server)
        m_server->GetConnectedAgents(list);
    return list;
}

} // namespace vexa::test
