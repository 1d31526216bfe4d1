#pragma once

#include "scheduling/eventitem.h"

#include <QDate>
#include <QString>

namespace vexa::ui {

// Which entries of the event page's lists are selected; -1 where none is.
struct EventSelections
{
    int status = -1;
    int messageType = -1;
    int specificPeriod = -1;
    int addrBkPeriod = -1;
};

// Whether an event filled from the event page may go to the event manager; false with the reason
// for the user when not. The first failing check wins: name, message, status, message type, the
// period (and the address-book field) of the chosen timing, the timing itself, and at least one
// recipient when recipients are to be selected.
bool ValidateEventEntries(const CEventItem &event, const EventSelections &selected, QString &error);

// The date an event's specific month and day show on in the year: a day the month lacks that
// year (29 February outside a leap year) shows as the month's last day, a month out of range as
// 1 January.
QDate SpecificDateInYear(int year, int month, int day);

} // namespace vexa::ui
