/*
 * Tests whether a time of day falls in a slot, and builds the stored date-time form of a time of
 * day.
 */
#include "accounttimingitem.h"

namespace {

int Minutes(const QTime &time)
{
    return time.hour() * 60 + time.minute();
}

} // namespace

bool CAccountTimingItem::Holds(const QTime &time) const
{
    if (!time.isValid() || !FromTime.isValid() || !ToTime.isValid())
        return false;
    const int at = Minutes(time);
    const int from = Minutes(FromTime.time());
    const int to = Minutes(ToTime.time());
    if (from <= to)
        return from <= at && at <= to;
    // Wrapping slot: 19:00 to 02:00 gives from 1140 and to 120; 01:00 is 60, not below 1140 but at
    // most 120, so held.
    return at >= from || at <= to;
}

QDateTime AccountsTimeOfDay(const QTime &time)
{
    return QDateTime(QDate(1899, 12, 30), time);
}
