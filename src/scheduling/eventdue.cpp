/*
 * Decides, from an event's fields and the local date and time, whether a date event goes out now;
 * the two entry checks combine the sent-today test, the date match and the time gate.
 */
#include "eventdue.h"

bool EventSentOn(const CEventItem &event, const QDate &day)
{
    // All-zero LastSent fields never match a valid day, whose day() is at least 1.
    return event.LastSentYr == day.year() && event.LastSentMonth == day.month()
           && event.LastSentDay == day.day();
}

bool EventTimeGateOpen(const CEventItem &event, const QTime &time)
{
    // With a preferred 9:30, the gate is closed at 9:29 and open at 9:30 and 10:05.
    return time.hour() > event.PreferredHour
           || (time.hour() == event.PreferredHour && time.minute() >= event.PreferredMinute);
}

bool EventDateMatches(quint8 period, int month, int day, const QDate &today)
{
    // Today always exists, so a 31st, or a 29 February outside leap years, matches only on a day
    // that has it.
    if (period == CEventItem::Annually)
        return month == today.month() && day == today.day();
    // Monthly ignores the month, so day 15 matches every 15th.
    return day == today.day();
}

bool ContactDateMatches(quint8 period, const QDateTime &contactDate, const QDate &today)
{
    if (contactDate.isNull() || !contactDate.date().isValid())
        return false;
    return EventDateMatches(period, contactDate.date().month(), contactDate.date().day(), today);
}

bool SpecificDateEventDue(const CEventItem &event, const QDateTime &now)
{
    return !EventSentOn(event, now.date())
           && EventDateMatches(event.Period, event.SpecificMonth, event.SpecificDay, now.date())
           && EventTimeGateOpen(event, now.time());
}

bool AddrBkDateEventOpen(const CEventItem &event, const QDateTime &now)
{
    return !EventSentOn(event, now.date()) && EventTimeGateOpen(event, now.time());
}
