#include "apptbookset.h"

#include "platform/database.h"
#include "platform/schema.h"
#include "tablehelpers.h"

using vexa::platform::ColumnKind;
using vexa::platform::Database;
using vexa::platform::Schema;

CApptBookSet::CApptBookSet(QString dataSource) : m_dataSource(std::move(dataSource)) {}

bool CApptBookSet::EnsureTable(QString *error) const
{
    const vexa::platform::TableSpec table{QStringLiteral("AppointmentBook"),
                                          {{QStringLiteral("ApptBookID"), ColumnKind::Integer},
                                           {QStringLiteral("ApptBookName"), ColumnKind::Text},
                                           {QStringLiteral("ApptBookDesc"), ColumnKind::Text}},
                                          {}};
    return EnsureTableSchema(m_dataSource, {Schema::CreateTable(m_dataSource, table)}, error);
}

bool CApptBookSet::ReadAll(std::vector<CApptBookItem> &books) const
{
    return Database::Select(m_dataSource,
                            QStringLiteral("SELECT \"ApptBookID\", \"ApptBookName\", "
                                           "\"ApptBookDesc\" FROM \"AppointmentBook\" ORDER BY ")
                                + Schema::InsertionOrder(m_dataSource),
                            {},
                            [&](const QSqlQuery &row) {
                                books.push_back({row.value(0).toInt(), row.value(1).toString(),
                                                 row.value(2).toString()});
                                return true;
                            })
        .ok;
}

bool CApptBookSet::Insert(const CApptBookItem &book) const
{
    return Database::Exec(m_dataSource,
                          QStringLiteral("INSERT INTO \"AppointmentBook\" (\"ApptBookID\", "
                                         "\"ApptBookName\", \"ApptBookDesc\") VALUES (?, ?, ?)"),
                          {book.ApptBookID, book.ApptBookName, book.ApptBookDesc})
        .ok;
}

bool CApptBookSet::Update(int apptBookID, const QString &name, const QString &description) const
{
    return Database::Exec(m_dataSource,
                          QStringLiteral("UPDATE \"AppointmentBook\" SET \"ApptBookName\" = ?, "
                                         "\"ApptBookDesc\" = ? WHERE \"ApptBookID\" = ?"),
                          {name, description, apptBookID})
        .ok;
}

bool CApptBookSet::Delete(int apptBookID) const
{
    return Database::Exec(
               m_dataSource,
               QStringLiteral("DELETE FROM \"AppointmentBook\" WHERE \"ApptBookID\" = ?"),
               {apptBookID})
        .ok;
}
