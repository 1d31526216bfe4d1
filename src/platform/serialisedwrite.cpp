#include "serialisedwrite.h"

#include "schema.h"

#include <QSqlQuery>
#include <algorithm>

namespace vexa::platform {

SqlResult SerialisedWrite::Run(const QString &dataSource, const QString &lockName,
                               const std::function<SqlResult()> &work)
{
    // Inside another Run on this thread, the work joins that transaction: the outer commit or
    // rollback decides, and a transient failure is left to the outer Run to try again, which runs
    // this work again as part of its own.
    const int attempts = Transaction::IsOpen(dataSource) ? 1 : Attempts;
    SqlResult result;
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        Transaction transaction(dataSource, lockName);
        if (!transaction.IsActive()) {
            result = SqlResult{false, transaction.Error(), 0, transaction.Transient()};
        } else {
            result = work();
            if (result) {
                const int rows = result.rowsAffected;
                result = transaction.Commit();
                result.rowsAffected = rows;
            }
        }
        if (result || !result.transient)
            return result;
    }
    return result;
}

SqlResult SerialisedWrite::NextId(const QString &dataSource, const QString &table,
                                  const QString &column, qint64 &next, qint64 atLeast)
{
    // An empty table holds no ID: the caller's atLeast alone decides (-1 makes the first ID 0).
    qint64 highest = atLeast;
    const SqlResult result = Database::Select(
        dataSource,
        QStringLiteral("SELECT MAX(%1) FROM %2").arg(Schema::Quote(column), Schema::Quote(table)),
        {}, [&](const QSqlQuery &row) {
            if (!row.value(0).isNull())
                highest = row.value(0).toLongLong();
            return false;
        });
    if (result)
        next = std::max(highest, atLeast) + 1;
    return result;
}

SqlResult SerialisedWrite::InsertNumbered(const QString &dataSource, const QString &table,
                                          const QString &idColumn, qint64 atLeast,
                                          const std::function<SqlResult(qint64)> &insert,
                                          qint64 *id)
{
    qint64 next = 0;
    const SqlResult result = Run(dataSource, table, [&] {
        SqlResult step = NextId(dataSource, table, idColumn, next, atLeast);
        return step ? insert(next) : step;
    });
    if (result && id)
        *id = next;
    return result;
}

} // namespace vexa::platform
