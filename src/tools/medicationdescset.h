#pragma once

#include "medicationentity.h"
#include "platform/schema.h"

#include <functional>

class CToolsOperation;

// The [MedicationDesc] table: the medication and X-ray names. Every call runs inside the caller's
// operation; "first" means first in the order of the table.
class CMedicationDescSet
{
public:
    static constexpr const char *Table = "MedicationDesc";

    static vexa::platform::TableSpec Spec();

    // Every row in table order.
    static bool ReadAll(CToolsOperation &op, const std::function<void(CMedDescEntity &&)> &onEntry);
    static bool Insert(CToolsOperation &op, const CMedDescEntity &entry);
    // Type and text of the first row with the entry's MedicationID.
    static bool UpdateFirst(CToolsOperation &op, const CMedDescEntity &entry);
    static bool DeleteFirst(CToolsOperation &op, qint32 medicationID);
};
