/*
 * Implements the event page's two rule checks: the ordered validation of a record built from the
 * form against the page's list selections, and the mapping of a stored month and day onto a real
 * date of a given year.
 */
#include "eventrules.h"

#include <algorithm>

namespace vexa::ui {

bool ValidateEventEntries(const CEventItem &event, const EventSelections &selected, QString &error)
{
    // Both timing kinds report a missing period with the same text, so it is built once.
    const QString noPeriod = QStringLiteral("Please select a valid period!");
    if (event.EventName.isEmpty())
        error = QStringLiteral("Please enter an event name!");
    else if (event.EventMessage.isEmpty())
        error = QStringLiteral("Message content cannot be empty!");
    else if (selected.status < 0)
        error = QStringLiteral("Please select a valid status!");
    else if (selected.messageType < 0)
        error = QStringLiteral("Please select a valid message type!");
    else if (event.EventTimingType == CEventItem::SpecificDate && selected.specificPeriod < 0)
        error = noPeriod;
    else if (event.EventTimingType == CEventItem::AddressBookDate && selected.addrBkPeriod < 0)
        error = noPeriod;
    else if (event.EventTimingType == CEventItem::AddressBookDate
             && event.AddrBkFieldIndex.isEmpty())
        error = QStringLiteral("Please select a valid Address Book field!");
    else if (event.EventTimingType != CEventItem::SpecificDate
             && event.EventTimingType != CEventItem::AddressBookDate)
        error = QStringLiteral("Invalid event timing type!");
    else if (event.RecipientType == CEventItem::SelectedRecipients && event.recipients.empty())
        error = QStringLiteral("Please select at least one valid recipient!");
    else
        return true;
    return false;
}

QDate SpecificDateInYear(int year, int month, int day)
{
    // Day 1 tests the month on its own. With year 2023, month 2 and day 29, the first is valid and
    // daysInMonth is 28, so the clamp gives 28 February. Month 13 fails this test and falls back
    // to 1 January.
    const QDate first(year, month, 1);
    if (!first.isValid())
        return QDate(year, 1, 1);
    return QDate(year, month, std::clamp(day, 1, first.daysInMonth()));
}

} // namespace vexa::ui
