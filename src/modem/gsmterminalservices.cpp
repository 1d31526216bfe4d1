/*
 * Builds the program's default neighbours for the modem drivers, each looking up the resource
 * handler's managers only when it is called, so a manager missing at that moment turns the call
 * into a no-op, a false result or a fallback value. RecordReceivedRow is the one piece also used
 * on its own: it writes a received row through the transaction log with caller-supplied work in
 * the same record call.
 */
#include "gsmterminalservices.h"

#include "agents/agentmanager.h"
#include "agents/loggedrow.h"
#include "agents/transactionmanager.h"
#include "core/resourcehandler.h"
#include "eim/eimanager.h"
#include "eim/jobs.h"
#include "eim/vexaserver.h"
#include "gsmterminalmanager.h"
#include "platform/clock.h"

namespace {

CResourceHandler *Handler()
{
    return CResourceHandler::GetInstance();
}

} // namespace

bool GSMTerminalServices::RecordReceivedRow(
    const GSM_TRANSACTION &row, const std::function<vexa::platform::SqlResult()> &alongside,
    const std::function<vexa::platform::SqlResult(long id)> &withID)
{
    // Without a transaction log nothing is written and the caller gets false.
    CTransactionManager *log = Handler()->GetTransactionManager();
    if (!log)
        return false;
    return log->AddRecordWith(row.AgentID, quint8(row.TransactionType), row.Message,
                              row.PhoneNum, row.Success, row.IMSI, row.DateTime,
                              [&](long id) {
                                  vexa::platform::SqlResult done;
                                  done.ok = true;
                                  if (alongside)
                                      done = alongside();
                                  if (done && withID)
                                      done = withID(id);
                                  return done;
                              })
           == 0;
}

GSMTerminalServices GSMTerminalServices::Standard()
{
    GSMTerminalServices s;
    s.routeAgent = [](const QString &text) {
        if (CAgentManager *agents = Handler()->GetAgentManager())
            return agents->RouteByKeyword(text);
        const CEIManager *manager = Handler()->GetEIManager();
        // With no agent manager and no interface manager the text gets -1, the same as when
        // RouteToAllAgent is off.
        return manager && manager->GetRouteToAllAgent() ? 0 : -1;
    };
    s.addTransaction = [](const GSM_TRANSACTION &row) {
        // A row the log cannot take now waits in the log, which holds the sending meanwhile.
        if (CTransactionManager *log = Handler()->GetTransactionManager())
            log->AddRecords({LoggedRow(row)});
    };
    s.recordReceived = [](const GSM_TRANSACTION &row, const SMS_RCV_ITEM &,
                          const std::function<vexa::platform::SqlResult()> &alongside) {
        // The received item itself is not used here, and no withID work is passed.
        return RecordReceivedRow(row, alongside);
    };
    s.commitSends = [](const std::vector<GSM_TRANSACTION> &rows,
                       const std::function<vexa::platform::SqlResult()> &extra) {
        CTransactionManager *log = Handler()->GetTransactionManager();
        if (!log)
            return false;
        // Rows are converted one by one in their given order; the result is false either without a
        // log or when AddRecords returns non-zero.
        std::vector<TransactionRow> batch;
        batch.reserve(rows.size());
        for (const GSM_TRANSACTION &row : rows)
            batch.push_back(LoggedRow(row));
        return log->AddRecords(std::move(batch), extra) == 0;
    };
    s.durableQueue = true;
    s.notifyNewSMS = [](int count) {
        if (CEIManager *manager = Handler()->GetEIManager())
            manager->NotifyNewSMS(count);
    };
    s.showIncomingAlert = [] { return Handler()->GetShowIncomingAlert(); };
    s.addSentCount = [](const QString &imsi) {
        if (CEIManager *manager = Handler()->GetEIManager())
            manager->AddSentCount(imsi);
    };
    // Only mode 3 counts as server mode.
    s.serverMode = [] { return Handler()->GetMode() == 3; };
    // Written straight to the server side's tables rather than through its interface, which the
    // interface manager no longer finds while it stops: a send recorded then still reaches its
    // agent after the next start.
    s.forwardIncoming = [](const SMS_RCV_ITEM &item) {
        return CVexaServer::HoldRoutedSMS(item.AgentID, item.Message, item.Sender);
    };
    s.reportSendResult = [](const SMS_ITEM &item, bool success, bool unconfirmed) {
        return CVexaServer::HoldSendReport(item.JobID, item.Requester, success, unconfirmed);
    };
    s.sendElsewhere = [](const SMS_ITEM &item, const QString &imsi) {
        const CEIManager *manager = Handler()->GetEIManager();
        // The terminal manager is found by its interface name and cast; a missing interface
        // manager, a missing interface or one of another type all give false with nothing handed
        // on.
        const auto modems
            = manager ? std::dynamic_pointer_cast<CGSMTerminalManager>(
                  manager->GetExtInterface(QString(ExtInterfaceName::GSMTerminalManager)))
                      : nullptr;
        return modems && modems->SendElsewhere(item, imsi);
    };
    s.numOfRetry = [] {
        const CEIManager *manager = Handler()->GetEIManager();
        // Without an interface manager the drivers get 0 retries, no concatenation and 1
        // sub-message.
        return manager ? int(manager->GetNumOfRetry()) : 0;
    };
    s.supportConcat = [] {
        const CEIManager *manager = Handler()->GetEIManager();
        return manager && manager->GetSupportConcat() != 0;
    };
    s.totalSubMsg = [] {
        const CEIManager *manager = Handler()->GetEIManager();
        return manager ? int(manager->GetTotalSubMsg()) : 1;
    };
    // The forbidden period is checked against the current clock's time of day at each call.
    s.sendingHeld = [] { return Handler()->IsSendingHeld(vexa::platform::Clock::Now().time()); };
    s.log = [](int level, const QString &text) { Handler()->Log(level, text); };
    // Each call to Standard makes its own contacts gateway and received ledger, so services built
    // by separate calls do not share what was handed on.
    s.contacts = std::make_shared<CResourceHandlerGatewayContacts>();
    s.received = std::make_shared<vexa::modem::CReceivedLedger>();
    return s;
}
