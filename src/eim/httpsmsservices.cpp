#include "httpsmsservices.h"

#include "agents/loggedrow.h"
#include "agents/transactionmanager.h"
#include "core/resourcehandler.h"
#include "platform/sendpermit.h"

void AddHTTPSMSTransactionRecord(const HTTPSMS_TRANSACTION &row)
{
    // A row the log cannot take now waits in the log, which holds the sending meanwhile.
    if (CTransactionManager *log = CResourceHandler::GetInstance()->GetTransactionManager())
        log->AddRecords({LoggedRow(row)});
}

bool IsHTTPSMSSendingHeld()
{
    return CResourceHandler::GetInstance()->IsLogHeld() || !vexa::platform::SendPermit::Granted();
}
