/*
 * Maps date events to and from rows of the [Event] table through parameterised statements on one
 * data source. The thirteen edited columns are named once in EditedColumns and bound in the same
 * order by EditedValues, so ReadAll, Insert and Update stay aligned; EventID always leads and the
 * three LastSent columns trail. UpdateLastSent is the conditional write the event manager's Send
 * uses to claim a day's sending, and Delete touches only the event row.
 */
#include "eventtables.h"

#include "platform/database.h"
#include "platform/schema.h"
#include "tablehelpers.h"

#include <QSqlQuery>

using vexa::platform::ColumnKind;
using vexa::platform::Database;
using vexa::platform::Schema;
using vexa::platform::TableSpec;

namespace {

// The columns the event page edits, in this order in the statements below.
const char *const EditedColumns
    = "\"EventName\", \"EventMessage\", \"EventStatus\", \"EventTimingType\", \"Period\", "
      "\"PreferredHour\", \"PreferredMinute\", \"SpecificMonth\", \"SpecificDay\", "
      "\"AddrBkFieldIndex\", \"RecipientType\", \"DCS\", \"SenderID\"";

// Thirteen values in exactly the order of EditedColumns, which Update's SET list repeats; the
// small fields are widened to int before binding.
QVariantList EditedValues(const CEventItem &e)
{
    return {
        e.EventName,        e.EventMessage,       int(e.EventStatus),     int(e.EventTimingType),
        int(e.Period),      int(e.PreferredHour), int(e.PreferredMinute), int(e.SpecificMonth),
        int(e.SpecificDay), e.AddrBkFieldIndex,   int(e.RecipientType),   int(e.DCS),
        e.SenderID};
}

} // namespace

CEventSet::CEventSet(QString dataSource) : m_dataSource(std::move(dataSource)) {}

bool CEventSet::EnsureTable(QString *error) const
{
    // Names and kinds for all 17 columns in table order; EnsureTableSchema is given the create
    // statement built from this spec.
    const TableSpec table{QStringLiteral("Event"),
                          {{QStringLiteral("EventID"), ColumnKind::Integer},
                           {QStringLiteral("EventName"), ColumnKind::Text},
                           {QStringLiteral("EventMessage"), ColumnKind::LongText},
                           {QStringLiteral("EventStatus"), ColumnKind::SmallInteger},
                           {QStringLiteral("EventTimingType"), ColumnKind::SmallInteger},
                           {QStringLiteral("Period"), ColumnKind::SmallInteger},
                           {QStringLiteral("PreferredHour"), ColumnKind::SmallInteger},
                           {QStringLiteral("PreferredMinute"), ColumnKind::SmallInteger},
                           {QStringLiteral("SpecificMonth"), ColumnKind::SmallInteger},
                           {QStringLiteral("SpecificDay"), ColumnKind::SmallInteger},
                           {QStringLiteral("LastSentDay"), ColumnKind::SmallInteger},
                           {QStringLiteral("LastSentMonth"), ColumnKind::SmallInteger},
                           {QStringLiteral("LastSentYr"), ColumnKind::SmallInteger},
                           {QStringLiteral("AddrBkFieldIndex"), ColumnKind::Text},
                           {QStringLiteral("RecipientType"), ColumnKind::SmallInteger},
                           {QStringLiteral("DCS"), ColumnKind::SmallInteger},
                           {QStringLiteral("SenderID"), ColumnKind::LongText}},
                          {}};
    return EnsureTableSchema(m_dataSource, {Schema::CreateTable(m_dataSource, table)}, error);
}

bool CEventSet::ReadAll(std::vector<CEventItem> &events) const
{
    // InsertionOrderClause follows the FROM, so events come back in the order that clause sets.
    return Database::Select(
               m_dataSource,
               QStringLiteral("SELECT \"EventID\", %1, \"LastSentDay\", \"LastSentMonth\", "
                              "\"LastSentYr\" FROM \"Event\"")
                       .arg(QLatin1String(EditedColumns))
                   + InsertionOrderClause(),
               {},
               [&](const QSqlQuery &row) {
                   // byte narrows each small column to quint8, so a stored value above 255 wraps;
                   // LastSentYr is read as int because a year does not fit in a byte.
                   auto byte = [&](int column) { return quint8(row.value(column).toUInt()); };
                   CEventItem e;
                   // Indices follow the SELECT list: 0 EventID, 1 to 13 the edited columns in
                   // EditedColumns order, 14 to 16 LastSentDay, LastSentMonth, LastSentYr.
                   e.EventID = row.value(0).toInt();
                   e.EventName = row.value(1).toString();
                   e.EventMessage = row.value(2).toString();
                   e.EventStatus = byte(3);
                   e.EventTimingType = byte(4);
                   e.Period = byte(5);
                   e.PreferredHour = byte(6);
                   e.PreferredMinute = byte(7);
                   e.SpecificMonth = byte(8);
                   e.SpecificDay = byte(9);
                   e.AddrBkFieldIndex = row.value(10).toString();
                   e.RecipientType = byte(11);
                   e.DCS = byte(12);
                   e.SenderID = row.value(13).toString();
                   e.LastSentDay = byte(14);
                   e.LastSentMonth = byte(15);
                   e.LastSentYr = row.value(16).toInt();
                   events.push_back(std::move(e));
                   return true;
               })
        .ok;
}

bool CEventSet::Insert(const CEventItem &event) const
{
    // Seventeen values for seventeen placeholders: EventID, the thirteen edited values, then
    // LastSentDay, LastSentMonth and LastSentYr, matching the column list in the statement.
    QVariantList values{event.EventID};
    values += EditedValues(event);
    values += QVariantList{int(event.LastSentDay), int(event.LastSentMonth), event.LastSentYr};
    return Database::Exec(m_dataSource,
                          QStringLiteral("INSERT INTO \"Event\" (\"EventID\", %1, \"LastSentDay\", "
                                         "\"LastSentMonth\", \"LastSentYr\") VALUES (?, ?, ?, ?, "
                                         "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                              .arg(QLatin1String(EditedColumns)),
                          values)
        .ok;
}

bool CEventSet::Update(int eventID, const CEventItem &event) const
{
    // The thirteen SET values come first and eventID last, to fill the WHERE placeholder.
    QVariantList values = EditedValues(event);
    values += eventID;
    return Database::Exec(
               m_dataSource,
               QStringLiteral(
                   "UPDATE \"Event\" SET \"EventName\" = ?, \"EventMessage\" = ?, "
                   "\"EventStatus\" = ?, \"EventTimingType\" = ?, \"Period\" = ?, "
                   "\"PreferredHour\" = ?, \"PreferredMinute\" = ?, \"SpecificMonth\" = ?, "
                   "\"SpecificDay\" = ?, \"AddrBkFieldIndex\" = ?, \"RecipientType\" = ?, "
                   "\"DCS\" = ?, \"SenderID\" = ? WHERE \"EventID\" = ?"),
               values)
        .ok;
}

// Binds seven values: year, month and day to set, the event ID, then the same three for the guard.
// COALESCE makes a null sent-date column count as 0, so a row never sent still passes the NOT test
// and is written.
vexa::platform::SqlResult CEventSet::UpdateLastSent(int eventID, const QDate &day) const
{
    // Only while the day is not taken yet.
    return Database::Exec(
        m_dataSource,
        QStringLiteral(
            "UPDATE \"Event\" SET \"LastSentYr\" = ?, \"LastSentMonth\" = ?, "
            "\"LastSentDay\" = ? WHERE \"EventID\" = ? AND NOT (COALESCE(\"LastSentYr\", "
            "0) = ? AND COALESCE(\"LastSentMonth\", 0) = ? AND COALESCE(\"LastSentDay\", "
            "0) = ?)"),
        {day.year(), day.month(), day.day(), eventID, day.year(), day.month(), day.day()});
}

// Removes only the event row; its [EventRecipient] rows are deleted separately, which the event
// manager does in the same transaction.
bool CEventSet::Delete(int eventID) const
{
    return Database::Exec(m_dataSource,
                          QStringLiteral("DELETE FROM \"Event\" WHERE \"EventID\" = ?"), {eventID})
        .ok;
}
