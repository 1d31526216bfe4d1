#pragma once

#include "mcitem.h"
#include "platform/schema.h"

#include <functional>

class CToolsOperation;

// The [MC] table: one row per certificate or time chit, MCId numbered by the database. Every
// call runs inside the caller's operation.
class CMCSet
{
public:
    static constexpr const char *Table = "MC";

    static vexa::platform::TableSpec Spec();

    // Stores every column but MCId as the item holds it.
    static bool Insert(CToolsOperation &op, const CMCItem &item);
    // Every row, in table order.
    static bool ReadAll(CToolsOperation &op, const std::function<void(CMCItem &&)> &onItem);
    static bool SetType(CToolsOperation &op, qint32 mcId, quint8 type);
};
