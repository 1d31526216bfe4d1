/*
 * Runs a statement on the main data source and returns each selected row as its columns' text
 * joined by '|', failing the running test when the select fails.
 */
#include "toolsenginetest.h"

#include "platform/database.h"

#include <QSqlQuery>
#include <QSqlRecord>

using vexa::platform::Database;

QStringList MainRows(const QString &sql)
{
    QStringList rows;
    EXPECT_TRUE(Database::Select(Database::MainSource, sql, {}, [&](const QSqlQuery &q) {
        QStringList columns;
        for (int i = 0; i < q.record().count(); ++i)
            columns << q.value(i).toString();
        rows << columns.join(QLatin1Char('|'));
        return true;
    }));
    return rows;
}
