/*
 * Holds the checks the scheduler page runs before a schedule goes to the scheduler.
 * WallClockDateTime joins a date picker and a time picker into one local date-time.
 * EarliestIntervalEnd gives the soonest end an interval may have. ValidateScheduleEntries runs its
 * checks in a fixed order against the clock's present, using EarliestIntervalEnd and
 * IntervalRefusal for its last one.
 */
#include "schedulerules.h"

#include "platform/clock.h"

namespace vexa::ui {

namespace {

// The day of the month of date in the month months on, carried over as the calendar does.
QDate SameDayMonthsOn(const QDate &date, int months)
{
    // Going through the first of the month keeps addMonths from clamping the day, so the days past
    // the first then carry over: 31 January plus one month is 1 February plus 30 days, which is 3
    // March.
    return QDate(date.year(), date.month(), 1).addMonths(months).addDays(date.day() - 1);
}

// Any type but the four named, Customized included, gets the day-count wording filled with
// customizedDays.
QString IntervalRefusal(int intervalType, int customizedDays)
{
    switch (intervalType) {
    case CScheduledEvent::Daily:
        return QStringLiteral(
            "The End date/time should be at least 1 day after the Start date/time.");
    case CScheduledEvent::Weekly:
        return QStringLiteral(
            "The End date/time should be at least 1 week after the Start date/time.");
    case CScheduledEvent::Monthly:
        return QStringLiteral(
            "The End date/time should be at least 1 month after the Start date/time.");
    case CScheduledEvent::Annually:
        return QStringLiteral(
            "The End date/time should be at least 1 year after the Start date/time.");
    default:
        return QStringLiteral(
                   "The End date/time should be at least %1 day after the Start date/time.")
            .arg(customizedDays);
    }
}

} // namespace

QDateTime WallClockDateTime(const QDate &date, const QTime &time)
{
    // Any milliseconds the time picker holds are dropped.
    const QTime wholeSeconds(time.hour(), time.minute(), time.second());
    const QDateTime local(date, wholeSeconds);
    // A valid result, or an invalid date or time, returns at once; only a valid date and time that
    // name no local moment reach the fallback.
    if (local.isValid() || !date.isValid() || !wholeSeconds.isValid())
        return local;
    // A time the clocks skip when summer time begins (01:30 where 01:00 jumps to 02:00) is
    // taken as that long after the day before's, so it lands as far past the jump (02:30).
    return QDateTime(date.addDays(-1), wholeSeconds).addSecs(24 * 60 * 60);
}

QDateTime EarliestIntervalEnd(const QDateTime &start, int intervalType, int customizedDays)
{
    switch (intervalType) {
    case CScheduledEvent::Daily:
        return start.addDays(1);
    case CScheduledEvent::Weekly:
        return start.addDays(7);
    case CScheduledEvent::Monthly:
        // Rebuilt through WallClockDateTime so a start time that the target day skips still gives
        // a valid end.
        return WallClockDateTime(SameDayMonthsOn(start.date(), 1), start.time());
    case CScheduledEvent::Annually:
        return WallClockDateTime(SameDayMonthsOn(start.date(), 12), start.time());
    case CScheduledEvent::Customized:
        return start.addDays(customizedDays);
    default:
        // A null end makes ValidateScheduleEntries skip the step check.
        return {};
    }
}

bool ValidateScheduleEntries(const CScheduledEvent &schedule, bool messageTypeSelected,
                             QString &error)
{
    // Read once so every check compares against the same instant.
    const QDateTime now = platform::Clock::Now();
    const auto refuse = [&error](const QString &text) {
        error = text;
        return false;
    };
    const QString overdue
        = QStringLiteral("The schedule date is overdue. Please select a valid schedule.");
    if (schedule.EventName.isEmpty())
        return refuse(QStringLiteral("Please enter a schedule name!"));
    if (schedule.Message.isEmpty())
        return refuse(QStringLiteral("Message content cannot be empty!"));
    if (!messageTypeSelected)
        return refuse(QStringLiteral("Please select a valid message type!"));
    if (schedule.Recipients.empty())
        return refuse(QStringLiteral("Schedule must have at least 1 recipient!"));
    if (!schedule.HasSpecificDate && !schedule.HasRegularInterval)
        return refuse(QStringLiteral("Please select a valid schedule date!"));
    // A count of zero is refused only with the interval ticked and the type Customized.
    if (schedule.HasRegularInterval && schedule.IntervalType == CScheduledEvent::Customized
        && schedule.CustomizedInterval == 0)
        return refuse(QStringLiteral("Customized interval should be at least 1 day!"));
    // The scheduler sends on the specific date less the days before it; a send time already
    // gone would never go out.
    if (schedule.HasSpecificDate
        && (schedule.SpecificDateTime < now
            || schedule.SpecificDateTime.addDays(-schedule.DaysBeforeSpecificDate) < now))
        return refuse(overdue);
    // A schedule with only a specific date passes here; start and end are checked only with the
    // regular interval ticked.
    if (!schedule.HasRegularInterval)
        return true;
    if (schedule.EndDateTime < schedule.StartDateTime)
        return refuse(QStringLiteral("End date/time should be later than Start date/time."));
    // Only the end must not be past; a start already gone is accepted.
    if (schedule.EndDateTime < now)
        return refuse(overdue);
    const QDateTime limit = EarliestIntervalEnd(schedule.StartDateTime, schedule.IntervalType,
                                                schedule.CustomizedInterval);
    // An end exactly one step on passes. Monthly from 31 January 10:00 in a non-leap year gives a
    // limit of 3 March 10:00, so an end of 2 March 10:00 is refused.
    if (limit.isValid() && limit > schedule.EndDateTime)
        return refuse(IntervalRefusal(schedule.IntervalType, schedule.CustomizedInterval));
    return true;
}

} // namespace vexa::ui
