#pragma once

#include "agentapi/ipcmsghandler.h"
#include "extinterface.h"
#include "mailbox.h"
#include "platform/workerthread.h"
#include "queueitems.h"

#include <QDateTime>
#include <QString>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class CWinSockDirectServer;
class CWinSockDirectClient;

// One line of the agent status list.
struct AGENT_CONNECTION
{
    QString AgentName; // empty until the slot registered
    QString IPAddress;
    quint8 Status = 0; // 2 connected, 3 registered, 4 closed
    QDateTime LastHeartBeat{QDate(100, 1, 1), QTime(0, 0)};
};

// The server end of the agent link ("VexaServer"): lets agents in that give the agent code and a
// listed name (any other login is answered "ERR" and closed), answers their heart beats, turns
// their send requests into modem jobs, reports the results back and delivers the SMS routed to
// them. The agent list is the resource handler's agent manager; without one no agent is known.
// Routed SMS wait for their agent until they expire, in memory and, from the moment they are
// queued until they leave, in the table [ServerJob], so neither a restart nor a crash loses one.
//
// Every command, from an agent or from SubmitJob, passes through one queue that the mailbox
// thread alone works through; all writes to agents happen under the server lock and then the
// slots lock, so two messages never interleave on one connection.
class CVexaServer : public CExtInterface
{
public:
    enum Result
    {
        SocketServerFailed = 211,
        ReloadFailed = 214,     // [ServerJob] cannot be made or read
        DatabaseNotOpened = 215 // the main database cannot be opened
    };
    static constexpr int AgentCapacity = 64;
    static constexpr int MailBoxPeriodMs = 50;
    static constexpr int DefaultPort = 1181;

    CVexaServer();
    ~CVexaServer() override; // cleans up whatever Init started

    int Init(const QString &eimFileName) override;
    void CleanUp() override;
    int SubmitJob(const JOB_HEADER &header, const JOB_BODY &body) override;
    void Poll() override;
    void CheckMailBox() override;
    int GetCount() override { return AgentCapacity; }
    int GetPendingCount(std::vector<int> &) override { return 0; }
    void GetBalance(QString &) override {}

    void PutCommand(const QString &command);
    void PutIncomingSMS(const INCOMING_SMS &sms);
    // Appends one line per slot in use; the list is not emptied first.
    void GetConnectedAgents(std::vector<AGENT_CONNECTION> &list);

    // The port the server listens on (the kernel's choice when EIM.ini gives 0); 0 when none.
    unsigned GetListeningPort();

private:
    // One agent connection: its slot and since when the slot holds it (a new connection in the
    // slot has another time), and the peer's address.
    struct Connection
    {
        int slot = -1;
        QDateTime since;
        QString address;
    };
    // A command and who sent it: the registered name of the agent's slot and its connection, or
    // an empty name for the commands this program made itself.
    struct Command
    {
        QString frame;
        QString fromAgent;
        Connection connection;
    };

    int ReloadUndelivered();
    void SaveUndelivered();
    QString Authenticate(const QString &fields) const;
    // The secret compared in a time that depends only on the length of the text given.
    static bool SameSecret(const QString &given, const QString &secret);
    bool IsNameConnected(const QString &name) const; // slots lock held
    // False when a connected agent sent what it may not (a request for another agent).
    bool HandleSendRequest(const QString &fields, const QString &fromAgent);
    void HandleRoutedSMS(const QString &fields);
    bool HandleHeartBeat(const QString &fields, const QString &fromAgent);
    // Logs a frame the connection may not send, the first time that connection sends one.
    void WarnOnce(const Connection &connection, const QString &agentName, const QString &frame);
    void RefuseLogin(CWinSockDirectClient &slot, const Connection &connection); // slots lock held
    // Sends the frame to the registered slot of that agent under both locks; false when the
    // agent is not connected. beforeSend runs on the slot just before sending.
    bool SendToAgent(const QString &agentName, const QString &frame,
                     void (*beforeSend)(CWinSockDirectClient &) = nullptr);
    static bool SendFrame(CWinSockDirectClient &slot, const QString &frame);

    std::mutex m_serverLock; // guards m_socketServer; taken before the slots lock
    std::unique_ptr<CWinSockDirectServer> m_socketServer;
    CIPCMsgHandler m_codec;       // for the mailbox thread
    CIPCMsgHandler m_pollCodec;   // for the receiver thread (a codec holds its last frame)
    std::mutex m_submitCodecLock; // SubmitJob comes from any thread
    CIPCMsgHandler m_submitCodec;
    QString m_separator;
    QString m_delimiter;
    QString m_agentCode; // shared secret; never logged
    CMailBox<Command> m_commands;
    CMailBox<INCOMING_SMS> m_undelivered;
    vexa::platform::WorkerThread m_mailboxThread;
    std::mutex m_warnedLock;
    std::map<int, QDateTime> m_warned; // slot -> the connection of it already warned about
    unsigned m_port = DefaultPort;
};
