#include "heldrowtable.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

using vexa::platform::Database;
using vexa::platform::Schema;
using vexa::platform::SqlResult;

CHeldRowTable::CHeldRowTable(QString dataSource, vexa::platform::TableSpec layout)
    : m_dataSource(std::move(dataSource)), m_layout(std::move(layout))
{
}

bool CHeldRowTable::EnsureTable(QString &error) const
{
    // A table an earlier version made gains the columns added since.
    const SqlResult made = Database::EnsureSchema(
        m_dataSource, QStringList{Schema::CreateTable(m_dataSource, m_layout)}
                          + Schema::AddMissingColumns(m_dataSource, m_layout));
    if (!made)
        error = made.error;
    return bool(made);
}

SqlResult CHeldRowTable::Insert(const QVariantList &values, qint64 &id) const
{
    // A table an earlier version made lacks the columns added since until the server side adds
    // them at its start, and a modem may hold a row for it before that (the queue it settles at
    // its own start): those columns are left out then.
    const QSqlRecord existing
        = Database::Connection(m_dataSource).record(Schema::Quote(m_layout.name));
    QStringList columns;
    QStringList marks;
    QVariantList given;
    for (size_t i = 1; i < m_layout.columns.size(); ++i) {
        if (!existing.isEmpty() && !existing.contains(m_layout.columns[i].name))
            continue;
        columns << Schema::Quote(m_layout.columns[i].name);
        marks << QStringLiteral("?");
        given << values.value(qsizetype(i - 1));
    }
    id = 0;
    SqlResult done = Database::Select(
        m_dataSource,
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING %4")
            .arg(Schema::Quote(m_layout.name), columns.join(QStringLiteral(", ")),
                 marks.join(QStringLiteral(", ")), Schema::Quote(m_layout.columns[0].name)),
        given, [&id](const QSqlQuery &row) {
            id = row.value(0).toLongLong();
            return false;
        });
    if (done && id <= 0)
        done = SqlResult{false, QStringLiteral("the table gave no number"), 0, false};
    return done;
}

SqlResult CHeldRowTable::ReadAfter(qint64 afterID,
                                   const std::function<void(const QSqlQuery &)> &onRow) const
{
    QStringList columns;
    for (const vexa::platform::Column &column : m_layout.columns)
        columns << Schema::Quote(column.name);
    const QString key = Schema::Quote(m_layout.columns[0].name);
    return Database::Select(
        m_dataSource,
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 > ? ORDER BY %3")
            .arg(columns.join(QStringLiteral(", ")), Schema::Quote(m_layout.name), key),
        {afterID}, [&onRow](const QSqlQuery &row) {
            onRow(row);
            return true;
        });
}

SqlResult CHeldRowTable::Delete(qint64 id) const
{
    return Database::Exec(
        m_dataSource,
        QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
            .arg(Schema::Quote(m_layout.name), Schema::Quote(m_layout.columns[0].name)),
        {id});
}
