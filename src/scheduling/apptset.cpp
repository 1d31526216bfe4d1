/*
 * Maps CApptItem to the [Appointment] table through one table of columns, each pairing a name and
 * kind with a getter and setter generated for the member. Table creation, reading, inserting and
 * the column-wise updates all walk that table, so values are bound and read in its order. Update
 * and ChangeDate pick columns by name for WriteColumns, while TakeReminder is a conditional write
 * that lets only one writer record a reminder as sent.
 */
#include "apptset.h"

#include "platform/database.h"
#include "platform/schema.h"

#include <type_traits>

using vexa::platform::ColumnKind;
using vexa::platform::Database;
using vexa::platform::Schema;
using vexa::platform::SqlResult;

namespace {

// One column of [Appointment] and the member it holds. Bytes and flags travel as int, which every
// SQL driver binds as a number.
struct ApptColumn
{
    const char *name;
    ColumnKind kind;
    // get and set point at GetColumn and SetColumn instantiated for one member, so the entries
    // need no code of their own per member.
    QVariant (*get)(const CApptItem &);
    void (*set)(CApptItem &, const QVariant &);
};

// QString members go out as text; every other member type is converted to int before binding.
template <auto Member> QVariant GetColumn(const CApptItem &appt)
{
    using T = std::remove_cvref_t<decltype(appt.*Member)>;
    if constexpr (std::is_same_v<T, QString>)
        return appt.*Member;
    else
        return int(appt.*Member);
}

// The reverse of GetColumn: quint8 members go through toUInt and are narrowed, other non-text
// members take toInt, so a NULL column reads as 0 or an empty string.
template <auto Member> void SetColumn(CApptItem &appt, const QVariant &value)
{
    using T = std::remove_cvref_t<decltype(appt.*Member)>;
    if constexpr (std::is_same_v<T, QString>)
        appt.*Member = value.toString();
    else if constexpr (std::is_same_v<T, quint8>)
        appt.*Member = quint8(value.toUInt());
    else
        appt.*Member = value.toInt();
}

// Ties a member pointer to its column name and kind at compile time; the template argument must be
// a pointer to a CApptItem member.
template <auto Member> constexpr ApptColumn Column(const char *name, ColumnKind kind)
{
    return {name, kind, &GetColumn<Member>, &SetColumn<Member>};
}

constexpr ColumnKind Long = ColumnKind::Integer;
constexpr ColumnKind Byte = ColumnKind::SmallInteger;
constexpr ColumnKind YesNo = ColumnKind::SmallInteger;
constexpr ColumnKind Text = ColumnKind::Text;
constexpr ColumnKind Memo = ColumnKind::LongText;

using A = CApptItem;
// The order of this list is the column order of every statement: ReadAll reads row values by
// position and Insert binds one value per entry, so a new entry here is picked up by EnsureTable,
// ReadAll, Insert and Update alike.
const ApptColumn Columns[] = {
    Column<&A::ApptID>("ApptID", Long),
    Column<&A::ApptBookID>("ApptBookID", Long),
    Column<&A::ApptName>("ApptName", Text),
    Column<&A::Subject>("Subject", Text),
    Column<&A::Priority>("Priority", Byte),
    Column<&A::StartHour>("StartHour", Byte),
    Column<&A::StartMinute>("StartMinute", Byte),
    Column<&A::EndHour>("EndHour", Byte),
    Column<&A::EndMinute>("EndMinute", Byte),
    Column<&A::ApptYr>("ApptYr", Long),
    Column<&A::ApptMonth>("ApptMonth", Byte),
    Column<&A::ApptDay>("ApptDay", Byte),
    Column<&A::Remarks>("Remarks", Text),
    Column<&A::SMSReminder>("SMSReminder", YesNo),
    Column<&A::IsFirstSMS>("IsFirstSMS", YesNo),
    Column<&A::IsSecondSMS>("IsSecondSMS", YesNo),
    Column<&A::IsThirdSMS>("IsThirdSMS", YesNo),
    Column<&A::FirstNum>("FirstNum", Long),
    Column<&A::SecondNum>("SecondNum", Long),
    Column<&A::ThirdNum>("ThirdNum", Long),
    Column<&A::FirstDateType>("FirstDateType", Byte),
    Column<&A::SecondDateType>("SecondDateType", Byte),
    Column<&A::ThirdDateType>("ThirdDateType", Byte),
    Column<&A::FirstPreferHour>("FirstPreferHour", Byte),
    Column<&A::FirstPreferMinute>("FirstPreferMinute", Byte),
    Column<&A::SecondPreferHour>("SecondPreferHour", Byte),
    Column<&A::SecondPreferMinute>("SecondPreferMinute", Byte),
    Column<&A::ThirdPreferHour>("ThirdPreferHour", Byte),
    Column<&A::ThirdPreferMinute>("ThirdPreferMinute", Byte),
    Column<&A::FirstSMSStatus>("FirstSMSStatus", Byte),
    Column<&A::SecondSMSStatus>("SecondSMSStatus", Byte),
    Column<&A::ThirdSMSStatus>("ThirdSMSStatus", Byte),
    Column<&A::DCS1>("DCS1", Byte),
    Column<&A::DCS2>("DCS2", Byte),
    Column<&A::DCS3>("DCS3", Byte),
    Column<&A::Message1>("Message1", Memo),
    Column<&A::Message2>("Message2", Memo),
    Column<&A::Message3>("Message3", Memo),
    Column<&A::SenderID>("SenderID", Memo),
};

// The timing and status columns of each reminder: what UpdateAppointment leaves alone unless the
// reminder was retimed.
const QStringList ReminderColumns[3] = {
    {"FirstDateType", "FirstNum", "FirstPreferHour", "FirstPreferMinute", "FirstSMSStatus"},
    {"SecondDateType", "SecondNum", "SecondPreferHour", "SecondPreferMinute", "SecondSMSStatus"},
    {"ThirdDateType", "ThirdNum", "ThirdPreferHour", "ThirdPreferMinute", "ThirdSMSStatus"},
};

// A linear search by exact, case-sensitive name, returning nullptr for a name not in Columns.
const ApptColumn *FindColumn(const QString &name)
{
    for (const ApptColumn &column : Columns)
        if (name == QLatin1String(column.name))
            return &column;
    return nullptr;
}

QString ColumnList()
{
    QStringList names;
    for (const ApptColumn &column : Columns)
        names << Schema::Quote(QLatin1String(column.name));
    return names.join(QStringLiteral(", "));
}

} // namespace

CApptSet::CApptSet(QString dataSource) : m_dataSource(std::move(dataSource)) {}

SqlResult CApptSet::EnsureTable() const
{
    vexa::platform::TableSpec table{QStringLiteral("Appointment"), {}, {}};
    for (const ApptColumn &column : Columns)
        table.columns.push_back({QLatin1String(column.name), column.kind});
    return Database::EnsureSchema(m_dataSource, {Schema::CreateTable(m_dataSource, table)});
}

SqlResult CApptSet::ReadAll(std::vector<CApptItem> &appts) const
{
    return Database::Select(m_dataSource,
                            QStringLiteral("SELECT %1 FROM \"Appointment\" ORDER BY %2")
                                .arg(ColumnList(), Schema::InsertionOrder(m_dataSource)),
                            {}, [&](const QSqlQuery &row) {
                                CApptItem appt;
                                // i follows the SELECT list, which ColumnList builds in the same
                                // order as this loop walks Columns. Rows are appended; the
                                // caller's vector is not cleared.
                                int i = 0;
                                for (const ApptColumn &column : Columns)
                                    column.set(appt, row.value(i++));
                                appts.push_back(std::move(appt));
                                return true;
                            });
}

SqlResult CApptSet::Insert(const CApptItem &appt) const
{
    QVariantList values;
    for (const ApptColumn &column : Columns)
        values << column.get(appt);
    QStringList marks;
    marks.fill(QStringLiteral("?"), values.size());
    return Database::Exec(m_dataSource,
                          QStringLiteral("INSERT INTO \"Appointment\" (%1) VALUES (%2)")
                              .arg(ColumnList(), marks.join(QStringLiteral(", "))),
                          values);
}

SqlResult CApptSet::WriteColumns(int apptID, const CApptItem &appt,
                                 const QStringList &columns) const
{
    // One assignment per named column: {"ApptYr", "ApptMonth"} gives SET "ApptYr" = ?, "ApptMonth"
    // = ? with values [ApptYr, ApptMonth, apptID].
    QStringList assignments;
    QVariantList values;
    for (const QString &name : columns) {
        const ApptColumn *column = FindColumn(name);
        Q_ASSERT(column);
        assignments << Schema::Quote(name) + QStringLiteral(" = ?");
        values << column->get(appt);
    }
    // apptID goes last because the WHERE placeholder follows all the SET ones.
    values << apptID;
    return Database::Exec(m_dataSource,
                          QStringLiteral("UPDATE \"Appointment\" SET %1 WHERE \"ApptID\" = ?")
                              .arg(assignments.join(QStringLiteral(", "))),
                          values);
}

SqlResult CApptSet::Update(int apptID, const CApptItem &appt,
                           const std::array<bool, 3> &retimed) const
{
    QStringList columns;
    // Every column except ApptID and the fifteen reminder timing and status columns is kept: 39 -
    // 1 - 15 = 23.
    for (const ApptColumn &column : Columns) {
        const QString name = QLatin1String(column.name);
        const bool reminderTiming
            = std::any_of(std::begin(ReminderColumns), std::end(ReminderColumns),
                          [&](const QStringList &r) { return r.contains(name); });
        if (name != QLatin1String("ApptID") && !reminderTiming)
            columns << name;
    }
    // Each retimed reminder adds its five columns back; with retimed = {false, true, false} the
    // UPDATE sets 23 + 5 = 28 columns and binds 29 values.
    for (size_t k = 0; k < retimed.size(); ++k)
        if (retimed[k])
            columns += ReminderColumns[k];
    return WriteColumns(apptID, appt, columns);
}

SqlResult CApptSet::ChangeDate(int apptID, const CApptItem &appt) const
{
    // The three statuses are written from appt as given, in the same statement as the new date, so
    // date and statuses change together.
    return WriteColumns(apptID, appt,
                        {"ApptBookID", "ApptYr", "ApptMonth", "ApptDay", "StartHour", "StartMinute",
                         "EndHour", "EndMinute", "FirstSMSStatus", "SecondSMSStatus",
                         "ThirdSMSStatus"});
}

SqlResult CApptSet::TakeReminder(const APPT_UPDATE &update, int k) const
{
    // k indexes this array, so only 0 to 2 are valid.
    static const char *const statusColumns[]
        = {"FirstSMSStatus", "SecondSMSStatus", "ThirdSMSStatus"};
    // All three statuses are written, but the condition looks only at reminder k's stored status.
    // The IS NULL test is there because NULL <> ? is never true in SQL. When another writer has
    // already stored Sent for k, no row matches and that writer's statuses stay.
    return Database::Exec(m_dataSource,
                          QStringLiteral("UPDATE \"Appointment\" SET \"FirstSMSStatus\" = ?, "
                                         "\"SecondSMSStatus\" = ?, \"ThirdSMSStatus\" = ? WHERE "
                                         "\"ApptID\" = ? AND (%1 IS NULL OR %1 <> ?)")
                              .arg(Schema::Quote(QLatin1String(statusColumns[k]))),
                          {int(update.FirstSMSStatus), int(update.SecondSMSStatus),
                           int(update.ThirdSMSStatus), update.ApptID, int(CApptItem::Sent)});
}

SqlResult CApptSet::Delete(int apptID) const
{
    // Only [Appointment] is touched; reply rows keyed by this ApptID stay until
    // CApptResponseSet::DeleteAppt removes them.
    return Database::Exec(
        m_dataSource, QStringLiteral("DELETE FROM \"Appointment\" WHERE \"ApptID\" = ?"), {apptID});
}

SqlResult CApptSet::ReadBookApptIDs(int apptBookID, std::vector<int> &apptIDs) const
{
    // IDs are appended to apptIDs, in no set order, since the query has no ORDER BY.
    return Database::Select(m_dataSource,
                            QStringLiteral("SELECT \"ApptID\" FROM \"Appointment\" WHERE "
                                           "\"ApptBookID\" = ?"),
                            {apptBookID}, [&](const QSqlQuery &row) {
                                apptIDs.push_back(row.value(0).toInt());
                                return true;
                            });
}

SqlResult CApptSet::DeleteBook(int apptBookID) const
{
    return Database::Exec(m_dataSource,
                          QStringLiteral("DELETE FROM \"Appointment\" WHERE \"ApptBookID\" = ?"),
                          {apptBookID});
}
