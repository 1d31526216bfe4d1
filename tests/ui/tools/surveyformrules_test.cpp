// The survey windows' checks decide what reaches the engine: a refused form must say why in the
// Part's order, a passing one must be put right, and a number field must never pass a text.
#include "ui/tools/surveyformrules.h"

#include <gtest/gtest.h>

using namespace vexa::ui::survey;

namespace {

// ReadWholeNumber ignores surrounding spaces and accepts a leading sign. It refuses empty text,
// trailing letters, decimals and inner spaces. It also refuses numbers beyond the int range:
// 99999999999 is above 2147483647.
TEST(SurveyFormRules, WholeNumbersAsTyped)
{
    const struct
    {
        QString text;
        std::optional<int> number;
    } cases[] = {
        {"0", 0},    {"-1", -1},    {" 42 ", 42}, {"+7", 7},   {"", {}},
        {"abc", {}}, {"12abc", {}}, {"1.5", {}},  {"1 2", {}}, {"99999999999", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ReadWholeNumber(c.text), c.number) << c.text.toStdString();
    // ConfigNumber turns unreadable text into 0, which the configuration check then refuses, and
    // keeps negative numbers as they are.
    EXPECT_EQ(ConfigNumber("abc"), 0) << "the configuration reads no number as 0";
    EXPECT_EQ(ConfigNumber("-3"), -3);
}

// The checks run in a fixed order (name, then message, then call duration), and only the first
// failure is reported. A duration of -1 is refused; 0 passes.
TEST(SurveyFormRules, TheFormIsRefusedInOrderThenPutRight)
{
    const auto check = [](const QString &name, const QString &message, int duration) {
        CCCSurveyInfo survey;
        survey.CCSurveyName = name;
        survey.CCSurveyMsg = message;
        survey.CallDuration = duration;
        return ValidateEntries(survey, 20);
    };
    EXPECT_EQ(check("", "", -1), "Survey name cannot be empty!");
    EXPECT_EQ(check("Service", "", -1), "Survey message cannot be empty!");
    EXPECT_EQ(check("Service", "Rate us", -1), "Call duration must be a positive number!");
    EXPECT_EQ(check("Service", "Rate us", 0), "") << "0: no minimum";

    // A form that passes is corrected in place. Sample size 0 takes the default given as the
    // second argument (17). An out-of-list send-out mode of 255 becomes 0. Each negative time-mode
    // entry becomes 0, while 0, 3, 7 and 1 are kept. Status is left alone.
    CCCSurveyInfo survey;
    survey.CCSurveyName = "Service";
    survey.CCSurveyMsg = "Rate us";
    survey.SampleSize = 0;
    survey.SentOutMode = 255; // a list without a selection
    survey.TimeMode = {-1, 0, 3, -1, 7, 1, -5};
    survey.Status = 1;
    EXPECT_EQ(ValidateEntries(survey, 17), "");
    EXPECT_EQ(survey.SampleSize, 17);
    EXPECT_EQ(survey.SentOutMode, 0);
    EXPECT_EQ(survey.TimeMode, (std::array<qint32, 7>{0, 0, 3, 0, 7, 1, 0}));
    EXPECT_EQ(survey.Status, 1);
    // A non-zero sample size and a valid send-out mode are kept rather than replaced by the
    // defaults.
    survey.SampleSize = 1;
    survey.SentOutMode = 1;
    EXPECT_EQ(ValidateEntries(survey, 17), "");
    EXPECT_EQ(survey.SampleSize, 1);
    EXPECT_EQ(survey.SentOutMode, 1);
}

// ConfigError tests for zero only: the sample size is checked first, then the day limit, and
// negative values give no error.
TEST(SurveyFormRules, TheConfigurationRefusesZeroSampleFirstThenZeroDays)
{
    EXPECT_EQ(ConfigError(0, 0), "Default sample size must be a positive number!");
    EXPECT_EQ(ConfigError(5, 0), "Duplication day-limit must be a positive number!");
    EXPECT_EQ(ConfigError(5, 31), "");
    EXPECT_EQ(ConfigError(-2, -3), "") << "negative numbers are stored as typed";
}

// Dates are written with the full month name, a two-digit day and 24-hour time with seconds, and
// apostrophes pass through untouched.
TEST(SurveyFormRules, TheLogExportKeepsEveryCharacter)
{
    CSurveyLog item;
    item.UCID = "U'1";
    item.MobileNum = "6591234567";
    item.RecDate = QDateTime(QDate(2026, 3, 5), QTime(9, 5, 7));
    item.SendOutDate = QDateTime(QDate(2026, 11, 30), QTime(18, 30));
    item.AgentID = "O'Brien";
    item.Split = "2";
    EXPECT_EQ(LogExportRow(item), QStringList({"U'1", "6591234567", "March 05, 2026 09:05:07",
                                               "November 30, 2026 18:30:00", "O'Brien", "2"}));
    EXPECT_EQ(LogExportHeader(), QStringList({"UCID", "Mobile Number", "Call received date",
                                              "SMS sent date", "AgentID", "Split"}));
}

} // namespace
