#pragma once

#include "eventitem.h"

#include <QDate>
#include <QDateTime>

// The due decision of the event manager, free of threads and tables so it can be tested by
// tables of cases. All dates are local.

// True when the event's LastSent date is the given day (it went out that day already).
bool EventSentOn(const CEventItem &event, const QDate &day);

// True from the preferred hour and minute on, until the day ends.
bool EventTimeGateOpen(const CEventItem &event, const QTime &time);

// True when a date with this month and day matches the given day under the period: annually on
// month and day, monthly on the day alone. A day the month lacks never matches.
bool EventDateMatches(quint8 period, int month, int day, const QDate &today);

// A contact's date matches when set (not null) and its month and day match; its year plays no part.
bool ContactDateMatches(quint8 period, const QDateTime &contactDate, const QDate &today);

// A specific-date event is due when it did not go out today, today matches its date and the time
// gate is open.
bool SpecificDateEventDue(const CEventItem &event, const QDateTime &now);

// An address-book event is looked at (its contacts read) when it did not go out today and the
// time gate is open.
bool AddrBkDateEventOpen(const CEventItem &event, const QDateTime &now);
