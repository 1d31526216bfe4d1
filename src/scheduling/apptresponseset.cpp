/*
 * Reads and writes the stored replies to appointment reminders through the platform database
 * layer, one row per appointment and answering number. Each method runs one parameterised
 * statement against the data source given at construction. Store pairs a select with an update or
 * an insert, so a number that answers again overwrites its row instead of adding one.
 */
#include "apptresponseset.h"

#include "platform/database.h"
#include "platform/schema.h"

using vexa::platform::ColumnKind;
using vexa::platform::Database;
using vexa::platform::Schema;
using vexa::platform::SqlResult;

CApptResponseSet::CApptResponseSet(QString dataSource) : m_dataSource(std::move(dataSource)) {}

SqlResult CApptResponseSet::EnsureTable() const
{
    const vexa::platform::TableSpec table{QStringLiteral("AppointmentResponse"),
                                          {{QStringLiteral("ApptID"), ColumnKind::Integer},
                                           {QStringLiteral("ApptName"), ColumnKind::Text},
                                           {QStringLiteral("SenderID"), ColumnKind::Integer},
                                           {QStringLiteral("SenderNumber"), ColumnKind::Text},
                                           {QStringLiteral("RcvDate"), ColumnKind::DateTime},
                                           {QStringLiteral("Response"), ColumnKind::SmallInteger}},
                                          {}};
    return Database::EnsureSchema(m_dataSource, {Schema::CreateTable(m_dataSource, table)});
}

SqlResult CApptResponseSet::ReadAll(std::vector<CApptSortedResponse> &rows) const
{
    // Columns are read by position, so the SELECT list and the row.value indexes below must change
    // together. Rows are appended to the caller's vector, which is not cleared first.
    return Database::Select(m_dataSource,
                            QStringLiteral("SELECT \"ApptID\", \"SenderID\", \"SenderNumber\", "
                                           "\"RcvDate\", \"Response\" FROM "
                                           "\"AppointmentResponse\" ORDER BY ")
                                + Schema::InsertionOrder(m_dataSource),
                            {}, [&](const QSqlQuery &row) {
                                CApptSortedResponse loaded;
                                loaded.ApptID = row.value(0).toInt();
                                loaded.Response.SenderID = long(row.value(1).toLongLong());
                                loaded.Response.SenderNumber = row.value(2).toString();
                                loaded.Response.RcvDate = Database::DateFromDb(row.value(3));
                                // Response is narrowed to quint8, the item's field type.
                                loaded.Response.Response = quint8(row.value(4).toUInt());
                                rows.push_back(std::move(loaded));
                                return true;
                            });
}

SqlResult CApptResponseSet::Store(int apptID, const CApptResponseItem &response) const
{
    // The rows of one appointment are few; the number is compared in code, as in memory.
    const QString rowKey = Schema::InsertionOrder(m_dataSource);
    // found stays invalid unless a row from the same number is seen; it then holds that row's
    // insertion-order key, which the UPDATE uses to reach just that row.
    QVariant found;
    const SqlResult read = Database::Select(
        m_dataSource,
        QStringLiteral("SELECT %1, \"SenderNumber\" FROM \"AppointmentResponse\" "
                       "WHERE \"ApptID\" = ? ORDER BY %1")
            .arg(rowKey),
        {apptID}, [&](const QSqlQuery &row) {
            // Numbers that differ, ignoring case, return true to keep reading; the first that
            // matches stores its key and returns false.
            if (row.value(1).toString().compare(response.SenderNumber, Qt::CaseInsensitive) != 0)
                return true;
            found = row.value(0);
            return false;
        });
    // A failed select is passed on as it is, and nothing is written.
    if (!read)
        return read;
    // Only RcvDate and Response change; SenderID and SenderNumber keep their stored values, so a
    // number first stored as "ABC" stays that way after a reply from "abc".
    if (found.isValid())
        return Database::Exec(m_dataSource,
                              QStringLiteral("UPDATE \"AppointmentResponse\" SET \"RcvDate\" = ?, "
                                             "\"Response\" = ? WHERE %1 = ?")
                                  .arg(rowKey),
                              {Database::ToDb(response.RcvDate), int(response.Response), found});
    return Database::Exec(m_dataSource,
                          QStringLiteral("INSERT INTO \"AppointmentResponse\" (\"ApptID\", "
                                         "\"ApptName\", \"SenderID\", \"SenderNumber\", "
                                         "\"RcvDate\", \"Response\") VALUES (?, ?, ?, ?, ?, ?)"),
                          {apptID, QString(""), qlonglong(response.SenderID), response.SenderNumber,
                           Database::ToDb(response.RcvDate), int(response.Response)});
}

// Removes every reply row of the appointment; an ApptID with no rows matches nothing, which SQL
// does not treat as an error.
SqlResult CApptResponseSet::DeleteAppt(int apptID) const
{
    return Database::Exec(
        m_dataSource, QStringLiteral("DELETE FROM \"AppointmentResponse\" WHERE \"ApptID\" = ?"),
        {apptID});
}
