/*
 * Keeps the SMS requests the scanner has fetched but not yet submitted as rows of the
 * SMSRequestQueue table in the main data source. EnsureTable must succeed before the others are
 * used. Add writes a whole reply under the LockName() serialised write, Oldest reads rows back in
 * RequestID order, and Take deletes one row inside a caller's transaction that also queues its
 * SMS. Count lets the caller decide whether to ask the service for more.
 */
#include "smsrequestqueue.h"

#include "platform/schema.h"
#include "platform/serialisedwrite.h"

#include <QSqlQuery>

using vexa::platform::ColumnKind;
using vexa::platform::Database;
using vexa::platform::Schema;
using vexa::platform::SerialisedWrite;
using vexa::platform::SqlResult;

namespace {

const QString Source = QString::fromLatin1(Database::MainSource);

} // namespace

// RequestID is an automatic key, so it rises in insertion order; Oldest relies on that order to
// return the oldest requests first.
SqlResult CSMSRequestQueue::EnsureTable()
{
    return Database::EnsureSchema(
        Source, {Schema::CreateTable(Source, {QStringLiteral("SMSRequestQueue"),
                                              {{"RequestID", ColumnKind::AutoKey},
                                               {"PhoneNum", ColumnKind::Text, 32},
                                               {"Message", ColumnKind::LongText},
                                               {"ReceivedTime", ColumnKind::DateTime}},
                                              {}})});
}

SqlResult CSMSRequestQueue::Add(const std::vector<SMSRequest> &requests,
                                const QDateTime &received)
{
    // The first failing insert's result is returned at once, so the records after it are not
    // tried. All records share the same received time.
    return SerialisedWrite::Run(Source, LockName(), [&]() -> SqlResult {
        for (const SMSRequest &request : requests)
            if (SqlResult step = Database::Exec(
                    Source,
                    QStringLiteral("INSERT INTO \"SMSRequestQueue\" (\"PhoneNum\", \"Message\", "
                                   "\"ReceivedTime\") VALUES (?, ?, ?)"),
                    {request.number, request.message, Database::ToDb(received)});
                !step)
                return step;
        // An empty list still succeeds, with a count of zero.
        return SqlResult{true, {}, int(requests.size()), false};
    });
}

SqlResult CSMSRequestQueue::Oldest(qsizetype count, std::vector<Entry> &out)
{
    // Rows are appended to out, which is not cleared first. For example, with count 50 and 120
    // rows, the 50 lowest RequestIDs are returned.
    return Database::Select(Source,
                            QStringLiteral("SELECT \"RequestID\", \"PhoneNum\", \"Message\" FROM "
                                           "\"SMSRequestQueue\" ORDER BY \"RequestID\" LIMIT ?"),
                            {qlonglong(count)}, [&out](const QSqlQuery &row) {
                                Entry entry;
                                entry.requestID = row.value(0).toLongLong();
                                entry.request.number = row.value(1).toString();
                                entry.request.message = row.value(2).toString();
                                out.push_back(std::move(entry));
                                return true;
                            });
}

SqlResult CSMSRequestQueue::Count(int &count)
{
    count = 0;
    // If the query yields no row, count keeps the 0 set above.
    return Database::Select(Source, QStringLiteral("SELECT COUNT(*) FROM \"SMSRequestQueue\""),
                            {}, [&count](const QSqlQuery &row) {
                                count = row.value(0).toInt();
                                // The callback returns false to stop after the single aggregate
                                // row.
                                return false;
                            });
}

SqlResult CSMSRequestQueue::Take(qint64 requestID, bool &taken)
{
    const SqlResult removed = Database::Exec(
        Source, QStringLiteral("DELETE FROM \"SMSRequestQueue\" WHERE \"RequestID\" = ?"),
        {requestID});
    // No deleted row means another program already took the request. In that case removed is still
    // a success, so the caller must check taken rather than the result.
    taken = removed && removed.rowsAffected == 1;
    return removed;
}
