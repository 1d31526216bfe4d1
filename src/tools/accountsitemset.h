#pragma once

#include "accountsitem.h"
#include "platform/schema.h"

#include <functional>

class CToolsOperation;

// The [AccountsItem] table: one row per line item, tied to its record by AccountsID. Every call
// runs inside the caller's operation; "first" means first in the order of the table.
class CAccountsItemSet
{
public:
    static constexpr const char *Table = "AccountsItem";

    static vexa::platform::TableSpec Spec();
    static QStringList Indexes();

    static bool Insert(CToolsOperation &op, qint32 accountsID, const CAccountsSubItem &item);
    static bool DeleteOfAccount(CToolsOperation &op, qint32 accountsID);
    static bool DeleteFirst(CToolsOperation &op, qint32 accountsItemID);
    // Appends the record's items in table order.
    static bool ReadOfAccount(CToolsOperation &op, qint32 accountsID,
                              std::vector<CAccountsSubItem> &items);
    // The AccountsID of the first row with the item ID; 0 when none.
    static bool FindAccountsID(CToolsOperation &op, qint32 accountsItemID, qint32 &accountsID);
    // The items of the records dated from `from` up to just before `until`, by AccountsID and
    // then in table order.
    static bool SelectDated(CToolsOperation &op, const QDateTime &from, const QDateTime &until,
                            const std::function<void(qint32, CAccountsSubItem &&)> &onItem);
};
