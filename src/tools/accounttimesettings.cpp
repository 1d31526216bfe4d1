/*
 * Creates, seeds, reads and edits the table of the day's time slots through the caller's
 * operation. Spec gives the four columns. SeedWhenEmpty fills an empty table with the three fixed
 * slots, storing each end as a time of day on the no-date date. ReadAll turns rows back into slot
 * items in table order, and SetTimes rewrites the two times of one slot ID.
 */
#include "accounttimesettings.h"

#include "toolsoperation.h"

#include <QSqlQuery>

using vexa::platform::ColumnKind;
using vexa::platform::Database;

vexa::platform::TableSpec CAccountTimeSettings::Spec()
{
    return {QString::fromLatin1(Table),
            {{"TimeSlotID", ColumnKind::Integer},
             {"TimeSlotDesc", ColumnKind::Text},
             {"FromTime", ColumnKind::DateTime},
             {"ToTime", ColumnKind::DateTime}},
            {}};
}

bool CAccountTimeSettings::SeedWhenEmpty(CToolsOperation &op)
{
    int rows = 0;
    // Counts the rows; the callback keeps the count from the single result row and returns false
    // so no further row is read.
    if (!op.Select(QStringLiteral("SELECT COUNT(*) FROM \"AccountTimeSettings\""), {},
                   [&](const QSqlQuery &row) {
                       rows = row.value(0).toInt();
                       return false;
                   }))
        return false;
    // Any existing row, even one, leaves the table as it is, so times changed through SetTimes are
    // not reset on a later run.
    if (rows > 0)
        return true;
    const struct
    {
        qint32 id;
        const char *desc;
        QTime from, to;
    } slots[] = {{CAccountTimingItem::Morning, "Morning", QTime(0, 0), QTime(11, 59)},
                 {CAccountTimingItem::Afternoon, "Afternoon", QTime(12, 0), QTime(17, 59)},
                 {CAccountTimingItem::Night, "Night", QTime(18, 0), QTime(23, 59)}};
    // Returns false on the first failed insert, leaving the rows already written to whatever the
    // caller's operation does with them.
    for (const auto &slot : slots)
        if (!op.Exec(QStringLiteral("INSERT INTO \"AccountTimeSettings\" (\"TimeSlotID\", "
                                    "\"TimeSlotDesc\", \"FromTime\", \"ToTime\") "
                                    "VALUES (?, ?, ?, ?)"),
                     {slot.id, QString::fromLatin1(slot.desc),
                      Database::ToDb(AccountsTimeOfDay(slot.from)),
                      Database::ToDb(AccountsTimeOfDay(slot.to))}))
            return false;
    return true;
}

bool CAccountTimeSettings::ReadAll(CToolsOperation &op, std::vector<CAccountTimingItem> &slots)
{
    return op.Select(QStringLiteral("SELECT \"TimeSlotID\", \"TimeSlotDesc\", \"FromTime\", "
                                    "\"ToTime\" FROM \"AccountTimeSettings\" ORDER BY ")
                         + CToolsOperation::TableOrder(),
                     {}, [&](const QSqlQuery &row) {
                         CAccountTimingItem slot;
                         slot.TimeSlotID = row.value(0).toInt();
                         slot.TimeSlotDesc = row.value(1).toString();
                         slot.FromTime = Database::DateFromDb(row.value(2));
                         slot.ToTime = Database::DateFromDb(row.value(3));
                         // Appended to what the vector already holds; it is not cleared first.
                         slots.push_back(slot);
                         return true;
                     });
}

bool CAccountTimeSettings::SetTimes(CToolsOperation &op, qint32 timeSlotID, const QDateTime &from,
                                    const QDateTime &to)
{
    return op.Exec(QStringLiteral("UPDATE \"AccountTimeSettings\" SET \"FromTime\" = ?, "
                                  "\"ToTime\" = ? WHERE \"TimeSlotID\" = ?"),
                   {Database::ToDb(from), Database::ToDb(to), timeSlotID});
}
