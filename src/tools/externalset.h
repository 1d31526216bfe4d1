#pragma once

#include "extrecord.h"
#include "platform/database.h"
#include "platform/schema.h"

#include <functional>

// The [External] table of the extension database ("VexaExt"), through which another program
// hands SMS to this system. The database numbers ItemID; this system never writes it.
class CExternalSet
{
public:
    static constexpr const char *Table = "External";

    // TransactType values.
    enum TransactType : quint8
    {
        Waiting = 0, // written by another program, to be sent
        Taken = 1,   // taken by this system
        Written = 2  // written by this system (AddExternal); never sent
    };

    static vexa::platform::TableSpec Spec();
    static vexa::platform::SqlResult Create();
    // The waiting rows, in table order.
    static vexa::platform::SqlResult SelectWaiting(const std::function<void(CExtRecord &&)> &onRow);
    // Moves the row from one TransactType to another; moved tells whether this call moved it (a
    // program sharing the table may have moved it first).
    static vexa::platform::SqlResult Move(qint32 itemID, quint8 from, quint8 to, bool &moved);
    static vexa::platform::SqlResult Insert(const CExtRecord &record);
};
