/*
 * Reads query results from an SQLite file through a fixed-name connection made and removed within
 * each call, so calls must not overlap. SqliteNumbers builds on SqliteRows, keeping each row's
 * text before its first '|'.
 */
#include "sqlitefile.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

namespace vexa::test {

QStringList SqliteRows(const QString &file, const QString &sql)
{
    const QString name = QStringLiteral("sqlitefile");
    QStringList rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        // A failure is recorded, but the function goes on and returns whatever rows it got,
        // possibly none.
        EXPECT_TRUE(db.open()) << file.toStdString();
        QSqlQuery query(db);
        EXPECT_TRUE(query.exec(sql)) << query.lastError().text().toStdString();
        while (query.next()) {
            QStringList columns;
            for (int i = 0; i < query.record().count(); ++i)
                columns << query.value(i).toString();
            rows << columns.join(QLatin1Char('|'));
        }
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

QList<int> SqliteNumbers(const QString &file, const QString &sql)
{
    QList<int> numbers;
    for (const QString &row : SqliteRows(file, sql))
        numbers << row.section(QLatin1Char('|'), 0, 0).toInt();
    return numbers;
}

} // namespace vexa::test
