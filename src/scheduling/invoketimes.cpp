#include "invoketimes.h"

namespace {

// t on another calendar date, same time of day and zone; a day past the end of its month rolls
// into the next month (29 February in a common year gives 1 March).
QDateTime OnDate(const QDateTime &t, int year, int month, int day)
{
    QDate date(year, month, 1);
    date = date.addDays(day - 1);
    QDateTime result = t;
    result.setDate(date);
    return result;
}

QDateTime NextRepetition(const CScheduledEvent &schedule, const QDateTime &t)
{
    const QDate d = t.date();
    switch (schedule.IntervalType) {
    case CScheduledEvent::Daily:
        return t.addDays(1);
    case CScheduledEvent::Weekly:
        return t.addDays(7);
    case CScheduledEvent::Monthly:
        if (d.month() == 12)
            return OnDate(t, d.year() + 1, 1, d.day());
        return AddOneMonth(schedule.StartDateTime, t);
    case CScheduledEvent::Annually:
        return OnDate(t, d.year() + 1, d.month(), d.day());
    default:
        return t.addDays(schedule.CustomizedInterval);
    }
}

} // namespace

QDateTime AddOneMonth(const QDateTime &start, const QDateTime &t)
{
    const int startDay = start.date().day();
    const int month = t.date().month();
    int day = t.date().day();
    if (startDay == 29 || startDay == 30) {
        day = month == 1 ? 28 : startDay;
    } else if (startDay == 31) {
        if (month == 1)
            day = 28;
        else if (month == 3 || month == 5 || month == 8 || month == 10)
            day = 30;
        else
            day = 31;
    }
    return OnDate(t, t.date().year(), month + 1, day);
}

std::vector<QDateTime> GenerateInvokeTimes(const CScheduledEvent &schedule)
{
    std::vector<QDateTime> times;
    if (schedule.HasSpecificDate)
        times.push_back(schedule.SpecificDateTime.addDays(-schedule.DaysBeforeSpecificDate));
    if (!schedule.HasRegularInterval || schedule.IntervalType > CScheduledEvent::Customized
        || !schedule.StartDateTime.isValid())
        return times;
    // A customized interval below one day would never advance; the form refuses it, and a
    // record that carries one anyway gets only its first time rather than an endless list.
    const bool advances
        = schedule.IntervalType != CScheduledEvent::Customized || schedule.CustomizedInterval > 0;
    QDateTime t = schedule.StartDateTime;
    do {
        times.push_back(t);
        if (!advances)
            break;
        t = NextRepetition(schedule, t);
    } while (t.isValid() && t <= schedule.EndDateTime);
    return times;
}

TimingDecision DecideTiming(const QDateTime &invokeTime, const QDateTime &now)
{
    const qint64 span = invokeTime.toSecsSinceEpoch() - now.toSecsSinceEpoch();
    if (span < 0)
        return TimingDecision::Gone;
    if (span < FireWindowSeconds)
        return TimingDecision::Due;
    return TimingDecision::Wait;
}
