#include "httpsmsservices.h"

#include "agents/transactionmanager.h"
#include "core/resourcehandler.h"

void AddHTTPSMSTransactionRecord(const HTTPSMS_TRANSACTION &row)
{
    // The result is not looked at: a row the log cannot take does not stop the sending.
    if (CTransactionManager *log = CResourceHandler::GetInstance()->GetTransactionManager())
        log->AddRecord(row.AgentID, quint8(row.TransactionType), row.Message, row.PhoneNum,
                       row.Success, row.IMSI, row.DateTime);
}
