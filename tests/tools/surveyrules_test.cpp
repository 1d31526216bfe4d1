// The rules that decide which calls earn a survey SMS, tested apart from the tables: a wrong
// weekday, an off-by-one at a window's edge or a trimmed agent ID surveys the wrong callers.
#include "tools/surveyrules.h"

#include <gtest/gtest.h>

namespace {

// Weekday numbers Sunday as 1 through Saturday as 7, the scale the survey's TimeMode codes use;
// the loop walks seven days in a row from a Sunday and expects 1 to 7 in turn.
TEST(SurveyRules, WeekdaysRunFromSundayOneToSaturdaySeven)
{
    // 3 May 2026 is a Sunday.
    for (int day = 0; day < 7; ++day)
        EXPECT_EQ(survey::Weekday(QDate(2026, 5, 3).addDays(day)), day + 1);
}

// Blanks around an entry and empty entries between commas are kept, but one trailing empty entry
// is dropped: "101," gives one entry while ",101" gives two, and "," gives a single empty entry.
TEST(SurveyRules, AgentAndSplitListsAreCutAtCommasUntrimmed)
{
    const struct
    {
        QString text;
        QStringList entries;
    } cases[] = {
        {"101,102", {"101", "102"}},
        {"101, 102", {"101", " 102"}},
        {",", {""}},
        {"101,,102", {"101", "", "102"}},
        {"101,", {"101"}},
        {",101", {"", "101"}},
        {"101", {"101"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(survey::CutAtCommas(c.text), c.entries) << c.text.toStdString();
}

// Whatever stands before the eighth character from the end is ignored, so "+65" or "0065" in front
// changes nothing; for strings shorter than eight characters the cases expect the first character
// to decide, as "9123" and "7123" show.
TEST(SurveyRules, AMobileCallerHas8Or9AtTheEighthCharacterFromTheEnd)
{
    const struct
    {
        QString caller;
        bool mobile;
    } cases[] = {
        {"91234567", true},       {"81234567", true},     {"61234567", false},
        {"+6591234567", true},    {"006581234567", true}, {"6571234567", false},
        {"9123", true},           {"7123", false},        {"", false},
        {"+65 9123 4567", false}, // the blank is the eighth character from the end
    };
    for (const auto &c : cases)
        EXPECT_EQ(survey::IsMobileCaller(c.caller), c.mobile) << c.caller.toStdString();
}

// With the filter off any value passes; with it on, the value must equal a whole entry apart from
// letter case, so the untrimmed " 102" never matches "102" and an empty entry matches only an
// empty value.
TEST(SurveyRules, FiltersCompareWholeEntriesIgnoringCase)
{
    EXPECT_TRUE(survey::PassesFilter(false, {}, "anything"));
    EXPECT_TRUE(survey::PassesFilter(true, {"101", "AB"}, "ab"));
    EXPECT_FALSE(survey::PassesFilter(true, {"101", " 102"}, "102"));
    EXPECT_TRUE(survey::PassesFilter(true, {""}, ""));
    EXPECT_FALSE(survey::PassesFilter(true, {""}, "101"));
}

// Whole days are the elapsed time cut toward zero: one hour short of 31 days gives 30, and a time
// 36 hours ahead gives -1, not -2.
TEST(SurveyRules, AgeInWholeDaysOnTheWallClock)
{
    const QDateTime now(QDate(2026, 5, 4), QTime(12, 0));
    EXPECT_EQ(survey::AgeInDays(now.addDays(-31).addSecs(3600), now), 30) << "30 days 23 hours";
    EXPECT_EQ(survey::AgeInDays(now.addDays(-31), now), 31);
    EXPECT_EQ(survey::AgeInDays(now.addSecs(-60), now), 0);
    EXPECT_EQ(survey::AgeInDays(now.addSecs(36 * 3600), now), -1) << "the fraction cut off";
    // Across the change to summer time (29 March 2026 in much of Europe) a day stays a day.
    EXPECT_EQ(survey::AgeInDays(QDateTime(QDate(2026, 3, 28), QTime(12, 0)),
                                QDateTime(QDate(2026, 3, 29), QTime(12, 0))),
              1);
}

// A survey with one slot, 09:00 to 17:00 on weekday 2; the cases ask on another date, so only the
// slot's times and weekday are expected to count.
CCCSurveyInfo MondaySurvey(quint8 mode)
{
    CCCSurveyInfo survey;
    survey.SentOutMode = mode;
    survey.TimeMode[0] = 2; // Monday
    survey.TimeFrom[0] = QDateTime(QDate(2026, 1, 1), QTime(9, 0));
    survey.TimeTo[0] = QDateTime(QDate(2026, 1, 1), QTime(17, 0));
    return survey;
}

// Mode 0 gives window 1 only strictly inside the slot and none at its opening or closing second;
// mode 1 gives window 1 and marks the day only once the closing minute is over, as 17:00:59
// against 17:01 shows; any other mode gives none.
TEST(SurveyRules, WhenAPassReadsTheCallLog)
{
    const QDate monday(2026, 5, 4);
    const auto at = [&](int h, int m, int s = 0) { return QDateTime(monday, QTime(h, m, s)); };
    const struct
    {
        const char *name;
        quint8 mode;
        QDateTime now;
        int window;
        bool markDay;
    } cases[] = {
        {"mode 0 inside the window", 0, at(9, 0, 30), 1, false},
        {"mode 0 at the window's opening second", 0, at(9, 0), 0, false},
        {"mode 0 at the window's closing second", 0, at(17, 0), 0, false},
        {"mode 0 on another day", 0, at(12, 0).addDays(1), 0, false},
        {"mode 1 inside the window", 1, at(12, 0), 0, false},
        {"mode 1 in the closing minute", 1, at(17, 0, 59), 0, false},
        {"mode 1 after the closing minute", 1, at(17, 1), 1, true},
        {"mode 1 late in the evening", 1, at(23, 59), 1, true},
        {"an unknown mode", 2, at(18, 0), 0, false},
    };
    for (const auto &c : cases) {
        const survey::RetrievalPlan plan = survey::PlanRetrieval(MondaySurvey(c.mode), c.now);
        EXPECT_EQ(plan.window, c.window) << c.name;
        EXPECT_EQ(plan.markDay, c.markDay) << c.name;
    }
}

} // namespace
