/*
 * Reads and marks calls in the exchange's own call-log database, reached through the named data
 * source rather than the tools operation. Every select goes through SelectWhere, which fixes the
 * seven columns, appends the foreign table's order when one is known and builds a CCallLogRow per
 * row. Mark then flags one such row by matching its values, since the table has no key of this
 * system's.
 */
#include "calllogset.h"

#include "platform/schema.h"

#include <QSqlQuery>

using vexa::platform::Database;
using vexa::platform::Schema;
using vexa::platform::SqlResult;

namespace {

QString SourceName()
{
    return QString::fromLatin1(CCallLogSet::Source);
}

SqlResult SelectWhere(const QString &condition, const QVariantList &values,
                      const std::function<void(CCallLogRow &&)> &onRow)
{
    // An empty order means the source gives none, and the query then has no ORDER BY.
    const QString order = Schema::ForeignTableOrder(SourceName());
    return Database::Select(
        SourceName(),
        QStringLiteral("SELECT \"RecDate\", \"UCID\", \"CallerDN\", \"Duration\", \"AgentID\", "
                       "\"Split\", \"RecMarked\" FROM \"CallLog\" WHERE ")
            + condition + (order.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + order),
        values, [&](const QSqlQuery &query) {
            CCallLogRow row;
            row.RecDate = Database::DateFromDb(query.value(0));
            row.UCID = query.value(1).toString();
            row.CallerDN = query.value(2).toString();
            row.Duration = query.value(3).toInt();
            row.AgentID = query.value(4).toString();
            row.Split = query.value(5).toString();
            row.RecMarked = query.value(6).toInt();
            onRow(std::move(row));
            return true;
        });
}

// A text read from a NULL column is a null QString, which would bind as NULL again.
QString NotNull(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

} // namespace

bool CCallLogSet::Open(QString *error)
{
    if (!Database::IsConfigured(SourceName())) {
        if (error)
            *error = QStringLiteral("The exchange's call log is not configured");
        return false;
    }
    return Database::Connection(SourceName(), error).isOpen();
}

SqlResult CCallLogSet::Probe()
{
    // The condition is false for every row, so nothing is read, yet the statement still fails when
    // the table or one of the seven columns is missing.
    return SelectWhere(QStringLiteral("1 = 0"), {}, [](CCallLogRow &&) {});
}

SqlResult CCallLogSet::SelectUnmarked(const QDateTime &after, const QDateTime &before,
                                      qint32 minDuration,
                                      const std::function<void(CCallLogRow &&)> &onRow)
{
    return SelectWhere(QStringLiteral("\"RecMarked\" = 0 AND \"RecDate\" > ? AND \"RecDate\" < ? "
                                      "AND \"Duration\" >= ?"),
                       {Database::ToDb(after), Database::ToDb(before), minDuration}, onRow);
}

SqlResult CCallLogSet::SelectDay(const QDate &day, const std::function<void(CCallLogRow &&)> &onRow)
{
    // Half-open range: for day D, from D 00:00 up to but not including D+1 00:00, so a call at
    // midnight belongs to one day only.
    return SelectWhere(QStringLiteral("\"RecDate\" >= ? AND \"RecDate\" < ?"),
                       {Database::ToDb(QDateTime(day, QTime(0, 0))),
                        Database::ToDb(QDateTime(day.addDays(1), QTime(0, 0)))},
                       onRow);
}

SqlResult CCallLogSet::SelectCaller(const QString &number,
                                    const std::function<void(CCallLogRow &&)> &onRow)
{
    // Both sides are lowered, so the number matches whatever letter case the exchange stored.
    return SelectWhere(QStringLiteral("LOWER(\"CallerDN\") = LOWER(?)"), {number}, onRow);
}

SqlResult CCallLogSet::Mark(const CCallLogRow &row, bool &marked)
{
    // The exchange's table has no key of ours: the call is the unmarked row with its values.
    SqlResult result = Database::Exec(
        SourceName(),
        QStringLiteral("UPDATE \"CallLog\" SET \"RecMarked\" = 1 WHERE \"RecMarked\" = 0 AND "
                       "COALESCE(\"UCID\", '') = ? AND COALESCE(\"CallerDN\", '') = ? AND "
                       "COALESCE(\"AgentID\", '') = ? AND COALESCE(\"Split\", '') = ? AND "
                       "\"Duration\" = ?"),
        {NotNull(row.UCID), NotNull(row.CallerDN), NotNull(row.AgentID), NotNull(row.Split),
         row.Duration});
    // Zero changed rows is a successful statement but not a mark: the row was already marked or
    // its values no longer match. RecDate is not part of the match.
    marked = result.ok && result.rowsAffected > 0;
    return result;
}
