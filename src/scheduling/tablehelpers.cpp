#include "tablehelpers.h"

#include "platform/database.h"
#include "platform/schema.h"
#include "platform/serialisedwrite.h"

using vexa::platform::Database;

QString SchedulingSource()
{
    return QString::fromLatin1(Database::MainSource);
}

bool EnsureTableSchema(const QString &dataSource, const QStringList &statements, QString *error)
{
    const auto result = Database::EnsureSchema(dataSource, statements);
    if (error)
        *error = result.error;
    return result.ok;
}

bool NextTableID(const QString &table, const QString &column, int atLeast, int &next)
{
    qint64 value = 0;
    if (!vexa::platform::SerialisedWrite::NextId(SchedulingSource(), table, column, value, atLeast))
        return false;
    next = int(value);
    return true;
}

QString InsertionOrderClause()
{
    return QStringLiteral(" ORDER BY ")
           + vexa::platform::Schema::InsertionOrder(SchedulingSource());
}
