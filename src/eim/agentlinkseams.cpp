/*
 * Implements the standard host by forwarding each call to a service taken from the resource
 * handler singleton; a missing service turns the call into a no-op, except that settling work
 * still runs.
 */
#include "agentlinkseams.h"

#include "agents/transactionmanager.h"
#include "autoresponse/autoresponsemanager.h"
#include "core/resourcehandler.h"
#include "platform/sendpermit.h"
#include "platform/clock.h"
#include "sendqueue.h"

void CStandardAgentSideHost::AddTransaction(int transactionType, const QString &message,
                                            const QString &phoneNum, bool success)
{
    // Every record carries AgentID 0, an empty IMSI and the current time; success is stored as 1
    // or 0.
    if (CTransactionManager *log = CResourceHandler::GetInstance()->GetTransactionManager())
        log->AddRecord(0, quint8(transactionType), message, phoneNum, success ? 1 : 0, QString(),
                       vexa::platform::Clock::Now());
}

void CStandardAgentSideHost::AddSettlingTransactions(std::vector<SETTLING_ROW> rows)
{
    CTransactionManager *log = CResourceHandler::GetInstance()->GetTransactionManager();
    if (!log) {
        // Nothing records rows: the entries are still settled, or they would be sent again.
        for (const SETTLING_ROW &row : rows)
            if (row.settle)
                CSendQueue::Write(row.settle);
        return;
    }
    std::vector<TransactionRow> batch;
    batch.reserve(rows.size());
    // Rows are taken by non-const reference so that each settle function is moved into its
    // TransactionRow instead of copied; after this loop, `rows` holds emptied functions.
    for (SETTLING_ROW &given : rows) {
        TransactionRow row;
        row.TransactionType = CTransactionManager::Outgoing;
        row.record.Message = given.message;
        row.record.PhoneNum = given.phoneNum;
        row.record.Success = given.success ? 1 : 0;
        // Each row reads the clock separately, so rows in one batch can carry slightly different
        // times.
        row.record.DateTime = vexa::platform::Clock::Now();
        row.record.Reason = given.reason;
        row.alongside = std::move(given.settle);
        batch.push_back(std::move(row));
    }
    // The whole batch goes to the log in one call, which is what lets each row be written together
    // with its settling work.
    log->AddRecords(std::move(batch));
}

void CStandardAgentSideHost::PostReceivedSms(const SMS_RCV_ITEM &item)
{
    if (CAutoResponseManager *rules = CResourceHandler::GetInstance()->GetAutoResponseManager())
        rules->PostReceivedSms(item);
}

void CStandardAgentSideHost::Personalise(QString &text, const QString &mobile)
{
    m_tags.PersonalizeMessage(text, mobile);
}

bool CStandardAgentSideHost::IsSendingHeld()
{
    return CResourceHandler::GetInstance()->IsLogHeld() || !vexa::platform::SendPermit::Granted();
}
