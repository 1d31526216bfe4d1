#include "tablehelpers.h"

#include "platform/database.h"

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
