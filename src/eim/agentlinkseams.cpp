#include "agentlinkseams.h"

#include "agents/transactionmanager.h"
#include "autoresponse/autoresponsemanager.h"
#include "core/resourcehandler.h"
#include "platform/clock.h"

void CStandardAgentSideHost::AddTransaction(int transactionType, const QString &message,
                                            const QString &phoneNum, bool success)
{
    if (CTransactionManager *log = CResourceHandler::GetInstance()->GetTransactionManager())
        log->AddRecord(0, quint8(transactionType), message, phoneNum, success ? 1 : 0, QString(),
                       vexa::platform::Clock::Now());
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
