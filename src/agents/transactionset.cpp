/*
 * Stores and reads transaction-log rows in the TransactionRecord table of one data source, through
 * the platform Database helpers. EnsureTable creates or extends the table and its DateTime index.
 * The insert calls write a row either with the ID it carries or with a fresh one chosen inside
 * SerialisedWrite, running the row's claim first and its alongside work after the insert. Readers
 * map each result row through RowFrom, whose column indices follow the order of Columns. Delete
 * and PhoneNumbers first sort the IDs and remove duplicates.
 */
#include "transactionset.h"

#include "platform/database.h"
#include "platform/schema.h"
#include "platform/serialisedwrite.h"

#include <QSqlQuery>
#include <algorithm>

using vexa::platform::ColumnKind;
using vexa::platform::Database;
using vexa::platform::Schema;
using vexa::platform::SerialisedWrite;
using vexa::platform::SqlResult;
using vexa::platform::TableSpec;

namespace {

// This order fixes the indices RowFrom reads, so a new column has to be added in both places at
// the same position.
const QString Columns = QStringLiteral(
    "\"TransactionID\", \"DateTime\", \"AgentID\", \"UserID\", \"IMSI\", \"TransactionType\", "
    "\"Message\", \"PhoneNum\", \"Success\", \"Reason\"");

// DateTime goes through DateFromDb, the counterpart of the ToDb conversion used when writing and
// when binding ReadByDate's bounds.
TransactionRow RowFrom(const QSqlQuery &query)
{
    TransactionRow row;
    row.record.TransactionID = long(query.value(0).toLongLong());
    row.record.DateTime = Database::DateFromDb(query.value(1));
    row.record.AgentID = long(query.value(2).toLongLong());
    row.record.UserID = long(query.value(3).toLongLong());
    row.record.IMSI = query.value(4).toString();
    row.TransactionType = quint8(query.value(5).toUInt());
    row.record.Message = query.value(6).toString();
    row.record.PhoneNum = query.value(7).toString();
    row.record.Success = query.value(8).toInt();
    row.record.Reason = query.value(9).toString();
    return row;
}

// Each ID once, ascending: the order in which rows are acted on whatever order the caller used.
std::vector<long> AscendingUnique(std::vector<long> ids)
{
    // Example: {7, 3, 7} becomes {3, 7}.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

} // namespace

CTransactionSet::CTransactionSet(QString dataSource) : m_dataSource(std::move(dataSource)) {}

// The statements go to EnsureSchema in this order: create the table, add any missing columns, then
// the index that ReadByDate's ranges use.
bool CTransactionSet::EnsureTable(QString *error) const
{
    // The ID is the table's key, so two rows can never share one.
    const TableSpec table{QStringLiteral("TransactionRecord"),
                          {{QStringLiteral("TransactionID"), ColumnKind::AutoKey},
                           {QStringLiteral("DateTime"), ColumnKind::DateTime},
                           {QStringLiteral("AgentID"), ColumnKind::Integer},
                           {QStringLiteral("UserID"), ColumnKind::Integer},
                           {QStringLiteral("IMSI"), ColumnKind::Text},
                           {QStringLiteral("TransactionType"), ColumnKind::SmallInteger},
                           {QStringLiteral("Message"), ColumnKind::LongText},
                           {QStringLiteral("PhoneNum"), ColumnKind::Text},
                           {QStringLiteral("Success"), ColumnKind::Integer},
                           {QStringLiteral("Reason"), ColumnKind::LongText}},
                          {}};
    // A log written by an earlier version gains the columns it lacks, its rows kept.
    QStringList statements{Schema::CreateTable(m_dataSource, table)};
    statements << Schema::AddMissingColumns(m_dataSource, table);
    statements << Schema::CreateIndex(QStringLiteral("TransactionRecord"),
                                      QStringLiteral("TransactionRecordByDateTime"),
                                      {QStringLiteral("DateTime")});
    const auto result = Database::EnsureSchema(m_dataSource, statements);
    if (error)
        *error = result.error;
    return result.ok;
}

// Only raises highest, so the caller's value is kept when the table's maximum is lower. On an
// empty table MAX gives NULL, which reads as 0.
bool CTransactionSet::HighestID(long &highest) const
{
    return Database::Select(
               m_dataSource,
               QStringLiteral("SELECT MAX(\"TransactionID\") FROM \"TransactionRecord\""), {},
               [&](const QSqlQuery &row) {
                   highest = std::max(highest, long(row.value(0).toLongLong()));
                   // False stops the read after the single row the aggregate returns.
                   return false;
               })
        .ok;
}

// The ID is bound explicitly even though the column is AutoKey, so the caller always chooses the
// number; TransactionID is listed last in both the column list and the values.
SqlResult CTransactionSet::InsertRow(const TransactionRow &row) const
{
    const CTransactionQueryResult &r = row.record;
    return Database::Exec(
        m_dataSource,
        QStringLiteral("INSERT INTO \"TransactionRecord\" (\"DateTime\", \"AgentID\", "
                       "\"UserID\", \"IMSI\", \"TransactionType\", \"Message\", "
                       "\"PhoneNum\", \"Success\", \"Reason\", \"TransactionID\") VALUES "
                       "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {Database::ToDb(r.DateTime), qlonglong(r.AgentID), qlonglong(r.UserID), r.IMSI,
         int(row.TransactionType), r.Message, r.PhoneNum, r.Success, r.Reason,
         qlonglong(r.TransactionID)});
}

namespace {

// The row's claim, when it has one: *skip is set when another writer recorded it already.
SqlResult Claim(const TransactionRow &row, bool &skip)
{
    skip = false;
    // A row without a claim counts as claimed: the result is a success with nothing skipped.
    if (!row.claim)
        return SqlResult{true, {}, 0, false};
    SqlResult claimed = row.claim();
    // A failed claim does not set skip; its failure is returned instead. Only a successful claim
    // that changed no rows means another writer got there first.
    skip = claimed && claimed.rowsAffected == 0;
    return claimed;
}

} // namespace

bool CTransactionSet::Insert(const TransactionRow &row, QString *error) const
{
    // Only a row with a claim or alongside work goes through SerialisedWrite; a plain row is
    // inserted directly.
    const SqlResult result
        = row.alongside || row.claim
              ? SerialisedWrite::Run(m_dataSource, QStringLiteral("TransactionRecord"),
                                     [&] {
                                         bool skip = false;
                                         SqlResult claimed = Claim(row, skip);
                                         // A skipped row returns the claim's successful result, so
                                         // Insert reports true without writing anything.
                                         if (!claimed || skip)
                                             return claimed;
                                         SqlResult inserted = InsertRow(row);
                                         // The alongside work runs only after a successful insert,
                                         // and its result becomes the result of the whole write.
                                         return inserted && row.alongside ? row.alongside()
                                                                          : inserted;
                                     })
              : InsertRow(row);
    if (!result && error)
        *error = result.error;
    return result.ok;
}

bool CTransactionSet::InsertNumbered(TransactionRow &row, long atLeast, QString *error) const
{
    return InsertNumberedWith(row, atLeast, error, {});
}

bool CTransactionSet::InsertNumberedWith(
    TransactionRow &row, long atLeast, QString *error,
    const std::function<vexa::platform::SqlResult(long id)> &alongside) const
{
    // "Highest + 1" under the log's lock: programs on several PCs sharing the table number one
    // after the other, so no two rows get one ID.
    TransactionRow numbered = row;
    // id receives the number SerialisedWrite handed out; skip records whether the claim turned the
    // row down.
    qint64 id = 0;
    bool skip = false;
    const SqlResult result = SerialisedWrite::InsertNumbered(
        m_dataSource, QStringLiteral("TransactionRecord"), QStringLiteral("TransactionID"), atLeast,
        [&](qint64 next) {
            SqlResult inserted = Claim(numbered, skip);
            if (!inserted || skip)
                return inserted;
            // The ID goes onto the copy, so the caller's row changes only after the whole write
            // succeeds.
            numbered.record.TransactionID = long(next);
            inserted = InsertRow(numbered);
            if (inserted && numbered.alongside)
                inserted = numbered.alongside();
            // The caller's extra work gets the new ID, for example to store it next to the row,
            // and runs after the row's own alongside work.
            return inserted && alongside ? alongside(long(next)) : inserted;
        },
        &id);
    if (!result) {
        if (error)
            *error = result.error;
        return false;
    }
    // A skipped row gets 0 instead of the unused number, so the caller can tell it apart from a
    // row that was written.
    row.record.TransactionID = skip ? 0 : long(id);
    return true;
}

bool CTransactionSet::InsertNumbered(std::vector<TransactionRow> &rows, long atLeast,
                                     QString *error) const
{
    // IDs are gathered here and copied into rows only after Run succeeds, so a failed batch leaves
    // every row's ID as it was.
    std::vector<long> ids(rows.size(), 0);
    const SqlResult result = SerialisedWrite::Run(
        m_dataSource, QStringLiteral("TransactionRecord"), [&]() -> SqlResult {
            // last starts at atLeast and is raised to each ID handed out; it is then passed to
            // NextId as the lower bound for the next row.
            qint64 last = atLeast;
            for (size_t i = 0; i < rows.size(); ++i) {
                // Works on a copy, so rows is never changed inside the transaction.
                TransactionRow numbered = rows[i];
                // Reset so that a skipped row reports 0, even if an earlier run of this callback
                // had set it.
                ids[i] = 0;
                bool skip = false;
                SqlResult step = Claim(numbered, skip);
                if (!step)
                    return step;
                if (skip)
                    continue;
                // A row that already carries a positive ID keeps it; only rows at 0 or below get a
                // new number.
                if (numbered.record.TransactionID > 0) {
                    step = InsertRow(numbered); // numbered by an earlier try
                } else {
                    qint64 next = 0;
                    step
                        = SerialisedWrite::NextId(m_dataSource, QStringLiteral("TransactionRecord"),
                                                  QStringLiteral("TransactionID"), next, last);
                    if (!step)
                        return step;
                    numbered.record.TransactionID = long(next);
                    last = next;
                    step = InsertRow(numbered);
                }
                if (step && numbered.alongside)
                    step = numbered.alongside();
                if (!step)
                    return step;
                ids[i] = numbered.record.TransactionID;
            }
            return SqlResult{true, {}, int(rows.size()), false};
        });
    if (!result) {
        if (error)
            *error = result.error;
        return false;
    }
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i].record.TransactionID = ids[i];
    return true;
}

// found stays false, and the call still returns true, when no row has this ID.
bool CTransactionSet::ReadOne(long transactionID, CTransactionQueryResult &record,
                              bool &found) const
{
    found = false;
    return Database::Select(m_dataSource,
                            QStringLiteral("SELECT %1 FROM \"TransactionRecord\" WHERE "
                                           "\"TransactionID\" = ?")
                                .arg(Columns),
                            {qlonglong(transactionID)},
                            [&](const QSqlQuery &query) {
                                record = RowFrom(query).record;
                                found = true;
                                return false;
                            })
        .ok;
}

bool CTransactionSet::ReadByDate(const std::function<bool(const TransactionRow &)> &onRow) const
{
    return ReadByDate(QDateTime(), QDateTime(), onRow);
}

bool CTransactionSet::ReadByDate(const QDateTime &from, const QDateTime &until,
                                 const std::function<bool(const TransactionRow &)> &onRow) const
{
    // Built only from the valid bounds: with both valid it reads "WHERE DateTime >= ? AND DateTime
    // < ?", with the values bound in that order.
    QString where;
    QVariantList values;
    if (from.isValid()) {
        where += QStringLiteral(" WHERE \"DateTime\" >= ?");
        values << Database::ToDb(from);
    }
    if (until.isValid()) {
        where += where.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ");
        where += QStringLiteral("\"DateTime\" < ?");
        values << Database::ToDb(until);
    }
    // The second sort key, TransactionID, gives rows with the same timestamp a fixed order.
    return Database::Select(
               m_dataSource,
               QStringLiteral("SELECT %1 FROM \"TransactionRecord\"%2 ORDER BY \"DateTime\", "
                              "\"TransactionID\"")
                   .arg(Columns, where),
               values, [&](const QSqlQuery &query) { return onRow(RowFrom(query)); })
        .ok;
}

bool CTransactionSet::Delete(const std::vector<long> &transactionIDs) const
{
    vexa::platform::Transaction transaction(m_dataSource);
    // Returns false, having deleted nothing, when the transaction cannot start.
    if (!transaction.IsActive())
        return false;
    // Sorted and without duplicates, so each ID is deleted once.
    for (long id : AscendingUnique(transactionIDs)) {
        if (!Database::Exec(m_dataSource,
                            QStringLiteral("DELETE FROM \"TransactionRecord\" WHERE "
                                           "\"TransactionID\" = ?"),
                            {qlonglong(id)}))
            return false;
    }
    return transaction.Commit().ok;
}

// Appends to numbers without clearing it first; if a later ID fails, the numbers already appended
// stay in the list.
bool CTransactionSet::PhoneNumbers(const std::vector<long> &transactionIDs,
                                   QStringList &numbers) const
{
    for (long id : AscendingUnique(transactionIDs)) {
        const auto result = Database::Select(
            m_dataSource,
            QStringLiteral("SELECT \"PhoneNum\" FROM \"TransactionRecord\" WHERE "
                           "\"TransactionID\" = ?"),
            {qlonglong(id)}, [&](const QSqlQuery &query) {
                numbers << query.value(0).toString();
                return false;
            });
        if (!result)
            return false;
    }
    return true;
}

// Overwrites Success whatever its earlier value was; no other column changes.
bool CTransactionSet::SetSuccess(long transactionID, int success) const
{
    return Database::Exec(m_dataSource,
                          QStringLiteral("UPDATE \"TransactionRecord\" SET \"Success\" = ? WHERE "
                                         "\"TransactionID\" = ?"),
                          {success, qlonglong(transactionID)})
        .ok;
}
