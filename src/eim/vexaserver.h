#pragma once

#include "agentapi/ipcmsghandler.h"
#include "extinterface.h"
#include "mailbox.h"
#include "platform/workerthread.h"
#include "queueitems.h"
#include "serverreportset.h"

#include <QDateTime>
#include <QString>
#include <atomic>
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
//
// Nothing an agent handed over, and nothing held for an agent, lives only in memory. Every
// request that has arrived is read on each pass of the receiver, also from a connection that has
// just ended, and stored (in the send queue of the interface that sends it) before anything else
// is done with it. Each request is noted in [ServerRequest] in the same transaction, so one that
// an agent offers again with the same message ID, number and text is taken once: it is answered
// with its result, or, while that is to come, by the report that follows. Routed SMS and send
// results wait for their agent in the tables [ServerJob] and [ServerReport], each row written in
// the transaction that records its SMS, until the agent has it or it expires; the mailbox thread
// delivers them from a copy in memory.
//
// Heart beats pass through one queue that the mailbox thread alone works through; all writes to
// agents happen under the server lock and then the slots lock, so two messages never interleave
// on one connection.
class CVexaServer : public CExtInterface
{
public:
    enum Result
    {
        SocketServerFailed = 211,
        ReloadFailed = 214,     // [ServerJob] or [ServerReport] cannot be made or read
        DatabaseNotOpened = 215 // the main database cannot be opened
    };
    static constexpr int AgentCapacity = 64;
    static constexpr int MailBoxPeriodMs = 50;
    static constexpr int DefaultPort = 1181;
    // How long a request taken from an agent is known again by its ID, number and text. Agents
    // offer a request again for a shorter time (CVexaAgentWrapper::OfferAgainDays).
    static constexpr int KeepRequestDays = 7;
    static constexpr int PruneEveryMinutes = 60;

    CVexaServer();
    ~CVexaServer() override; // cleans up whatever Init started

    int Init(const QString &eimFileName) override;
    void CleanUp() override;
    // Type 201 (an SMS routed to an agent) and 202 (a send result for an agent) are held as
    // HoldRoutedSMS and HoldSendReport hold them: 0, or QueueNotWritten when the rows cannot be
    // written. Every other type is refused.
    int SubmitJob(const JOB_HEADER &header, const JOB_BODY &body) override;
    void Poll() override;
    void CheckMailBox() override;
    int GetCount() override { return AgentCapacity; }
    int GetPendingCount(std::vector<int> &) override { return 0; }
    void GetBalance(QString &) override {}

    // Appends one line per slot in use; the list is not emptied first.
    void GetConnectedAgents(std::vector<AGENT_CONNECTION> &list);

    // The port the server listens on (the kernel's choice when EIM.ini gives 0); 0 when none.
    unsigned GetListeningPort();

    // An SMS routed to the agent of that ID (to every listed agent for 0, to none for a negative
    // ID), held in [ServerJob] until its agent has it or the validity period passes. Written in
    // the calling thread's transaction when it has one, so the SMS's own record and its rows
    // commit together; the running server side takes them up once committed.
    static vexa::platform::SqlResult HoldRoutedSMS(qint32 agentID, const QString &message,
                                                   const QString &sender);
    // The result of an agent's send request, held in [ServerReport] in the same way, and noted
    // with the request in [ServerRequest]. Unconfirmed: not known to be sent, but it may have
    // gone out (a modem had taken it when the server stopped, or never answered); an agent that
    // made the request's ID itself is told so after its "ERR".
    static vexa::platform::SqlResult HoldSendReport(qint32 agentID, const QString &messageID,
                                                    bool success, bool unconfirmed = false);

private:
    // One agent connection: its slot and since when the slot holds it (a new connection in the
    // slot has another time), and the peer's address.
    struct Connection
    {
        int slot = -1;
        QDateTime since;
        QString address;
    };
    // A frame from an agent: the registered name of the agent's slot and its connection.
    struct Command
    {
        QString frame;
        QString fromAgent;
        Connection connection;
    };

    // The running server side of this program, to take up rows just committed; none while it
    // is not running.
    static std::shared_ptr<CVexaServer> Running();
    // New rows wait in the tables: the mailbox thread reads them at its next pass.
    void NoteNewRows();
    // The running server side notes the rows the calling thread wrote, once they are committed.
    static void TakeUpOnceCommitted();

    int ReloadUndelivered();
    // Rows added since the last read, into memory; false when the tables cannot be read.
    bool ReadNewRows();
    // Delivers what waits for connected agents, drops the expired and the ownerless, and deletes
    // the rows of both.
    void DeliverHeld();
    // The highest rows in memory, from which the next read goes on.
    void NoteLastRows();
    QString Authenticate(const QString &fields) const;
    // The secret compared in a time that depends only on the length of the text given.
    static bool SameSecret(const QString &given, const QString &secret);
    bool IsNameConnected(const QString &name) const; // slots lock held
    // Every frame waiting on one slot: logins handled, the rest appended. Both locks held.
    void TakeFrames(size_t index, std::vector<Command> &frames);
    // Stores the send requests among the frames in one transaction and queues the rest for the
    // mailbox thread. Requests that cannot be stored now are tried again at the next pass.
    void StoreRequests(std::vector<Command> frames);
    // One request of the agent it names (its fields cut at the separators) as a job, noted as
    // taken; one taken before is answered with its result instead. Inside the pass's
    // transaction; false when it cannot be written.
    vexa::platform::SqlResult HandleSendRequest(const QStringList &parts);
    // Forgets the requests taken more than KeepRequestDays ago, at most once in a while.
    void PruneRequests();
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
    CIPCMsgHandler m_codec;     // for the mailbox thread
    CIPCMsgHandler m_pollCodec; // for the receiver thread (a codec holds its last frame)
    QString m_separator;
    QString m_delimiter;
    QString m_agentCode;              // shared secret; never logged
    CMailBox<Command> m_commands;     // heart beats and the like, for the mailbox thread
    CMailBox<Command> m_closedFrames; // what agents sent before their connection ended
    std::vector<Command> m_unstored;  // receiver thread: requests whose write failed
    // The mailbox thread's copies of the held rows; the highest row of each table in memory (a
    // row written later has a higher number, also where the database numbers a row after the
    // highest one left); rows that left memory but whose delete failed, deleted again later.
    std::vector<INCOMING_SMS> m_undelivered;
    std::vector<HELD_SEND_REPORT> m_reports;
    qint64 m_lastServerJobID = 0;
    qint64 m_lastServerReportID = 0;
    std::vector<qint64> m_undeletedSms;
    std::vector<qint64> m_undeletedReports;
    QDateTime m_lastPrune; // mailbox thread
    std::atomic<bool> m_newRows{false};
    vexa::platform::WorkerThread m_mailboxThread;
    std::mutex m_warnedLock;
    std::map<int, QDateTime> m_warned; // slot -> the connection of it already warned about
    unsigned m_port = DefaultPort;
};
