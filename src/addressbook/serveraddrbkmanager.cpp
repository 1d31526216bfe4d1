/*
 * Runs the address-book engine directly against the extension data source's tables. New contacts
 * and groups are numbered one above the largest ID stored.
 */
#include "serveraddrbkmanager.h"

#include "platform/database.h"

CServerAddrBkManager::CServerAddrBkManager(IAddrBkHost *host)
    : CAddrBkEngine(host, QLatin1String(vexa::platform::Database::ExtSource), false)
{
}

int CServerAddrBkManager::Init()
{
    if (const int code = PrepareEngine())
        return code;
    QString error;
    // Makes sure the tables exist; a failure is reported and returned as DatabaseFailed.
    if (!Table().EnsureTables(&error)) {
        ReportDatabaseError(QStringLiteral("Opening the address book"), error);
        return DatabaseFailed;
    }
    return Ok;
}

void CServerAddrBkManager::CleanUp()
{
    ReleaseContactInfo();
}

long CServerAddrBkManager::HighestIn(bool (CUserSet::*read)(long &, QString *) const,
                                     const QString &operation) const
{
    long value = 0;
    QString error;
    // Calls the given CUserSet reader through the member pointer, so both ID kinds share one error
    // path.
    if (!(Table().*read)(value, &error)) {
        ReportDatabaseError(operation, error);
        return -1;
    }
    return value;
}

long CServerAddrBkManager::GetHighestID()
{
    // A read failure (-1) is reported, then returned as 0.
    return std::max(0L,
                    HighestIn(&CUserSet::MaxUserID, QStringLiteral("Reading the highest UserID")));
}

long CServerAddrBkManager::GetHighestGrpID()
{
    return std::max(0L,
                    HighestIn(&CUserSet::MaxGrpID, QStringLiteral("Reading the highest GrpID")));
}

bool CServerAddrBkManager::AllocateUserIDs(long, long &first)
{
    // The count is not used. An empty table gives max 0, so first is 1; a failed read gives first
    // 0 and false.
    const long max = HighestIn(&CUserSet::MaxUserID, QStringLiteral("Numbering new contacts"));
    first = max + 1;
    return max >= 0;
}

bool CServerAddrBkManager::AllocateGrpID(long &grpID)
{
    const long max = HighestIn(&CUserSet::MaxGrpID, QStringLiteral("Numbering a new group"));
    grpID = max + 1;
    return max >= 0;
}
