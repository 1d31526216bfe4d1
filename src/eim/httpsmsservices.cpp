#include "httpsmsservices.h"

#include "agents/transactionmanager.h"
#include "core/resourcehandler.h"

void AddHTTPSMSTransactionRecord(const HTTPSMS_TRANSACTION &row)
{
    // A row the log cannot take now waits in the log, which holds the sending meanwhile.
    if (CTransactionManager *log = CResourceHandler::GetInstance()->GetTransactionManager())
        log->AddRecord(row.AgentID, quint8(row.TransactionType), row.Message, row.PhoneNum,
                       row.Success, row.IMSI, row.DateTime);
}

bool IsHTTPSMSSendingHeld()
{
    return CResourceHandler::GetInstance()->IsLogHeld();
}
