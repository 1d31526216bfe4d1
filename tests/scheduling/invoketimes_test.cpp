// The send times decide when customers get their messages: a wrong month end, a step that drifts
// by an hour on a daylight-saving day, or an off-by-one at the fire window sends a message on the
// wrong day, at the wrong hour, twice or never.
#include "scheduling/invoketimes.h"

#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

// Every time these tests build is in this one zone, so the daylight-saving cases below depend on
// its rules and give the same results on any machine.
const QTimeZone London("Europe/London");

// Hour, minute and second default to 10:00:00, which is why most expected texts end in "10:00";
// for example, At(2013, 3, 5, 9, 5) is 5 March 09:05:00.
QDateTime At(int y, int m, int d, int h = 10, int min = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s), London);
}

// The format keeps minutes but drops seconds and the zone, so a step that drifts by an hour shows
// as 09:00 or 11:00 instead of 10:00.
QStringList Texts(const std::vector<QDateTime> &times)
{
    QStringList texts;
    for (const QDateTime &t : times)
        texts << t.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    return texts;
}

// Only HasRegularInterval is set here; HasSpecificDate keeps its default. In these cases, days
// matters only for the Customized cases.
CScheduledEvent Repeating(quint8 type, const QDateTime &start, const QDateTime &end, int days = 0)
{
    CScheduledEvent s;
    s.HasRegularInterval = 1;
    s.IntervalType = type;
    s.StartDateTime = start;
    s.EndDateTime = end;
    s.CustomizedInterval = days;
    return s;
}

} // namespace

TEST(InvokeTimes, RepetitionsFollowTheCalendar)
{
    struct Case
    {
        const char *name;
        CScheduledEvent schedule;
        QStringList expected;
    };
    // Two days before 5 March 09:05 gives 3 March 09:05: the day moves back, the time of day
    // stays.
    CScheduledEvent once;
    once.HasSpecificDate = 1;
    once.SpecificDateTime = At(2013, 3, 5, 9, 5);
    once.DaysBeforeSpecificDate = 2;
    // The expected list puts 20 March ahead of 10 and 11 March. The result is therefore not sorted
    // by time: the specific time comes first, then the repetitions.
    CScheduledEvent both = Repeating(CScheduledEvent::Daily, At(2013, 3, 10), At(2013, 3, 11));
    both.HasSpecificDate = 1;
    both.SpecificDateTime = At(2013, 3, 20, 8);
    // Start and end are set but neither flag is, so the expected list is empty.
    CScheduledEvent neither;
    neither.StartDateTime = At(2013, 3, 10);
    neither.EndDateTime = At(2013, 4, 10);

    // Several cases pin down the boundaries of the end and the start. An end one minute before a
    // step stops the series, and an end equal to a step keeps it. A start after the end still
    // yields the start once.
    const std::vector<Case> cases{
        {"once, two days before", once, {"2013-03-03 09:05"}},
        {"neither flag", neither, {}},
        {"specific first, then the repetitions",
         both,
         {"2013-03-20 08:00", "2013-03-10 10:00", "2013-03-11 10:00"}},
        {"daily, end on a step included",
         Repeating(CScheduledEvent::Daily, At(2013, 1, 30), At(2013, 2, 1)),
         {"2013-01-30 10:00", "2013-01-31 10:00", "2013-02-01 10:00"}},
        {"daily, end just before a step",
         Repeating(CScheduledEvent::Daily, At(2013, 1, 30), At(2013, 1, 31, 9, 59)),
         {"2013-01-30 10:00"}},
        {"start after end: one time at the start",
         Repeating(CScheduledEvent::Weekly, At(2013, 5, 1), At(2013, 4, 1)),
         {"2013-05-01 10:00"}},
        {"weekly",
         Repeating(CScheduledEvent::Weekly, At(2013, 2, 20), At(2013, 3, 6)),
         {"2013-02-20 10:00", "2013-02-27 10:00", "2013-03-06 10:00"}},
        {"monthly from 31 January",
         Repeating(CScheduledEvent::Monthly, At(2013, 1, 31), At(2014, 1, 31)),
         {"2013-01-31 10:00", "2013-02-28 10:00", "2013-03-31 10:00", "2013-04-30 10:00",
          "2013-05-31 10:00", "2013-06-30 10:00", "2013-07-31 10:00", "2013-08-31 10:00",
          "2013-09-30 10:00", "2013-10-31 10:00", "2013-11-30 10:00", "2013-12-31 10:00",
          "2014-01-31 10:00"}},
        {"monthly from 30 January",
         Repeating(CScheduledEvent::Monthly, At(2013, 1, 30), At(2013, 4, 30)),
         {"2013-01-30 10:00", "2013-02-28 10:00", "2013-03-30 10:00", "2013-04-30 10:00"}},
        {"monthly from 29 January of a leap year: February gets 28",
         Repeating(CScheduledEvent::Monthly, At(2012, 1, 29), At(2012, 3, 29)),
         {"2012-01-29 10:00", "2012-02-28 10:00", "2012-03-29 10:00"}},
        {"monthly across the year end",
         Repeating(CScheduledEvent::Monthly, At(2012, 12, 15), At(2013, 2, 15)),
         {"2012-12-15 10:00", "2013-01-15 10:00", "2013-02-15 10:00"}},
        {"annually from 29 February",
         Repeating(CScheduledEvent::Annually, At(2012, 2, 29), At(2015, 3, 1)),
         {"2012-02-29 10:00", "2013-03-01 10:00", "2014-03-01 10:00", "2015-03-01 10:00"}},
        {"every 10 days",
         Repeating(CScheduledEvent::Customized, At(2013, 1, 1), At(2013, 1, 25), 10),
         {"2013-01-01 10:00", "2013-01-11 10:00", "2013-01-21 10:00"}},
        {"a customized interval of 0 does not loop",
         Repeating(CScheduledEvent::Customized, At(2013, 1, 1), At(2013, 1, 25), 0),
         {"2013-01-01 10:00"}},
        {"an unknown interval type repeats nothing",
         Repeating(5, At(2013, 1, 1), At(2013, 1, 25)),
         {}},
        // Clocks go forward on 31 March 2013 and back on 27 October 2013 in London.
        {"daily across the spring change keeps 10:00",
         Repeating(CScheduledEvent::Daily, At(2013, 3, 30), At(2013, 4, 1)),
         {"2013-03-30 10:00", "2013-03-31 10:00", "2013-04-01 10:00"}},
        {"weekly across the autumn change keeps 10:00",
         Repeating(CScheduledEvent::Weekly, At(2013, 10, 21), At(2013, 10, 28)),
         {"2013-10-21 10:00", "2013-10-28 10:00"}},
        {"monthly into summer time keeps 10:00",
         Repeating(CScheduledEvent::Monthly, At(2013, 3, 15), At(2013, 4, 15)),
         {"2013-03-15 10:00", "2013-04-15 10:00"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Comparing the lists as text makes a failure print both whole lists, not just the first
        // entry that differs.
        EXPECT_EQ(Texts(GenerateInvokeTimes(c.schedule)), c.expected);
    }
}

TEST(InvokeTimes, SpringChangeStepIsADayOnTheCalendarNotTwentyFourHours)
{
    const auto times
        = GenerateInvokeTimes(Repeating(CScheduledEvent::Daily, At(2013, 3, 30), At(2013, 3, 31)));
    ASSERT_EQ(times.size(), 2u);
    // The first step runs from 30 March 10:00 GMT to 31 March 10:00 BST, which is 23 hours of
    // elapsed time. A fixed step of 86400 seconds would land at 11:00.
    EXPECT_EQ(times[0].secsTo(times[1]), 23 * 3600);
}

TEST(InvokeTimes, DueDecisionOnWholeSeconds)
{
    // The extra 700 ms puts now at 12:00:00.700 while every invoke time is on a whole second. The
    // case at 0 seconds is 0.7 s earlier than now, yet it is still expected as Due, so the
    // decision is made on whole seconds.
    const QDateTime now = At(2013, 6, 1, 12, 0, 0).addMSecs(700);
    struct Case
    {
        qint64 secondsAhead;
        TimingDecision expected;
    };
    // These cases mark the edges of the window. At -1 s the time is Gone, from 0 through 9 s it is
    // Due, and at 10 s it is Wait. So a time fires only when it is 0 to 9 whole seconds ahead of
    // now.
    const std::vector<Case> cases{{-1, TimingDecision::Gone},  {-3600, TimingDecision::Gone},
                                  {0, TimingDecision::Due},    {5, TimingDecision::Due},
                                  {9, TimingDecision::Due},    {10, TimingDecision::Wait},
                                  {3600, TimingDecision::Wait}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.secondsAhead);
        const QDateTime invoke = At(2013, 6, 1, 12, 0, 0).addSecs(c.secondsAhead);
        EXPECT_EQ(DecideTiming(invoke, now), c.expected);
    }
}
