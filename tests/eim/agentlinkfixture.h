#pragma once

#include <chrono>

#include "agents/agentmanager.h"
#include "core/resourcehandler.h"
#include "eim/agentlinkseams.h"
#include "eim/eimanager.h"
#include "eim/mailbox.h"
#include "eim/vexaagentwrapper.h"
#include "eim/vexaserver.h"
#include "netspan/winsockdirectclient.h"
#include "platform/workerthread.h"
#include "recordinginterface.h"
#include "support/tempdatafolder.h"

#include <atomic>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace vexa::test {

// Records what the agent side hands on: transactions as "type|message|phone|success" (and
// "|reason" when there is one) and the SMS posted to the auto-response rules. A row that settles
// a queued message settles it as the program's log does, in one transaction with the row.
class RecordingAgentHost : public IAgentSideHost
{
public:
    void AddTransaction(int type, const QString &message, const QString &phone,
                        bool success) override;
    void AddSettlingTransactions(std::vector<SETTLING_ROW> rows) override;
    void PostReceivedSms(const SMS_RCV_ITEM &item) override { received.Add(item); }
    void Personalise(QString &, const QString &) override {}
    bool IsSendingHeld() override { return held; }

    std::atomic<bool> held{false}; // as the transaction log's hold
    CMailBox<QString> transactions;
    CMailBox<SMS_RCV_ITEM> received;
};

// A peer that speaks the wire format directly, to send frames a real agent would not.
class RawAgent
{
public:
    explicit RawAgent(unsigned port);
    ~RawAgent();
    // Sends "AuthenMsg" and waits up to `wait` for the answer: the field of "AuthenResult" ("OK",
    // "ERR"), or empty when none came.
    QString LogIn(const QString &code, const QString &name,
                  std::chrono::milliseconds wait = std::chrono::seconds(2));
    void Send(const QStringList &fields); // key first, the terminator added
    // The next frame from the server, its fields joined by "|", waiting up to `wait`; empty when
    // none came.
    QString NextFrame(std::chrono::milliseconds wait = std::chrono::seconds(5));
    // The server closed the connection.
    bool Closed() const;

private:
    std::unique_ptr<CWinSockDirectClient> m_connection;
};

// The resource handler's agent list holds Desk1 and Desk2. A real external interface manager
// holding a real server side (listening on a port the kernel
// picks) and a recording "GSMTerminalManager" for the jobs the server makes; agents connect to it
// over loopback with Agent.ini files in the data folder.
class AgentLinkTest : public ::testing::Test
{
protected:
    // Desk1 back in the agent list if a test removed it (its ID then changes).
    void ListDesk1();
    void RemoveAgent(long agentID);

    AgentLinkTest();
    ~AgentLinkTest() override;

    // Starts the manager with the server side on the port (0: the kernel's choice); serverLines
    // go under [VexaServer].
    void StartServer(const QByteArray &serverLines = {}, unsigned port = 0);
    void StopServer();
    // Agent.ini for an agent of that name and code (no AgentCode key when code is null), for the
    // running server's port or the one given.
    void WriteAgentIni(const QString &name, const char *code, unsigned port = 0,
                       const QByteArray &moreLines = {});
    // A started agent side, polled every 20 ms as the manager would.
    void StartAgent();
    // Desk1's agent side started while its server is away; the server's port, where a later
    // StartServer brings it back. The failed login is shown to the installed notifier.
    unsigned StartAgentWithTheServerAway();
    void StopAgent();
    // The server and Desk1's agent side started and the job submitted to the agent side; waits
    // until the agent has handed the server a window of its requests.
    void HandOverAWindow(const SMS_JOB &job);
    QByteArray DebugLog() const;
    // The agent side's send queue entries, oldest first, as "number|text|state".
    static QStringList QueuedForTheServer();
    // The rows of a table of the main data source; -1 when it cannot be read.
    static int RowsOf(const QString &table);
    std::vector<AGENT_CONNECTION> Connections();
    // The stand-ins of the server started last (each start builds the three anew).
    RecordingInterface &Modems() { return *m_kinds.Built(m_kinds.BuiltCount() - 3); }
    RecordingInterface &Gateway() { return *m_kinds.Built(m_kinds.BuiltCount() - 2); }
    RecordingInterface &AgentSide() { return *m_kinds.Built(m_kinds.BuiltCount() - 1); }

    TempDataFolder m_folder;
    CallLog m_log;
    RecordingKinds m_kinds{m_log};
    CAgentManager m_agentList;
    long Desk1ID = 0;
    long Desk2ID = 0;
    std::shared_ptr<RecordingAgentHost> m_host = std::make_shared<RecordingAgentHost>();
    std::unique_ptr<CEIManager> m_manager;
    // Stopped servers' managers, kept until the agent has stopped: the agent's threads reach the
    // manager through the resource handler this process shares with the server, and may still be
    // inside a call on it when the server stops (two programs in real use).
    std::vector<std::unique_ptr<CEIManager>> m_stoppedManagers;
    CVexaServer *m_server = nullptr;
    std::unique_ptr<CVexaAgentWrapper> m_agent;
    platform::WorkerThread m_agentPoller;
};

} // namespace vexa::test
