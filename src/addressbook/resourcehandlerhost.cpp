/*
 * Passes each host request to the resource handler singleton, fetched anew on every call, so this
 * class holds no state of its own.
 */
#include "resourcehandlerhost.h"

#include "core/resourcehandler.h"

std::recursive_mutex &ResourceHandlerAddrBkHost::DatabaseLock()
{
    return CResourceHandler::GetInstance()->GetDatabaseLock();
}

void ResourceHandlerAddrBkHost::Log(int level, const QString &text)
{
    CResourceHandler::GetInstance()->Log(level, text);
}

int ResourceHandlerAddrBkHost::PointsPerReferral()
{
    return CResourceHandler::GetInstance()->GetPointsPerReferral();
}
