#pragma once

#include "medicationentity.h"
#include "platform/schema.h"

#include <functional>

class CToolsOperation;

// The [Medication] table: one row per record, without its items. Every call runs inside the
// caller's operation; "first" means first in the order of the table.
class CMedicationSet
{
public:
    static constexpr const char *Table = "Medication";

    static vexa::platform::TableSpec Spec();
    static QStringList Indexes();

    static bool Insert(CToolsOperation &op, const CMedicationEntity &record);
    // Every column but the key, on the first row with the record's MedicationRecordID.
    static bool UpdateFirst(CToolsOperation &op, const CMedicationEntity &record);
    static bool DeleteFirst(CToolsOperation &op, qint32 recordID);
    static bool Exists(CToolsOperation &op, qint32 recordID, bool &exists);
    // The rows dated from `from` up to just before `until`, by MedicationRecordID.
    static bool SelectDated(CToolsOperation &op, const QDateTime &from, const QDateTime &until,
                            const std::function<void(CMedicationEntity &&)> &onRecord);
};
