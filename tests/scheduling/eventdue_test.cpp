// The due decision decides whether a customer gets a birthday text today, twice, or never: the
// day a month lacks, leap years, the preferred minute and the once-a-day rule are all here.
#include "scheduling/eventdue.h"

#include <gtest/gtest.h>

namespace {

struct DueCase
{
    const char *what;
    quint8 period;
    int month, day;         // the event's specific date
    // When lastSent is null, Event leaves the last-sent fields at their defaults, which means the
    // event was never sent.
    QDate lastSent;         // null: never sent
    int hour, minute;       // preferred time
    QDateTime now;
    bool due;
};

// Event copies a case into an event item with just the fields that the due check reads.
CEventItem Event(const DueCase &c)
{
    CEventItem event;
    event.Period = c.period;
    event.SpecificMonth = quint8(c.month);
    event.SpecificDay = quint8(c.day);
    event.PreferredHour = quint8(c.hour);
    event.PreferredMinute = quint8(c.minute);
    if (c.lastSent.isValid()) {
        event.LastSentYr = c.lastSent.year();
        event.LastSentMonth = quint8(c.lastSent.month());
        event.LastSentDay = quint8(c.lastSent.day());
    }
    return event;
}

QDateTime At(int y, int m, int d, int h, int min, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s));
}

} // namespace

TEST(EventDue, SpecificDateEvents)
{
    // Yearly events match both month and day. Monthly events match the day alone, as the cases
    // show.
    const quint8 yearly = CEventItem::Annually;
    const quint8 monthly = CEventItem::Monthly;
    // The 10:05 case checks that hour and minute are compared together: 10:05 is after 09:30 even
    // though 5 < 30. A day the month lacks is not moved: the 31st never fires in June, and 29
    // February fires neither on 28 February nor on 1 March of a common year.
    const DueCase cases[] = {
        {"one second before the preferred time", yearly, 6, 12, {}, 9, 30, At(2026, 6, 12, 9, 29, 59), false},
        {"at the preferred time", yearly, 6, 12, {}, 9, 30, At(2026, 6, 12, 9, 30), true},
        {"started late the same day", yearly, 6, 12, {}, 9, 30, At(2026, 6, 12, 15, 0), true},
        {"a later hour with a smaller minute", yearly, 6, 12, {}, 9, 30, At(2026, 6, 12, 10, 5), true},
        {"already sent today", yearly, 6, 12, QDate(2026, 6, 12), 9, 30, At(2026, 6, 12, 15, 0), false},
        {"sent on the same day last year", yearly, 6, 12, QDate(2025, 6, 12), 9, 30, At(2026, 6, 12, 15, 0), true},
        {"23:59 within that minute", yearly, 6, 12, {}, 23, 59, At(2026, 6, 12, 23, 59, 50), true},
        {"23:59 one minute before", yearly, 6, 12, {}, 23, 59, At(2026, 6, 12, 23, 58, 59), false},
        {"yearly on another month", yearly, 7, 12, {}, 0, 0, At(2026, 6, 12, 12, 0), false},
        {"monthly ignores the month", monthly, 1, 12, {}, 0, 0, At(2026, 6, 12, 12, 0), true},
        {"monthly on the 31st in a 30-day month", monthly, 1, 31, {}, 0, 0, At(2026, 6, 30, 12, 0), false},
        {"monthly on the 31st in a 31-day month", monthly, 1, 31, {}, 0, 0, At(2026, 7, 31, 12, 0), true},
        {"29 February in a leap year", yearly, 2, 29, {}, 0, 0, At(2028, 2, 29, 12, 0), true},
        {"29 February outside leap years, on 28th", yearly, 2, 29, {}, 0, 0, At(2026, 2, 28, 12, 0), false},
        {"29 February outside leap years, on 1 March", yearly, 2, 29, {}, 0, 0, At(2026, 3, 1, 12, 0), false},
    };
    // SpecificDateEventDue takes the event and the current time. The case name is printed when a
    // case fails.
    for (const DueCase &c : cases)
        EXPECT_EQ(SpecificDateEventDue(Event(c), c.now), c.due) << c.what;
}

// The contact date's year is ignored. A yearly event compares month and day, a monthly one the day
// only, and a null date never matches.
TEST(EventDue, ContactDatesMatchOnMonthAndDayOrDayAlone)
{
    const QDate today(2026, 6, 12);
    struct
    {
        const char *what;
        quint8 period;
        QDateTime contactDate;
        bool matches;
    } cases[] = {
        {"birthday decades ago", CEventItem::Annually, At(1980, 6, 12, 0, 0), true},
        {"same day, other month, yearly", CEventItem::Annually, At(1980, 5, 12, 0, 0), false},
        {"same day, other month, monthly", CEventItem::Monthly, At(1980, 5, 12, 0, 0), true},
        {"no date set", CEventItem::Monthly, QDateTime(), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ContactDateMatches(c.period, c.contactDate, today), c.matches) << c.what;
    // A leap-day birthday is not moved to 28 February in a common year. It matches only on a real
    // 29 February, such as in 2028.
    EXPECT_FALSE(ContactDateMatches(CEventItem::Annually, At(2000, 2, 29, 0, 0), QDate(2026, 2, 28)));
    EXPECT_TRUE(ContactDateMatches(CEventItem::Annually, At(2000, 2, 29, 0, 0), QDate(2028, 2, 29)));
}

TEST(EventDue, AddressBookEventsOpenOncePerDayFromThePreferredTime)
{
    CEventItem event;
    event.PreferredHour = 9;
    event.PreferredMinute = 30;
    // The window opens at the preferred time: 09:29:59 is closed and 09:30 is open.
    EXPECT_FALSE(AddrBkDateEventOpen(event, At(2026, 6, 12, 9, 29, 59)));
    EXPECT_TRUE(AddrBkDateEventOpen(event, At(2026, 6, 12, 9, 30)));
    // Once the last-sent date equals today, the window is closed for the rest of that day. It
    // reopens on the 13th at 09:30.
    event.LastSentYr = 2026;
    event.LastSentMonth = 6;
    event.LastSentDay = 12;
    EXPECT_FALSE(AddrBkDateEventOpen(event, At(2026, 6, 12, 18, 0)));
    EXPECT_TRUE(AddrBkDateEventOpen(event, At(2026, 6, 13, 9, 30)));
}
