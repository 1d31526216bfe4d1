/*
 * Maps accounts records to rows of the "Accounts" table: the table layout and its two indexes, an
 * insert, rewrites of the first row with an ID, and selects by ID, by reference number and by date
 * range. Every statement runs through the CToolsOperation the caller holds. RecordColumns fixes
 * the column order, and RecordValues and RecordFromRow both follow it. Reads pass each row to a
 * callback, which returns false once it has what it needs and true to go on.
 */
#include "accountsset.h"

#include "toolsoperation.h"

#include <QSqlQuery>

using vexa::platform::ColumnKind;
using vexa::platform::Database;
using vexa::platform::Schema;

namespace {

// Every column but the key, in the order of the statements below.
const char *const RecordColumns
    = "\"ApptBookID\", \"CustomerName\", \"AssistantName\", \"DateTime\", \"PaymentType\", "
      "\"ReferenceNum\", \"Remarks\", \"LastModified\"";

QVariantList RecordValues(const CAccountsItem &r)
{
    // The order must follow RecordColumns, since these eight values bind to the eight placeholders
    // after the key. Both times go to local time before ToDb.
    return {r.ApptBookID,    r.CustomerName,
            r.AssistantName, Database::ToDb(r.DateTime.toLocalTime()),
            r.PaymentType,   r.ReferenceNum,
            r.Remarks,       Database::ToDb(r.LastModified.toLocalTime())};
}

// Columns 1 to 9 of a row selected as "AccountsID, RecordColumns".
CAccountsItem RecordFromRow(const QSqlQuery &row)
{
    CAccountsItem r;
    // Index 0 is the key; 1 to 8 follow RecordColumns in order.
    r.AccountsID = row.value(0).toInt();
    r.ApptBookID = row.value(1).toInt();
    r.CustomerName = row.value(2).toString();
    r.AssistantName = row.value(3).toString();
    r.DateTime = Database::DateFromDb(row.value(4));
    r.PaymentType = row.value(5).toInt();
    r.ReferenceNum = row.value(6).toString();
    r.Remarks = row.value(7).toString();
    r.LastModified = Database::DateFromDb(row.value(8));
    return r;
}

QString SelectRecord()
{
    return QStringLiteral("SELECT \"AccountsID\", %1 FROM \"Accounts\"")
        .arg(QLatin1String(RecordColumns));
}

} // namespace

vexa::platform::TableSpec CAccountsSet::Spec()
{
    return {QString::fromLatin1(Table),
            {{"AccountsID", ColumnKind::Integer},
             {"ApptBookID", ColumnKind::Integer},
             {"CustomerName", ColumnKind::Text},
             {"AssistantName", ColumnKind::Text},
             {"DateTime", ColumnKind::DateTime},
             {"PaymentType", ColumnKind::Integer},
             {"ReferenceNum", ColumnKind::Text},
             {"Remarks", ColumnKind::Text},
             {"LastModified", ColumnKind::DateTime}},
            {}};
}

QStringList CAccountsSet::Indexes()
{
    return {Schema::CreateIndex(Table, "AccountsByID", {"AccountsID"}),
            Schema::CreateIndex(Table, "AccountsByDateTime", {"DateTime"})};
}

bool CAccountsSet::Insert(CToolsOperation &op, const CAccountsItem &record)
{
    // Nine placeholders: the key first, then the eight RecordValues, matching "AccountsID,
    // RecordColumns".
    return op.Exec(QStringLiteral("INSERT INTO \"Accounts\" (\"AccountsID\", %1) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
                       .arg(QLatin1String(RecordColumns)),
                   QVariantList{record.AccountsID} + RecordValues(record));
}

bool CAccountsSet::UpdateFirst(CToolsOperation &op, const CAccountsItem &record)
{
    // The SET values bind first and the ID last, for the WHERE clause. FirstRowWhere limits the
    // change to the first row with that ID, so only one row changes even when an ID appears twice.
    return op.Exec(QStringLiteral("UPDATE \"Accounts\" SET \"ApptBookID\" = ?, "
                                  "\"CustomerName\" = ?, \"AssistantName\" = ?, \"DateTime\" = ?, "
                                  "\"PaymentType\" = ?, \"ReferenceNum\" = ?, \"Remarks\" = ?, "
                                  "\"LastModified\" = ? WHERE ")
                       + CToolsOperation::FirstRowWhere(Table, "AccountsID"),
                   RecordValues(record) + QVariantList{record.AccountsID});
}

bool CAccountsSet::SetReferenceNumFirst(CToolsOperation &op, qint32 accountsID,
                                        const QString &referenceNum)
{
    return op.Exec(QStringLiteral("UPDATE \"Accounts\" SET \"ReferenceNum\" = ? WHERE ")
                       + CToolsOperation::FirstRowWhere(Table, "AccountsID"),
                   {referenceNum, accountsID});
}

bool CAccountsSet::FindFirst(CToolsOperation &op, qint32 accountsID, CAccountsItem &record,
                             bool &found)
{
    found = false;
    // ORDER BY TableOrder with LIMIT 1 gives the first row with the ID. The callback returns false
    // to stop after it, and found stays false when there is no row.
    return op.Select(SelectRecord() + QStringLiteral(" WHERE \"AccountsID\" = ? ORDER BY ")
                         + CToolsOperation::TableOrder() + QStringLiteral(" LIMIT 1"),
                     {accountsID}, [&](const QSqlQuery &row) {
                         // RecordFromRow builds a fresh record, so the items are carried across it
                         // and items a caller already gathered survive.
                         auto items = std::move(record.items);
                         record = RecordFromRow(row);
                         record.items = std::move(items);
                         found = true;
                         return false;
                     });
}

bool CAccountsSet::FindIDByReferenceNum(CToolsOperation &op, const QString &referenceNum,
                                        qint32 &accountsID)
{
    // Compared here, not in SQL: the databases fold letter case differently beyond ASCII.
    accountsID = 0;
    return op.Select(QStringLiteral("SELECT \"AccountsID\", \"ReferenceNum\" FROM \"Accounts\" "
                                    "ORDER BY ")
                         + CToolsOperation::TableOrder(),
                     {}, [&](const QSqlQuery &row) {
                         // compare is non-zero on a mismatch, so the walk goes on. The first match
                         // in table order sets the ID and stops it. "r12" finds "R12", but not
                         // "R12 [Void]".
                         if (row.value(1).toString().compare(referenceNum, Qt::CaseInsensitive))
                             return true;
                         accountsID = row.value(0).toInt();
                         return false;
                     });
}

bool CAccountsSet::SelectDated(CToolsOperation &op, const QDateTime &from, const QDateTime &until,
                               const std::function<void(CAccountsItem &&)> &onRecord)
{
    // Half-open range: from included, until excluded. AccountsID order comes first, the order
    // QueryAccounts needs to pair records with their items by key.
    return op.Select(SelectRecord()
                         + QStringLiteral(" WHERE \"DateTime\" >= ? AND \"DateTime\" < ? "
                                          "ORDER BY \"AccountsID\", ")
                         + CToolsOperation::TableOrder(),
                     {Database::ToDb(from), Database::ToDb(until)}, [&](const QSqlQuery &row) {
                         onRecord(RecordFromRow(row));
                         return true;
                     });
}
