#pragma once

#include "addressbook/user.h"
#include "platform/progress.h"

#include <QStringList>
#include <vector>

class CBaseAddrBkManager;
class QWidget;

namespace vexa::ui {

// The records of an import after validation: the failed ones carry the reason in GrpIDList.
struct ValidatedImport
{
    std::vector<CUser> passed;
    std::vector<CUser> failed;
};

// Validates every record with the engine (the layout's normalisation and, with DuplicationCheck
// on, the UserID of the contact with the same mobile). Stops early, with what it has, when the
// progress is cancelled; false then.
bool ValidateImport(CBaseAddrBkManager &addrBk, std::vector<CUser> records, ValidatedImport &out,
                    platform::IProgress &progress);

// How storing ended.
struct StoreOutcome
{
    int result = 0;      // 0, CBaseAddrBkManager::DatabaseFailed or CBaseAddrBkManager::Cancelled
    int stored = 0;      // passed records stored, from the first
    QString failedGroup; // a new group that could not be created: nothing was stored
};

// Creates the new groups the records name, then stores the passed records in chunks of
// ImportChunk, one transaction each, checking for Cancel between chunks. A failure or a Cancel
// keeps the chunks already stored.
inline constexpr int ImportChunk = 500;
StoreOutcome StoreImport(CBaseAddrBkManager &addrBk, std::vector<CUser> &passed,
                         const QStringList &newGroups, platform::IProgress &progress);

// The message that tells how storing ended when it did not store everything; empty when it did.
QString StoreOutcomeText(const StoreOutcome &outcome, const std::vector<CUser> &passed);

// The "Import Address Book" command: choose the file, map the columns, validate, show the
// report and, on "Proceed", store. True when the report was reached (confirmed or not): the
// caller then refreshes the contact page.
bool RunAddressBookImport(QWidget *parent);

} // namespace vexa::ui
