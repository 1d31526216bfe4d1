/*
 * Builds and runs the SQL for the line items of accounts records, each call going through the
 * caller's CToolsOperation and returning only whether its statement succeeded. Spec and Indexes
 * describe the table for creation; the other calls insert, delete and read items by record or by
 * item ID. ItemColumns fixes one column order that Insert binds to and ItemFromRow reads from,
 * with an offset so a query may put AccountsID ahead of them.
 */
#include "accountsitemset.h"

#include "toolsoperation.h"

#include <QSqlQuery>

using vexa::platform::ColumnKind;
using vexa::platform::Database;
using vexa::platform::Schema;

namespace {

// Any change here must be matched in ItemFromRow's column offsets and in Insert's bound values.
const char *const ItemColumns = "\"AccountsItemID\", \"Description\", \"Type\", \"AmountPaid\"";

// first is the column index of AccountsItemID in the row: 0 when only ItemColumns are selected, 1
// in SelectDated, where AccountsID is column 0, so there the item comes from columns 1 to 4.
CAccountsSubItem ItemFromRow(const QSqlQuery &row, int first)
{
    CAccountsSubItem item;
    item.AccountsItemID = row.value(first).toInt();
    item.Description = row.value(first + 1).toString();
    item.Type = row.value(first + 2).toInt();
    item.AmountPaid = row.value(first + 3).toDouble();
    return item;
}

} // namespace

vexa::platform::TableSpec CAccountsItemSet::Spec()
{
    return {QString::fromLatin1(Table),
            {{"AccountsID", ColumnKind::Integer},
             {"AccountsItemID", ColumnKind::Integer},
             {"Description", ColumnKind::Text},
             {"Type", ColumnKind::Integer},
             {"AmountPaid", ColumnKind::Double}},
            {}};
}

QStringList CAccountsItemSet::Indexes()
{
    // One index serves the per-record queries on AccountsID, the other the lookups by item ID.
    return {Schema::CreateIndex(Table, "AccountsItemByAccountsID", {"AccountsID"}),
            Schema::CreateIndex(Table, "AccountsItemByID", {"AccountsItemID"})};
}

bool CAccountsItemSet::Insert(CToolsOperation &op, qint32 accountsID, const CAccountsSubItem &item)
{
    // Five placeholders: the record's AccountsID, then the item's four values in ItemColumns
    // order.
    return op.Exec(QStringLiteral("INSERT INTO \"AccountsItem\" (\"AccountsID\", %1) "
                                  "VALUES (?, ?, ?, ?, ?)")
                       .arg(QLatin1String(ItemColumns)),
                   {accountsID, item.AccountsItemID, item.Description, item.Type, item.AmountPaid});
}

bool CAccountsItemSet::DeleteOfAccount(CToolsOperation &op, qint32 accountsID)
{
    return op.Exec(QStringLiteral("DELETE FROM \"AccountsItem\" WHERE \"AccountsID\" = ?"),
                   {accountsID});
}

bool CAccountsItemSet::DeleteFirst(CToolsOperation &op, qint32 accountsItemID)
{
    // FirstRowWhere limits the delete to the first row in table order with that item ID, so when
    // two rows share the ID one call removes only one of them.
    return op.Exec(QStringLiteral("DELETE FROM \"AccountsItem\" WHERE ")
                       + CToolsOperation::FirstRowWhere(Table, "AccountsItemID"),
                   {accountsItemID});
}

bool CAccountsItemSet::ReadOfAccount(CToolsOperation &op, qint32 accountsID,
                                     std::vector<CAccountsSubItem> &items)
{
    return op.Select(QStringLiteral("SELECT %1 FROM \"AccountsItem\" WHERE \"AccountsID\" = ? "
                                    "ORDER BY ")
                             .arg(QLatin1String(ItemColumns))
                         + CToolsOperation::TableOrder(),
                     {accountsID}, [&](const QSqlQuery &row) {
                         items.push_back(ItemFromRow(row, 0));
                         return true;
                     });
}

bool CAccountsItemSet::FindAccountsID(CToolsOperation &op, qint32 accountsItemID,
                                      qint32 &accountsID)
{
    // Reset before the query so a lookup that finds no row leaves 0 even though the call succeeds.
    accountsID = 0;
    return op.Select(QStringLiteral("SELECT \"AccountsID\" FROM \"AccountsItem\" "
                                    "WHERE \"AccountsItemID\" = ? ORDER BY ")
                         + CToolsOperation::TableOrder() + QStringLiteral(" LIMIT 1"),
                     {accountsItemID}, [&](const QSqlQuery &row) {
                         accountsID = row.value(0).toInt();
                         // Returning false stops after the one row; with LIMIT 1 the first row in
                         // table order wins.
                         return false;
                     });
}

bool CAccountsItemSet::SelectDated(CToolsOperation &op, const QDateTime &from,
                                   const QDateTime &until,
                                   const std::function<void(qint32, CAccountsSubItem &&)> &onItem)
{
    // The range is half-open: from 00:00 of one day to 00:00 of the next takes that day's records
    // but not those stamped exactly at the later midnight. Ordering by AccountsID first keeps each
    // record's items together.
    return op.Select(QStringLiteral("SELECT \"AccountsID\", %1 FROM \"AccountsItem\" WHERE "
                                    "\"AccountsID\" IN (SELECT \"AccountsID\" FROM \"Accounts\" "
                                    "WHERE \"DateTime\" >= ? AND \"DateTime\" < ?) "
                                    "ORDER BY \"AccountsID\", ")
                             .arg(QLatin1String(ItemColumns))
                         + CToolsOperation::TableOrder(),
                     {Database::ToDb(from), Database::ToDb(until)}, [&](const QSqlQuery &row) {
                         onItem(row.value(0).toInt(), ItemFromRow(row, 1));
                         return true;
                     });
}
