// The due day of a reminder is a calendar day: counted in seconds, a reminder next to midnight
// moves to another day when summer time begins or ends between it and the appointment.
#include "scheduling/apptdue.h"
#include "support/scopedtimezone.h"

#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

using vexa::test::ScopedTimeZone;

CApptItem ApptAt(const QDate &date, int hour, int minute, int num, quint8 unit, int preferHour = 0)
{
    CApptItem appt;
    appt.ApptYr = date.year();
    appt.ApptMonth = quint8(date.month());
    appt.ApptDay = quint8(date.day());
    appt.StartHour = quint8(hour);
    appt.StartMinute = quint8(minute);
    appt.SMSReminder = 1;
    appt.IsFirstSMS = 1;
    appt.FirstNum = num;
    appt.FirstDateType = unit;
    appt.FirstPreferHour = quint8(preferHour);
    appt.ComputeApptDateTime();
    return appt;
}

TEST(ApptDue, TheReminderDayHoldsAcrossTheChangesOfSummerTime)
{
    ScopedTimeZone london("Europe/London");
    // The zone is in effect: 29 March 2026 is the first day of British Summer Time.
    ASSERT_EQ(QDateTime(QDate(2026, 3, 28), QTime(12, 0)).offsetFromUtc(), 0);
    ASSERT_EQ(QDateTime(QDate(2026, 3, 29), QTime(12, 0)).offsetFromUtc(), 3600);

    const struct
    {
        const char *name;
        CApptItem appt;
        QDateTime now;
        int due; // the reminder chosen, -1 none
    } cases[] = {
        // 00:30 on 30 March less 24 hours is 23:30 on the 28th; less one day it is the 29th.
        {"spring, late on the day before the reminder day",
         ApptAt(QDate(2026, 3, 30), 0, 30, 1, CApptItem::Days),
         QDateTime(QDate(2026, 3, 28), QTime(23, 45)), -1},
        {"spring, on the reminder day", ApptAt(QDate(2026, 3, 30), 0, 30, 1, CApptItem::Days),
         QDateTime(QDate(2026, 3, 29), QTime(0, 0)), 0},
        {"spring, a week", ApptAt(QDate(2026, 4, 5), 0, 30, 1, CApptItem::Weeks),
         QDateTime(QDate(2026, 3, 28), QTime(23, 45)), -1},
        {"spring, a week, on the day", ApptAt(QDate(2026, 4, 5), 0, 30, 1, CApptItem::Weeks),
         QDateTime(QDate(2026, 3, 29), QTime(0, 0)), 0},
        // 23:30 on 25 October (winter time) less 24 hours is 00:30 on the 25th in summer time.
        {"autumn, the day before is the reminder day",
         ApptAt(QDate(2026, 10, 25), 23, 30, 1, CApptItem::Days, 20),
         QDateTime(QDate(2026, 10, 24), QTime(20, 0)), 0},
        {"autumn, the appointment's own day is not",
         ApptAt(QDate(2026, 10, 25), 23, 30, 1, CApptItem::Days, 20),
         QDateTime(QDate(2026, 10, 24), QTime(19, 59)), -1},
    };
    for (const auto &c : cases) {
        EXPECT_TRUE(ApptAwaitsReminder(c.appt, c.now)) << c.name;
        EXPECT_EQ(DueReminder(c.appt, c.now), c.due) << c.name;
    }
}

TEST(ApptDue, ReminderDaysCountDaysOrWeeks)
{
    const CApptItem days = ApptAt(QDate(2026, 3, 1), 10, 0, 3, CApptItem::Days);
    const CApptItem weeks = ApptAt(QDate(2026, 3, 1), 10, 0, 3, CApptItem::Weeks);
    const CApptItem other = ApptAt(QDate(2026, 3, 1), 10, 0, 3, 5);
    EXPECT_EQ(ReminderDay(days, 0), QDate(2026, 2, 26));
    EXPECT_EQ(ReminderDay(weeks, 0), QDate(2026, 2, 8));
    EXPECT_EQ(ReminderDay(other, 0), QDate(2026, 2, 26)); // an unknown unit counts days
}

TEST(ApptDue, AnAppointmentIsLookedAtOnlyWithRemindersOnAndStillAhead)
{
    const QDateTime now(QDate(2026, 6, 12), QTime(9, 0));
    CApptItem appt = ApptAt(QDate(2026, 6, 12), 9, 1, 0, CApptItem::Days);
    EXPECT_TRUE(ApptAwaitsReminder(appt, now));
    appt.SMSReminder = 0;
    EXPECT_FALSE(ApptAwaitsReminder(appt, now));
    EXPECT_FALSE(ApptAwaitsReminder(ApptAt(QDate(2026, 6, 12), 9, 0, 0, 0), now));
    EXPECT_FALSE(ApptAwaitsReminder(ApptAt(QDate(2026, 2, 30), 9, 0, 0, 0), now));
}

} // namespace
