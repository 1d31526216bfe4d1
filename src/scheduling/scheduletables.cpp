/*
 * Reads and writes the three scheduling tables: one schedule row per event, recipient rows under a
 * configurable table and key column, and one timing row per send time. Each set holds only a data
 * source name and runs one parameterised statement per call through Database::Select or
 * Database::Exec, so no connection or query outlives a call. ScheduleValues and ScheduleColumns
 * fix a single column order that ReadAll, Insert and Update all bind against. EnsureTable must
 * have created a table before its other calls can succeed.
 */
#include "scheduletables.h"

#include "platform/database.h"
#include "platform/schema.h"
#include "tablehelpers.h"

#include <QSqlQuery>

using vexa::platform::ColumnKind;
using vexa::platform::Database;
using vexa::platform::Schema;
using vexa::platform::SqlResult;
using vexa::platform::TableSpec;

namespace {

// The values of every column but EventID, in the order the statements below name them. Bytes
// go in as int, which every SQL driver binds as a number.
QVariantList ScheduleValues(const CScheduledEvent &s)
{
    // The order here must match ScheduleColumns, the SET list in Update and the indexes 1 to 13 in
    // ReadAll; a mismatch binds values to the wrong columns without any error.
    return {s.CustomizedInterval,
            s.DaysBeforeSpecificDate,
            Database::ToDb(s.EndDateTime),
            s.EventName,
            s.HasRegularInterval,
            s.HasSpecificDate,
            int(s.IntervalType),
            s.Message,
            Database::ToDb(s.SpecificDateTime),
            Database::ToDb(s.StartDateTime),
            int(s.Status),
            int(s.DCS),
            s.SenderID};
}

// The thirteen names after EventID; callers put EventID in front, so in ReadAll index 0 is EventID
// and indexes 1 to 13 follow this list.
const char *const ScheduleColumns
    = "\"CustomizedInterval\", \"DaysBeforeSpecificDate\", \"EndDateTime\", \"EventName\", "
      "\"HasRegularInterval\", \"HasSpecificDate\", \"IntervalType\", \"Message\", "
      "\"SpecificDateTime\", \"StartDateTime\", \"Status\", \"DCS\", \"SenderID\"";

} // namespace

CScheduleSet::CScheduleSet(QString dataSource) : m_dataSource(std::move(dataSource)) {}

bool CScheduleSet::EnsureTable(QString *error) const
{
    // EventID is a plain integer column here, so its values come only from the caller, as Insert
    // binds schedule.EventID.
    const TableSpec table{QStringLiteral("Schedule"),
                          {{QStringLiteral("CustomizedInterval"), ColumnKind::Integer},
                           {QStringLiteral("DaysBeforeSpecificDate"), ColumnKind::Integer},
                           {QStringLiteral("EndDateTime"), ColumnKind::DateTime},
                           {QStringLiteral("EventID"), ColumnKind::Integer},
                           {QStringLiteral("EventName"), ColumnKind::Text},
                           {QStringLiteral("HasRegularInterval"), ColumnKind::Integer},
                           {QStringLiteral("HasSpecificDate"), ColumnKind::Integer},
                           {QStringLiteral("IntervalType"), ColumnKind::SmallInteger},
                           {QStringLiteral("Message"), ColumnKind::LongText},
                           {QStringLiteral("SpecificDateTime"), ColumnKind::DateTime},
                           {QStringLiteral("StartDateTime"), ColumnKind::DateTime},
                           {QStringLiteral("Status"), ColumnKind::SmallInteger},
                           {QStringLiteral("DCS"), ColumnKind::SmallInteger},
                           {QStringLiteral("SenderID"), ColumnKind::LongText}},
                          {}};
    // One CREATE statement; when error is given it receives the driver's text, which is empty when
    // creation succeeds.
    return EnsureTableSchema(m_dataSource, {Schema::CreateTable(m_dataSource, table)}, error);
}

bool CScheduleSet::ReadAll(std::vector<CScheduledEvent> &schedules) const
{
    // Only .ok is returned, so a caller learns that the read failed but not why.
    return Database::Select(m_dataSource,
                            QStringLiteral("SELECT \"EventID\", %1 FROM \"Schedule\"")
                                    .arg(QLatin1String(ScheduleColumns))
                                + InsertionOrderClause(),
                            {},
                            [&](const QSqlQuery &row) {
                                CScheduledEvent s;
                                // Indexes follow the SELECT list: EventID at 0, then the
                                // ScheduleColumns order.
                                s.EventID = row.value(0).toInt();
                                s.CustomizedInterval = row.value(1).toInt();
                                s.DaysBeforeSpecificDate = row.value(2).toInt();
                                s.EndDateTime = Database::DateFromDb(row.value(3));
                                s.EventName = row.value(4).toString();
                                s.HasRegularInterval = row.value(5).toInt();
                                s.HasSpecificDate = row.value(6).toInt();
                                s.IntervalType = quint8(row.value(7).toUInt());
                                s.Message = row.value(8).toString();
                                s.SpecificDateTime = Database::DateFromDb(row.value(9));
                                s.StartDateTime = Database::DateFromDb(row.value(10));
                                s.Status = quint8(row.value(11).toUInt());
                                s.DCS = quint8(row.value(12).toUInt());
                                s.SenderID = row.value(13).toString();
                                // Rows are appended, so the caller's vector keeps its earlier
                                // entries, and rows read before a failure stay in it.
                                schedules.push_back(std::move(s));
                                return true;
                            })
        .ok;
}

bool CScheduleSet::Insert(const CScheduledEvent &schedule) const
{
    // EventID goes first to fill the leading "?" of the fourteen below: one for EventID and
    // thirteen for ScheduleValues.
    QVariantList values{schedule.EventID};
    values += ScheduleValues(schedule);
    return Database::Exec(m_dataSource,
                          QStringLiteral("INSERT INTO \"Schedule\" (\"EventID\", %1) VALUES (?, ?, "
                                         "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                              .arg(QLatin1String(ScheduleColumns)),
                          values)
        .ok;
}

bool CScheduleSet::Update(int eventID, const CScheduledEvent &schedule) const
{
    // EventID goes last because it binds the WHERE placeholder, which follows the thirteen SET
    // placeholders.
    QVariantList values = ScheduleValues(schedule);
    values += eventID;
    // Only .ok is returned and rowsAffected is dropped, so an eventID with no row is not reported
    // as a failure.
    return Database::Exec(
               m_dataSource,
               QStringLiteral(
                   "UPDATE \"Schedule\" SET \"CustomizedInterval\" = ?, "
                   "\"DaysBeforeSpecificDate\" = ?, \"EndDateTime\" = ?, \"EventName\" = ?, "
                   "\"HasRegularInterval\" = ?, \"HasSpecificDate\" = ?, \"IntervalType\" = ?, "
                   "\"Message\" = ?, \"SpecificDateTime\" = ?, \"StartDateTime\" = ?, "
                   "\"Status\" = ?, \"DCS\" = ?, \"SenderID\" = ? WHERE \"EventID\" = ?"),
               values)
        .ok;
}

bool CScheduleSet::UpdateStatus(int eventID, quint8 status) const
{
    return Database::Exec(m_dataSource,
                          QStringLiteral("UPDATE \"Schedule\" SET \"Status\" = ? WHERE "
                                         "\"EventID\" = ?"),
                          {int(status), eventID})
        .ok;
}

// Only the Schedule row goes; recipient and timing rows of the event live in other tables and need
// their own DeleteEvent calls.
bool CScheduleSet::Delete(int eventID) const
{
    return Database::Exec(m_dataSource,
                          QStringLiteral("DELETE FROM \"Schedule\" WHERE \"EventID\" = ?"),
                          {eventID})
        .ok;
}

CScheduleRecipientSet::CScheduleRecipientSet(QString dataSource, QString tableName,
                                             QString keyColumn)
    : m_dataSource(std::move(dataSource)), m_tableName(std::move(tableName)),
      m_keyColumn(std::move(keyColumn))
{
}

// With the defaults, "DELETE FROM %1 WHERE %2 = ?" gets the quoted ScheduleRecipient and EventID
// names filled in; values are still bound through "?".
QString CScheduleRecipientSet::Sql(const char *text) const
{
    return QString::fromLatin1(text).arg(Schema::Quote(m_tableName), Schema::Quote(m_keyColumn));
}

bool CScheduleRecipientSet::EnsureTable(QString *error) const
{
    const TableSpec table{m_tableName,
                          {{m_keyColumn, ColumnKind::Integer},
                           {QStringLiteral("RecipientType"), ColumnKind::SmallInteger},
                           {QStringLiteral("RecipientID"), ColumnKind::Integer}},
                          {}};
    return EnsureTableSchema(m_dataSource, {Schema::CreateTable(m_dataSource, table)}, error);
}

SqlResult CScheduleRecipientSet::ReadAll(std::vector<std::pair<int, CRecipient>> &rows) const
{
    // The whole SqlResult is returned, unlike CScheduleSet, so callers also get the error text;
    // rows are appended to the caller's vector.
    return Database::Select(m_dataSource,
                            Sql("SELECT %2, \"RecipientType\", \"RecipientID\" FROM %1 ORDER BY ")
                                + Schema::InsertionOrder(m_dataSource),
                            {}, [&](const QSqlQuery &row) {
                                // The pair's first value is the owner's key; RecipientID is read
                                // as 64 bits and then converted to long.
                                rows.emplace_back(row.value(0).toInt(),
                                                  CRecipient(quint8(row.value(1).toUInt()),
                                                             long(row.value(2).toLongLong())));
                                return true;
                            });
}

// RecipientID is widened to qlonglong so the bound value is 64-bit whatever the width of long.
SqlResult CScheduleRecipientSet::Insert(int eventID, const CRecipient &recipient) const
{
    return Database::Exec(
        m_dataSource,
        Sql("INSERT INTO %1 (%2, \"RecipientType\", \"RecipientID\") VALUES "
            "(?, ?, ?)"),
        {eventID, int(recipient.RecipientType), qlonglong(recipient.RecipientID)});
}

// An owner without rows still succeeds, with rowsAffected 0.
SqlResult CScheduleRecipientSet::DeleteEvent(int eventID) const
{
    return Database::Exec(m_dataSource, Sql("DELETE FROM %1 WHERE %2 = ?"), {eventID});
}

CScheduleTimingSet::CScheduleTimingSet(QString dataSource) : m_dataSource(std::move(dataSource)) {}

bool CScheduleTimingSet::EnsureTable(QString *error) const
{
    const TableSpec table{QStringLiteral("ScheduleTiming"),
                          {{QStringLiteral("EventID"), ColumnKind::Integer},
                           {QStringLiteral("TimeID"), ColumnKind::Integer},
                           {QStringLiteral("InvokeTime"), ColumnKind::DateTime},
                           {QStringLiteral("Status"), ColumnKind::SmallInteger}},
                          {}};
    return EnsureTableSchema(m_dataSource, {Schema::CreateTable(m_dataSource, table)}, error);
}

bool CScheduleTimingSet::ReadAll(std::vector<CEventTiming> &timings) const
{
    return Database::Select(m_dataSource,
                            QStringLiteral("SELECT \"EventID\", \"TimeID\", \"InvokeTime\", "
                                           "\"Status\" FROM \"ScheduleTiming\"")
                                + InsertionOrderClause(),
                            {},
                            [&](const QSqlQuery &row) {
                                // The arguments follow the SELECT order: EventID, TimeID,
                                // InvokeTime, Status.
                                timings.emplace_back(row.value(0).toInt(), row.value(1).toInt(),
                                                     Database::DateFromDb(row.value(2)),
                                                     quint8(row.value(3).toUInt()));
                                return true;
                            })
        .ok;
}

bool CScheduleTimingSet::Insert(const CEventTiming &timing) const
{
    return Database::Exec(m_dataSource,
                          QStringLiteral("INSERT INTO \"ScheduleTiming\" (\"EventID\", \"TimeID\", "
                                         "\"InvokeTime\", \"Status\") VALUES (?, ?, ?, ?)"),
                          {timing.EventID, timing.TimeID, Database::ToDb(timing.InvokeTime),
                           int(timing.Status)})
        .ok;
}

// The condition turns the update into a one-time take: the first call changes the row
// (rowsAffected 1), and a later call finds it Handled and changes nothing (rowsAffected 0). A held
// row is not Handled, so it can still be taken.
vexa::platform::SqlResult CScheduleTimingSet::MarkHandled(int timeID) const
{
    return Database::Exec(m_dataSource,
                          QStringLiteral("UPDATE \"ScheduleTiming\" SET \"Status\" = ? WHERE "
                                         "\"TimeID\" = ? AND \"Status\" <> ?"),
                          {int(CEventTiming::Handled), timeID, int(CEventTiming::Handled)});
}

vexa::platform::SqlResult CScheduleTimingSet::MarkHeld(int timeID) const
{
    // Only a Pending row becomes held; a held or handled row stays as it is, and rowsAffected 0
    // tells the caller so.
    return Database::Exec(m_dataSource,
                          QStringLiteral("UPDATE \"ScheduleTiming\" SET \"Status\" = ? WHERE "
                                         "\"TimeID\" = ? AND \"Status\" = ?"),
                          {HeldStatus, timeID, int(CEventTiming::Pending)});
}

// Removes every send time of the event in one statement.
bool CScheduleTimingSet::DeleteEvent(int eventID) const
{
    return Database::Exec(m_dataSource,
                          QStringLiteral("DELETE FROM \"ScheduleTiming\" WHERE \"EventID\" = ?"),
                          {eventID})
        .ok;
}
