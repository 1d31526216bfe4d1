#pragma once

#include "agentapi/vexaagent.h"
#include "agentlinkseams.h"
#include "extinterface.h"
#include "interfaceservices.h"
#include "mailbox.h"
#include "platform/workerthread.h"

#include <QDateTime>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// One message the server accepted, waiting for its send report.
class CPendingJob
{
public:
    virtual ~CPendingJob() = default;
    QString MsgID;
    QString Message; // as sent, personalised
    QString Mobile;
    qint64 QueueID = 0; // its send queue entry, settled with its row when the report comes
    OUTGOING_JOB Offered; // as it went, to be offered again with its ID on a new link
};

// The agent end of the agent link ("VexaAgent"): a PC without modems hands every modem message
// to its server through one agent client, keeps the link alive with heart beats (reconnecting when
// the server falls silent), records each sent message once the server reports its result, and
// passes the SMS the server routes to it to the transaction log and the auto-response rules.
//
// Every message it accepts is in the send queue table before SubmitJob returns, and leaves it in
// the transaction of its row. A stop leaves unsent messages queued for the next start. A message
// is handed to the server with a message ID kept with its queue entry; one whose report has not
// come when the link is rebuilt or the program starts again is offered again with the same ID
// and text, and the server, which knows every request it took by its ID, number and text, takes
// it once and answers with its result. So neither a server that died before it stored a request
// nor a stop of the agent leaves a message "unconfirmed"; only one first offered longer ago than
// OfferAgainDays (the server may have forgotten its ID) is recorded so and not sent again. At
// most a window of messages is handed over and not yet reported; the rest wait in the queue.
class CVexaAgentWrapper : public CExtInterface, public IAgentLinkServices
{
public:
    enum State
    {
        NotConnected = 0,
        Connected = 1,
        Connecting = 2 // a reconnection is due
    };
    enum Result
    {
        EventsNotCreated = 205
    };
    static constexpr int OutboxPeriodMs = 100;
    static constexpr int DefaultHeartBeatPeriodMs = 5000;
    static constexpr int DefaultExpiredMultiplier = 10;
    static constexpr int SettlePauseMs = 1000; // after closing or opening a connection
    // Pieces (one text part for one number) the send queue holds for the server, waiting or
    // awaiting their report.
    static constexpr int OutboxCapacity = 10000;
    static constexpr int MaxFramesTaken = 100000; // taken at once as a connection goes
    // Messages handed to the server and not yet reported; the next ones wait until reports come.
    static constexpr size_t HandOverWindow = 50;
    // How long after its first offer a message whose report has not come is offered again. The
    // server knows a request again for longer than this (CVexaServer::KeepRequestDays), so it
    // never takes one twice; an older one is recorded "unconfirmed" and not sent again.
    static constexpr int OfferAgainDays = 3;

    explicit CVexaAgentWrapper(std::shared_ptr<IAgentSideHost> host);
    ~CVexaAgentWrapper() override; // stops the threads if CleanUp did not

    // Reads Agent.ini from the data folder and the messages queued before the last stop, connects
    // (a failure is shown once and retried by the heart-beat thread) and starts the outbox and
    // heart-beat threads. QueueNotWritten when the send queue cannot be read.
    int Init(const QString &eimFileName) override;
    // Stops the threads and closes the link; what was received is still handed on. Messages not
    // sent yet, and those awaiting their report (offered again at the next start), stay in the
    // send queue.
    void CleanUp() override;
    // Types 1 and 3 go into the send queue and the outbox, one entry per number and text part, to
    // wait there while the link is down; 0. A number whose contact does not want SMS is left out.
    // A job that would take the queue past OutboxCapacity (counted in the write that stores it),
    // or of another type, is refused (JobRefused); one the send queue cannot store,
    // QueueNotWritten. An empty number is recorded as failed at once.
    int SubmitJob(const JOB_HEADER &header, const JOB_BODY &body) override;
    void Poll() override;
    void CheckMailBox() override;
    int GetCount() override { return 0; }
    // The messages in the send queue: not sent yet, or awaiting their report.
    int GetPendingCount(std::vector<int> &) override;
    void GetBalance(QString &) override {}

    void PutInBox(const INCOMING_JOB &job);
    void PutOutBox(const OUTGOING_JOB &job);
    int GetState() const { return m_state.load(); }
    void FormatLastHeartBeat(QString &out) const;
    // The error text of Init's failed connection; empty when it connected.
    QString GetErrorText() const;

    int GetAgentState() override { return GetState(); }
    QString GetAgentLastHeartBeat() override;

    // One pass of the heart-beat thread: beat, notice a closed link or a server silent since the
    // later of its last answer and the login, reconnect.
    void HeartBeatPass();
    static QString ErrorText(unsigned code);

private:
    void HandleInbox(); // records and hands on what the server sent
    // One frame into the inbox and its code (0: of no use here); none when nothing was waiting.
    std::optional<unsigned> ReceiveOne();
    // Every frame waiting now; true when a send report was among them.
    bool ReceiveAll();
    void TakeReceived(); // every frame still waiting, before the connection goes
    void HandleIncomingSMS(const INCOMING_JOB &job);
    // The row that settles the pending message the report names; none for an unknown ID.
    // Detail: what the server said after the result ("unconfirmed").
    std::optional<SETTLING_ROW> TakeReport(const QString &messageId, const QString &result,
                                           const QString &detail);
    void HandleHeartBeatResponse(const QString &echoedTime);
    QString WithoutAgentName(const QString &text) const;
    // Hands over what the window has room for, in one write to the server; the rest waits.
    void SendOutbox(std::vector<OUTGOING_JOB> jobs);
    bool LoadQueue();
    // The link is new: the messages awaiting their report go first, with their IDs, where they
    // may be offered again; the others are recorded "unconfirmed".
    void OfferPendingAgain();
    // A message ID of this agent: its name, the time of the clock in milliseconds since 1970 (13
    // digits) and a number counted in this process (4 digits), so that no ID comes twice across
    // restarts and the ID tells when it was made.
    QString NewMessageID() const;
    // Whether a message first offered with this ID may be offered again: an ID made by
    // NewMessageID no more than OfferAgainDays ago.
    static bool MayOfferAgain(const QString &messageID);
    // The row that records a message offered too long ago as "unconfirmed", with its entry's
    // removal.
    static SETTLING_ROW Unconfirmed(const QString &message, const QString &mobile, qint64 queueID);
    // Entries marked but not sent go back to waiting.
    void Unmark(const std::vector<qint64> &ids);
    // Work on the send queue in its own transaction; false (logged) when it cannot be written.
    bool QueueWork(const std::function<vexa::platform::SqlResult()> &work, const QString &what);
    bool Reconnect();
    void LoggedIn(); // the link is up: the server's silence counts from now
    void Pause();    // the settle pause, cut short by CleanUp

    std::shared_ptr<IAgentSideHost> m_host;
    CVexaAgent m_agent;
    int m_heartBeatPeriod = DefaultHeartBeatPeriodMs;
    int m_expiredMultiplier = DefaultExpiredMultiplier;
    std::atomic<int> m_state{NotConnected};
    std::atomic<int> m_concat{0};
    mutable std::mutex m_heartBeatLock; // guards the last heart beat (read by the window)
    QDateTime m_lastHeartBeat;          // null: none answered yet
    QDateTime m_loggedInAt;             // the latest login
    CMailBox<INCOMING_JOB> m_inbox;
    CMailBox<OUTGOING_JOB> m_outbox;
    std::mutex m_pendingLock;
    std::vector<CPendingJob> m_pending;
    mutable std::mutex m_errorLock;
    QString m_errorText;
    vexa::platform::WorkerThread m_outboxThread;
    vexa::platform::WorkerThread m_heartBeatThread;
};
