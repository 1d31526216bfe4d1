#pragma once

#include "medicationentity.h"
#include "platform/schema.h"

#include <functional>

class CToolsOperation;

// The [MedicationItem] table: the items of every record, each row naming its record by
// MedicationRecordID. Every call runs inside the caller's operation.
class CMedicationItemSet
{
public:
    static constexpr const char *Table = "MedicationItem";

    static vexa::platform::TableSpec Spec();
    static QStringList Indexes();

    static bool Insert(CToolsOperation &op, qint32 recordID, const CMedicationItemEntity &item);
    static bool DeleteOfRecord(CToolsOperation &op, qint32 recordID);
    // The items of the records dated from `from` up to just before `until`, by
    // MedicationRecordID and, within a record, in the order they were stored.
    static bool SelectDated(CToolsOperation &op, const QDateTime &from, const QDateTime &until,
                            const std::function<void(qint32, CMedicationItemEntity &&)> &onItem);
};
