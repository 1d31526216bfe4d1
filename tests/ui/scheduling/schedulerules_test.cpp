// The scheduler page's rules decide whether a schedule is stored at all: a schedule let through
// with a send time already gone is never sent, and a limit one day off refuses a valid interval
// or lets through one whose second send time lies past its end. Summer time must not move the
// hour a user picked.
#include "ui/scheduling/schedulerules.h"

#include "platform/clock.h"
#include "support/scopedtimezone.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {

using vexa::ui::EarliestIntervalEnd;
using vexa::ui::ValidateScheduleEntries;
using vexa::ui::WallClockDateTime;

// Fixed 9:30 on 12 June 2026, London summer time. The fixture's clock returns this value for every
// "now" that the rules read.
const QDateTime Now(QDate(2026, 6, 12), QTime(9, 30));

// Like the page test's helper, but with seconds, for limits that are missed by one second.
QDateTime At(int year, int month, int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

// A schedule that passes every check: a specific date tomorrow, to one contact.
CScheduledEvent Valid()
{
    CScheduledEvent schedule;
    schedule.EventName = "Rent reminder";
    schedule.Message = "Your rent is due.";
    schedule.Recipients = {CRecipient(CRecipient::Contact, 3)};
    schedule.HasSpecificDate = 1;
    // Tomorrow at 9:30. One day before that is exactly Now, and two days before is a day past,
    // which the days-before cases rely on.
    schedule.SpecificDateTime = Now.addDays(1);
    return schedule;
}

// A schedule repeating from start to end, without a specific date.
CScheduledEvent Interval(quint8 type, const QDateTime &start, const QDateTime &end, int days = 0)
{
    CScheduledEvent schedule = Valid();
    // Without a specific date, only the interval rules decide the case.
    schedule.HasSpecificDate = 0;
    schedule.HasRegularInterval = 1;
    schedule.IntervalType = type;
    schedule.StartDateTime = start;
    schedule.EndDateTime = end;
    // The day count matters only for the customized type; the other types ignore it.
    schedule.CustomizedInterval = days;
    return schedule;
}

// Copies Valid() and lets one lambda break the fields a case needs, so each case differs from a
// passing schedule only where it says.
template <class Change> CScheduledEvent ValidWith(Change change)
{
    CScheduledEvent schedule = Valid();
    change(schedule);
    return schedule;
}

// What GNU date makes of "<start> <step>" in the process's time zone.
QDateTime GnuDate(const QDateTime &start, const QString &step)
{
    QProcess date;
    // The start is passed without a zone, so date reads it in the process's zone, and the output
    // uses the format parsed below.
    date.start("date",
               {"-d", start.toString("yyyy-MM-dd HH:mm:ss") + " " + step, "+%Y-%m-%d %H:%M:%S"});
    // If date is missing or fails, its output is empty and fromString returns an invalid value.
    // The caller's ASSERT then stops on it.
    EXPECT_TRUE(date.waitForFinished(10000));
    return QDateTime::fromString(QString::fromLatin1(date.readAllStandardOutput()).trimmed(),
                                 "yyyy-MM-dd HH:mm:ss");
}

class ScheduleRulesTest : public ::testing::Test
{
protected:
    vexa::test::ScopedTimeZone m_london{"Europe/London"};
    vexa::platform::FixedClock m_clock{Now};
    // Installs m_clock for the test's lifetime. It is declared after m_clock, so it is built after
    // the clock it points to and destroyed before it.
    vexa::platform::ScopedClock m_scopedClock{&m_clock};
};

} // namespace

// Cases that break several fields show which check runs first. "no name" also lacks a message,
// recipients and a type, yet only the name error is reported.
TEST_F(ScheduleRulesTest, EveryRuleInOrderWithItsText)
{
    using S = CScheduledEvent;
    const QString overdue = "The schedule date is overdue. Please select a valid schedule.";
    const struct
    {
        const char *name;
        CScheduledEvent schedule;
        bool typeSelected;
        QString error; // empty: accepted
    } cases[] = {
        {"a valid schedule", Valid(), true, {}},
        {"no name, the first check",
         ValidWith([](S &s) { s.EventName.clear(), s.Message.clear(), s.Recipients.clear(); }),
         false, "Please enter a schedule name!"},
        {"a blank name is a name", ValidWith([](S &s) { s.EventName = " "; }), true, {}},
        {"no message", ValidWith([](S &s) { s.Message.clear(), s.Recipients.clear(); }), false,
         "Message content cannot be empty!"},
        {"no message type", ValidWith([](S &s) { s.Recipients.clear(); }), false,
         "Please select a valid message type!"},
        {"no recipient", ValidWith([](S &s) { s.Recipients.clear(); }), true,
         "Schedule must have at least 1 recipient!"},
        {"no date", ValidWith([](S &s) { s.HasSpecificDate = 0; }), true,
         "Please select a valid schedule date!"},
        {"customized interval of 0 days", ValidWith([](S &s) {
             // The comma operator sets all three fields in one statement.
             s.HasRegularInterval = 1, s.IntervalType = S::Customized, s.CustomizedInterval = 0;
         }),
         true, "Customized interval should be at least 1 day!"},
        {"a specific date already past",
         ValidWith([](S &s) { s.SpecificDateTime = Now.addSecs(-60); }), true, overdue},
        {"a specific date now is not past",
         ValidWith([](S &s) { s.SpecificDateTime = Now; }),
         true,
         {}},
        {"a future date whose send time, 2 days before, is past",
         ValidWith([](S &s) { s.DaysBeforeSpecificDate = 2; }), true, overdue},
        {"a future date whose send time, 1 day before, is now",
         ValidWith([](S &s) { s.DaysBeforeSpecificDate = 1; }),
         true,
         {}},
        {"an end before the start",
         Interval(S::Daily, At(2026, 7, 2, 10, 0), At(2026, 7, 1, 10, 0)), true,
         "End date/time should be later than Start date/time."},
        {"an end already past", Interval(S::Daily, At(2026, 6, 1, 9, 0), At(2026, 6, 12, 9, 0)),
         true, overdue},
        {"a past specific date wins over a good interval", ValidWith([](S &s) {
             // The interval here is valid, so the overdue error can come only from the past
             // specific date, which is checked first.
             s.SpecificDateTime = Now.addDays(-1), s.HasRegularInterval = 1;
             s.StartDateTime = At(2026, 7, 1, 10, 0), s.EndDateTime = At(2026, 8, 1, 10, 0);
         }),
         true, overdue},
        {"daily, one day exactly",
         Interval(S::Daily, At(2026, 7, 1, 10, 0), At(2026, 7, 2, 10, 0)),
         true,
         {}},
        {"daily, a minute short", Interval(S::Daily, At(2026, 7, 1, 10, 0), At(2026, 7, 2, 9, 59)),
         true, "The End date/time should be at least 1 day after the Start date/time."},
        {"weekly, a week exactly",
         Interval(S::Weekly, At(2026, 7, 1, 10, 0), At(2026, 7, 8, 10, 0)),
         true,
         {}},
        {"weekly, a second short",
         Interval(S::Weekly, At(2026, 7, 1, 10, 0), At(2026, 7, 8, 9, 59, 59)), true,
         "The End date/time should be at least 1 week after the Start date/time."},
        {"monthly from 31 January needs 3 March",
         Interval(S::Monthly, At(2027, 1, 31, 9, 0), At(2027, 3, 3, 9, 0)),
         true,
         {}},
        {"monthly from 31 January, 2 March is short",
         Interval(S::Monthly, At(2027, 1, 31, 9, 0), At(2027, 3, 2, 23, 59)), true,
         "The End date/time should be at least 1 month after the Start date/time."},
        {"monthly from 31 January of a leap year needs 2 March",
         Interval(S::Monthly, At(2028, 1, 31, 9, 0), At(2028, 3, 2, 9, 0)),
         true,
         {}},
        {"monthly from 31 January of a leap year, a minute short",
         Interval(S::Monthly, At(2028, 1, 31, 9, 0), At(2028, 3, 2, 8, 59)), true,
         "The End date/time should be at least 1 month after the Start date/time."},
        {"monthly from December into January",
         Interval(S::Monthly, At(2026, 12, 15, 9, 0), At(2027, 1, 15, 9, 0)),
         true,
         {}},
        {"annually, a year exactly",
         Interval(S::Annually, At(2026, 7, 1, 10, 0), At(2027, 7, 1, 10, 0)),
         true,
         {}},
        {"annually, a day short",
         Interval(S::Annually, At(2026, 7, 1, 10, 0), At(2027, 6, 30, 10, 0)), true,
         "The End date/time should be at least 1 year after the Start date/time."},
        {"customized 5 days, exactly",
         Interval(S::Customized, At(2026, 7, 1, 10, 0), At(2026, 7, 6, 10, 0), 5),
         true,
         {}},
        {"customized 5 days, 4 days only",
         Interval(S::Customized, At(2026, 7, 1, 10, 0), At(2026, 7, 5, 10, 0), 5), true,
         "The End date/time should be at least 5 day after the Start date/time."},
        {"an unknown interval type has no limit",
         Interval(9, At(2026, 7, 1, 10, 0), At(2026, 7, 1, 10, 0)),
         true,
         {}},
    };
    for (const auto &c : cases) {
        // A marker that the validator must leave untouched whenever it accepts a schedule.
        QString error = "untouched";
        const bool accepted = ValidateScheduleEntries(c.schedule, c.typeSelected, error);
        EXPECT_EQ(accepted, c.error.isEmpty()) << c.name;
        EXPECT_EQ(error, accepted ? QString("untouched") : c.error) << c.name;
    }
}

// Each limit must equal what GNU date gives for the same start and step, month ends and
// summer-time changes included.
TEST_F(ScheduleRulesTest, IntervalLimitsAreTheCalendarsAsGnuDateReckonsThem)
{
    using S = CScheduledEvent;
    const struct
    {
        quint8 type;
        int days;
        const char *step;
    } steps[] = {{S::Daily, 0, "1 day"},
                 {S::Weekly, 0, "7 days"},
                 {S::Monthly, 0, "1 month"},
                 {S::Annually, 0, "1 year"},
                 {S::Customized, 5, "5 days"}};
    // Month ends, 29 February, the turn of the year, and the night summer time begins (01:30
    // on 29 March 2026 does not exist in London, nor on 28 March 2027).
    const QDateTime starts[]
        = {At(2027, 1, 31, 9, 0),        At(2028, 1, 31, 9, 0),  At(2028, 2, 29, 10, 15, 30),
           At(2026, 12, 31, 23, 59, 59), At(2026, 3, 28, 1, 30), At(2026, 10, 24, 1, 30),
           At(2026, 7, 1, 10, 0)};
    // Every start is tried with every step: 7 starts times 5 steps gives 35 comparisons against
    // date.
    for (const QDateTime &start : starts)
        for (const auto &step : steps) {
            const QDateTime expected = GnuDate(start, step.step);
            ASSERT_TRUE(expected.isValid()) << step.step;
            EXPECT_EQ(EarliestIntervalEnd(start, step.type, step.days), expected)
                << start.toString(Qt::ISODate).toStdString() << " + " << step.step;
        }
    // 2027 is not a leap year: 31 January plus a month is "31 February", 3 days past 28 February,
    // so the limit is 3 March.
    EXPECT_EQ(EarliestIntervalEnd(At(2027, 1, 31, 9, 0), S::Monthly, 0), At(2027, 3, 3, 9, 0));
    // In leap 2028, February has 29 days, so the same overflow lands 2 days on, on 2 March.
    EXPECT_EQ(EarliestIntervalEnd(At(2028, 1, 31, 9, 0), S::Monthly, 0), At(2028, 3, 2, 9, 0));
    // An unknown type gives no valid limit. This matches the validator accepting type 9 with an
    // end equal to its start.
    EXPECT_FALSE(EarliestIntervalEnd(At(2027, 1, 31, 9, 0), 5, 0).isValid());
}

TEST_F(ScheduleRulesTest, PickedTimesKeepTheirHourInSummer)
{
    // Guards the premise: if the zone were not applied, the UTC checks below would prove nothing.
    ASSERT_EQ(At(2026, 7, 1, 12, 0).offsetFromUtc(), 3600) << "London is on summer time";
    // The 999 milliseconds are dropped; the picked hour, minute and second are kept.
    const QDateTime summer = WallClockDateTime(QDate(2026, 7, 1), QTime(10, 0, 30, 999));
    EXPECT_EQ(summer.time(), QTime(10, 0, 30)) << "the picker's hour, minute and second";
    EXPECT_EQ(summer.toUTC().time(), QTime(9, 0, 30));
    const QDateTime winter = WallClockDateTime(QDate(2026, 12, 1), QTime(10, 0));
    // In December London is on UTC, so 10:00 stays 10:00.
    EXPECT_EQ(winter.toUTC().time(), QTime(10, 0));
    // The day summer time ends keeps its date and hour.
    EXPECT_EQ(WallClockDateTime(QDate(2026, 10, 25), QTime(0, 30)).date(), QDate(2026, 10, 25));

    // Picked times are checked at the hour picked: half an hour ago is overdue (an hour later,
    // as standard time would make it, is not), a quarter of an hour ahead is not.
    m_clock.Set(At(2026, 7, 1, 9, 30));
    CScheduledEvent schedule = Valid();
    schedule.SpecificDateTime = WallClockDateTime(QDate(2026, 7, 1), QTime(9, 0));
    QString error;
    EXPECT_FALSE(ValidateScheduleEntries(schedule, true, error));
    EXPECT_EQ(error, "The schedule date is overdue. Please select a valid schedule.");
    // 9:45 is a quarter of an hour ahead, so the schedule is accepted.
    schedule.SpecificDateTime = WallClockDateTime(QDate(2026, 7, 1), QTime(9, 45));
    EXPECT_TRUE(ValidateScheduleEntries(schedule, true, error));
}
