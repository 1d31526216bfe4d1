#pragma once

#include "accountsitem.h"
#include "platform/schema.h"

#include <functional>

class CToolsOperation;

// The [Accounts] table: one row per accounts record, without its items. Every call runs inside
// the caller's operation; "first" means first in the order of the table.
class CAccountsSet
{
public:
    static constexpr const char *Table = "Accounts";

    static vexa::platform::TableSpec Spec();
    static QStringList Indexes();

    static bool Insert(CToolsOperation &op, const CAccountsItem &record);
    // Every column but AccountsID, on the first row with the record's AccountsID.
    static bool UpdateFirst(CToolsOperation &op, const CAccountsItem &record);
    static bool SetReferenceNumFirst(CToolsOperation &op, qint32 accountsID,
                                     const QString &referenceNum);
    // found tells whether a row has the ID; record gets its columns (not its items).
    static bool FindFirst(CToolsOperation &op, qint32 accountsID, CAccountsItem &record,
                          bool &found);
    // The AccountsID of the first row whose ReferenceNum is the text apart from letter case; 0
    // when none.
    static bool FindIDByReferenceNum(CToolsOperation &op, const QString &referenceNum,
                                     qint32 &accountsID);
    // The rows dated from the start of `from` up to just before `until`, by AccountsID.
    static bool SelectDated(CToolsOperation &op, const QDateTime &from, const QDateTime &until,
                            const std::function<void(CAccountsItem &&)> &onRecord);
};
