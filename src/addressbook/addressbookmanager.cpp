#include "addressbookmanager.h"

#include "platform/database.h"

CAddressBookManager::CAddressBookManager(IAddrBkHost *host)
    : CAddrBkEngine(host, QLatin1String(vexa::platform::Database::MainSource), true)
{
}

int CAddressBookManager::Init()
{
    if (const int code = PrepareEngine())
        return code;
    HighestID = SavedHighestID;
    HighestGrpID = SavedHighestGrpID;
    QString error;
    std::vector<CUser> users;
    std::vector<CUserGrp> groups;
    if (!Table().EnsureTables(&error) || !Table().ReadAll(users, &error)
        || !Table().ReadGroups(groups, &error)) {
        ReportDatabaseError(QStringLiteral("Opening the address book"), error);
        return DatabaseFailed;
    }
    std::lock_guard cache(CacheLock);
    for (const CUser &user : users)
        HighestID = std::max(HighestID, user.UserID);
    for (const CUserGrp &group : groups)
        HighestGrpID = std::max(HighestGrpID, group.GrpID);
    Contacts = std::move(users);
    Groups = std::move(groups);
    ContactsChanged();
    return Ok;
}

void CAddressBookManager::CleanUp()
{
    {
        std::lock_guard cache(CacheLock);
        SetHighestID(HighestID);
        SetHighestGrpID(HighestGrpID);
        HighestID = 0;
        HighestGrpID = 0;
    }
    ReleaseContactInfo();
}

// The counter reaches AddressBook.ini with every allocation, so an ID is never handed out twice,
// even after a run that ended without clean-up. The new IDs lie above the table's highest too: on
// a database another program shares, it may have added rows since this one started. The caller's
// write transaction holds the address book's lock, so no other program numbers meanwhile.
bool CAddressBookManager::AllocateUserIDs(long count, long &first)
{
    long stored = 0;
    QString error;
    if (!Table().MaxUserID(stored, &error)) {
        ReportDatabaseError(QStringLiteral("Numbering new contacts"), error);
        return false;
    }
    std::lock_guard cache(CacheLock);
    first = std::max(HighestID, stored) + 1;
    HighestID = first + count - 1;
    if (count > 0)
        SetHighestID(HighestID);
    return true;
}

bool CAddressBookManager::AllocateGrpID(long &grpID)
{
    long stored = 0;
    QString error;
    if (!Table().MaxGrpID(stored, &error)) {
        ReportDatabaseError(QStringLiteral("Numbering a new group"), error);
        return false;
    }
    std::lock_guard cache(CacheLock);
    grpID = HighestGrpID = std::max(HighestGrpID, stored) + 1;
    SetHighestGrpID(HighestGrpID);
    return true;
}
