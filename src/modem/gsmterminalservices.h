#pragma once

#include "eim/gatewaycontacts.h"
#include "eim/queueitems.h"
#include "platform/database.h"
#include "receivedledger.h"
#include "refusals.h"

#include <QDateTime>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

// One transaction-log row a modem driver writes: one per send attempt, one per received item.
struct GSM_TRANSACTION
{
    GSM_TRANSACTION(long agentID = 0, int transactionType = 0, QString message = {},
                    QString phoneNum = {}, int success = 0, QString imsi = {},
                    QDateTime dateTime = {})
        : AgentID(agentID), TransactionType(transactionType), Message(std::move(message)),
          PhoneNum(std::move(phoneNum)), Success(success), IMSI(std::move(imsi)),
          DateTime(std::move(dateTime))
    {
    }

    long AgentID = 0;
    int TransactionType = 0; // 0 outgoing, 1 incoming
    QString Message;
    QString PhoneNum;
    int Success = 0;
    QString IMSI;
    QDateTime DateTime; // null: the log stamps the current time
    QString Reason;     // why an outgoing row failed
    // The send queue's work that belongs with the row (the entry it settles): committed with it.
    std::function<vexa::platform::SqlResult()> alongside;
    // The writer's claim on that entry, run before the row: when it changes no row, another
    // program recorded the entry already, and the row and its work are left out.
    std::function<vexa::platform::SqlResult()> claim;
};

// What a modem family does in time: the pauses and waits of its AT dialogue, and how its line is
// watched and reopened. The defaults are the reference modem's; tests use shorter ones against the
// simulator, which answers at once.
struct GSMTerminalTimings
{
    std::chrono::milliseconds afterEchoOff{800};
    std::chrono::milliseconds afterPduMode{1000};
    std::chrono::milliseconds afterIndications{1000};
    std::chrono::milliseconds afterCallerId{300};
    std::chrono::milliseconds afterClose{500};
    std::chrono::milliseconds afterHangUp{500};
    std::chrono::milliseconds replyTimeout{3000};     // after a signal query or a delete
    std::chrono::milliseconds afterSignal{2000};      // after the signal query's reply time-out
    std::chrono::milliseconds confirmationWait{1000}; // one of the waits for +CMGS:
    int confirmationWaits = 30;
    int openTries = 3; // "AT" must be answered within this many tries of replyTimeout
    // Commands and probes in a row without an answer after which the modem counts as away.
    int failuresBeforeLost = 3;
    // The waits before each reopening of a modem that went away; the last one repeats.
    std::vector<std::chrono::milliseconds> reopenIntervals{
        std::chrono::seconds(2), std::chrono::seconds(5), std::chrono::seconds(30),
        std::chrono::seconds(60)};
    // Whether this family reads EIM.ini [GSMTerminal] AutoReopenCOM (a reopening every 501
    // inbox cycles); the PDU-mode reference family does not.
    bool readsAutoReopenCOM = false;
    // The family's own rest after each send; EIM.ini [GSMTerminal] PauseAfterSend may ask for
    // more. Each send waits for its own answer, so the reference family needs none.
    std::chrono::milliseconds afterSend{0};
    // How long a send whose thread is told to stop still waits for its answer, so the log says
    // whether it was taken.
    std::chrono::milliseconds stopGrace{1000};
    std::chrono::milliseconds inboxPeriod{3000};
    std::chrono::milliseconds outboxPeriod{500};
};

// What a modem driver needs of its neighbours. The defaults reach them through the resource
// handler at the moment of each call; tests give their own.
struct GSMTerminalServices
{
    // The agent a received text goes to: the keyword routing of the agent manager, else 0 or -1
    // by the external interface manager's RouteToAllAgent.
    std::function<int(const QString &text)> routeAgent;
    // Where received messages and call records go after the inbox thread took them: the
    // auto-response manager's inbox (set where the program puts its managers together).
    std::function<void(const SMS_RCV_ITEM &)> postReceived;
    // The caller reply to a voice call a modem hung up (the auto-response manager's, set where
    // the program puts its managers together).
    std::function<void(const QString &callerNumber)> replyToCaller;
    std::function<void(const GSM_TRANSACTION &)> addTransaction;
    // Records a received message for good, then hands it to the rules: its incoming row, the
    // writes of `alongside` (its entry in the handed-on ledger) and, in the program, its mark for
    // the rules in one transaction. False when nothing was written: the caller keeps what it needs
    // to try again (the modem's copy), or hands the message on through addTransaction and
    // postReceived. Unset: those two alone.
    std::function<bool(const GSM_TRANSACTION &row, const SMS_RCV_ITEM &item,
                       const std::function<vexa::platform::SqlResult()> &alongside)>
        recordReceived;
    // Writes the rows, each with its alongside work, and extra in one transaction; false when
    // that could not be done now (the rows then wait in the log with their own work, and
    // extra is not done).
    std::function<bool(const std::vector<GSM_TRANSACTION> &rows,
                       const std::function<vexa::platform::SqlResult()> &extra)>
        commitSends;
    // Whether send jobs are kept in the send queue table until their rows are written.
    bool durableQueue = false;
    std::function<void(int count)> notifyNewSMS;
    // General.ini ShowIncomingAlert (1 when not given): some families show the notice only on 1.
    std::function<int()> showIncomingAlert;
    std::function<void(const QString &imsi)> addSentCount;
    // Server mode: received messages held for their agents and send results for the agent that
    // asked, each written in the transaction that records its SMS (run as work alongside its
    // row), so neither lives only in memory; a failed result fails that transaction.
    std::function<bool()> serverMode;
    std::function<vexa::platform::SqlResult(const SMS_RCV_ITEM &)> forwardIncoming;
    // Unconfirmed: a failure that may have gone out all the same.
    std::function<vexa::platform::SqlResult(const SMS_ITEM &, bool success, bool unconfirmed)>
        reportSendResult;
    // Hands a whole text (one number) to a modem whose SIM is not `imsi`; false, with nothing
    // handed, when there is none. The terminal manager's, reached at the moment of the call.
    std::function<bool(const SMS_ITEM &, const QString &imsi)> sendElsewhere;
    // EIM.ini [General] as the external interface manager holds it.
    std::function<int()> numOfRetry;
    std::function<bool()> supportConcat;
    std::function<int()> totalSubMsg;
    // Whether the forbidden period holds sending now.
    std::function<bool()> sendingHeld;
    std::function<void(int level, const QString &text)> log;
    std::shared_ptr<IGatewayContacts> contacts;
    // A message tag's text (tag 1 the name, tag 2 the number): the template editor's.
    CMsgTagService::TagLookup msgTag = CMsgTagService::ProgramMsgTag;
    GSMTerminalTimings timings;
    // What the modems handed on in the last two days, so no SMS is handed on twice.
    std::shared_ptr<vexa::modem::CReceivedLedger> received;
    // Which refusals of a send are for good, for this modem family.
    vexa::modem::RefusalTable refusals = vexa::modem::RefusalTable::Standard();

    // The program's own neighbours below the auto-response engine: everything but postReceived
    // and replyToCaller, which the program adds (ProgramTerminalServices).
    static GSMTerminalServices Standard();
    // A received message's incoming row with the writes of `alongside` and of `withID` (given
    // the row's TransactionID) in one transaction; false when nothing was written.
    static bool RecordReceivedRow(
        const GSM_TRANSACTION &row, const std::function<vexa::platform::SqlResult()> &alongside,
        const std::function<vexa::platform::SqlResult(long id)> &withID = {});
};
