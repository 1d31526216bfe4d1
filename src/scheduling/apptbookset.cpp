/*
 * Reads and writes the AppointmentBook table of one data source. Each call builds fixed SQL text,
 * passes it with its bound values to Database, and returns the SqlResult it gets back. EnsureTable
 * declares the three columns for Database::EnsureSchema. The other calls address rows by
 * ApptBookID, which the caller picks, since Insert stores the ID as given.
 */
#include "apptbookset.h"

#include "platform/database.h"
#include "platform/schema.h"

using vexa::platform::ColumnKind;
using vexa::platform::Database;
using vexa::platform::Schema;
using vexa::platform::SqlResult;

// Every call goes to this one source; the object holds nothing else.
CApptBookSet::CApptBookSet(QString dataSource) : m_dataSource(std::move(dataSource)) {}

SqlResult CApptBookSet::EnsureTable() const
{
    const vexa::platform::TableSpec table{QStringLiteral("AppointmentBook"),
                                          {{QStringLiteral("ApptBookID"), ColumnKind::Integer},
                                           {QStringLiteral("ApptBookName"), ColumnKind::Text},
                                           {QStringLiteral("ApptBookDesc"), ColumnKind::Text}},
                                          {}};
    return Database::EnsureSchema(m_dataSource, {Schema::CreateTable(m_dataSource, table)});
}

SqlResult CApptBookSet::ReadAll(std::vector<CApptBookItem> &books) const
{
    // The sort term comes from Schema::InsertionOrder for this source. Rows are appended to books,
    // which is not cleared first.
    return Database::Select(m_dataSource,
                            QStringLiteral("SELECT \"ApptBookID\", \"ApptBookName\", "
                                           "\"ApptBookDesc\" FROM \"AppointmentBook\" ORDER BY ")
                                + Schema::InsertionOrder(m_dataSource),
                            {}, [&](const QSqlQuery &row) {
                                // Columns are read by position, so the SELECT list must stay in
                                // the item's field order: ID, name, description.
                                books.push_back({row.value(0).toInt(), row.value(1).toString(),
                                                 row.value(2).toString()});
                                return true;
                            });
}

SqlResult CApptBookSet::Insert(const CApptBookItem &book) const
{
    return Database::Exec(m_dataSource,
                          QStringLiteral("INSERT INTO \"AppointmentBook\" (\"ApptBookID\", "
                                         "\"ApptBookName\", \"ApptBookDesc\") VALUES (?, ?, ?)"),
                          {book.ApptBookID, book.ApptBookName, book.ApptBookDesc});
}

SqlResult CApptBookSet::Update(int apptBookID, const QString &name,
                               const QString &description) const
{
    // Values bind in placeholder order: name, description, then the ID of the WHERE. An ID with no
    // row changes nothing.
    return Database::Exec(m_dataSource,
                          QStringLiteral("UPDATE \"AppointmentBook\" SET \"ApptBookName\" = ?, "
                                         "\"ApptBookDesc\" = ? WHERE \"ApptBookID\" = ?"),
                          {name, description, apptBookID});
}

// Removes only the book's row; the book's appointments are left to the caller.
SqlResult CApptBookSet::Delete(int apptBookID) const
{
    return Database::Exec(
        m_dataSource, QStringLiteral("DELETE FROM \"AppointmentBook\" WHERE \"ApptBookID\" = ?"),
        {apptBookID});
}
