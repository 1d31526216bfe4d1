#include "httpsmsservices.h"

void AddHTTPSMSTransactionRecord(const HTTPSMS_TRANSACTION &)
{
    // Joins CTransactionManager::AddRecord (through the resource handler) once that exists.
}

QString HTTPSMSMsgTag(int)
{
    // Joins the template editor's GetMsgTag once that exists.
    return {};
}
