#include "agentlinkseams.h"

#include "agents/transactionmanager.h"
#include "autoresponse/autoresponsemanager.h"
#include "core/resourcehandler.h"
#include "platform/clock.h"
#include "sendqueue.h"

void CStandardAgentSideHost::AddTransaction(int transactionType, const QString &message,
                                            const QString &phoneNum, bool success)
{
    if (CTransactionManager *log = CResourceHandler::GetInstance()->GetTransactionManager())
        log->AddRecord(0, quint8(transactionType), message, phoneNum, success ? 1 : 0, QString(),
                       vexa::platform::Clock::Now());
}

void CStandardAgentSideHost::AddSettlingTransaction(
    const QString &message, const QString &phoneNum, bool success, const QString &reason,
    const std::function<vexa::platform::SqlResult()> &settle)
{
    CTransactionManager *log = CResourceHandler::GetInstance()->GetTransactionManager();
    if (!log) {
        // Nothing records rows: the entry is still settled, or it would be sent again.
        if (settle)
            CSendQueue::Write(settle);
        return;
    }
    TransactionRow row;
    row.TransactionType = CTransactionManager::Outgoing;
    row.record.Message = message;
    row.record.PhoneNum = phoneNum;
    row.record.Success = success ? 1 : 0;
    row.record.DateTime = vexa::platform::Clock::Now();
    row.record.Reason = reason;
    row.alongside = settle;
    log->AddRecords({row});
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
    return CResourceHandler::GetInstance()->IsLogHeld();
}
