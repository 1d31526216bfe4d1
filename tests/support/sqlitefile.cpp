#include "sqlitefile.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace vexa::test {

QList<int> SqliteNumbers(const QString &file, const QString &sql)
{
    const QString name = QStringLiteral("sqlitefile");
    QList<int> numbers;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        EXPECT_TRUE(db.open()) << file.toStdString();
        QSqlQuery query(db);
        EXPECT_TRUE(query.exec(sql)) << query.lastError().text().toStdString();
        while (query.next())
            numbers << query.value(0).toInt();
    }
    QSqlDatabase::removeDatabase(name);
    return numbers;
}

} // namespace vexa::test
