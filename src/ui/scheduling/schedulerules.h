#pragma once

#include "scheduling/scheduledevent.h"

#include <QDateTime>
#include <QString>

namespace vexa::ui {

// The local date-time a date picker and a time picker show together: the picker's calendar day
// at the time picker's hour, minute and second on the wall clock, summer time or not. A time the
// clocks skip lands as far past the jump as it lies past the hour skipped.
QDateTime WallClockDateTime(const QDate &date, const QTime &time);

// The earliest end a regular interval may have: its start one step on (a day, a week, a month,
// a year or the customized number of days), keeping the time of day. A month or a year on keeps
// the day of the month, and a day the month lacks carries into the next (31 January gives
// 3 March, 2 March in a leap year), as the calendar normalises a date. Null for an unknown type.
QDateTime EarliestIntervalEnd(const QDateTime &start, int intervalType, int customizedDays);

// Whether a schedule filled from the scheduler page may go to the scheduler, judged at the
// clock's present; false with the reason for the user when not. The first failing check wins:
// name, message, message type, recipients, a date, the customized day count, the specific send
// time (the date less the days before it) not past, the end not before the start nor past, and
// the end at least one step after the start.
bool ValidateScheduleEntries(const CScheduledEvent &schedule, bool messageTypeSelected,
                             QString &error);

} // namespace vexa::ui
