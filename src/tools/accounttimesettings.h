#pragma once

#include "accounttimingitem.h"
#include "platform/schema.h"

#include <vector>

class CToolsOperation;

// The [AccountTimeSettings] table: the day's time slots. Its three rows are made with the table;
// the program then only changes their times.
class CAccountTimeSettings
{
public:
    static constexpr const char *Table = "AccountTimeSettings";

    static vexa::platform::TableSpec Spec();
    // Adds morning (00:00-11:59), afternoon (12:00-17:59) and night (18:00-23:59) to an empty
    // table.
    static bool SeedWhenEmpty(CToolsOperation &op);
    // Appends every row in table order.
    static bool ReadAll(CToolsOperation &op, std::vector<CAccountTimingItem> &slots);
    // Every row of the slot gets the two times.
    static bool SetTimes(CToolsOperation &op, qint32 timeSlotID, const QDateTime &from,
                         const QDateTime &to);
};
