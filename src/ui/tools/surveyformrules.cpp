/*
 * Holds the survey windows' checks and text formats as free functions: reading typed numbers,
 * checking and correcting a survey record, checking the configuration numbers, and formatting the
 * SMS log's dates and export rows.
 */
#include "surveyformrules.h"

#include "tools/toolstexts.h"

namespace vexa::ui::survey {

std::optional<int> ReadWholeNumber(const QString &text)
{
    bool ok = false;
    // toInt in base 10 fails on empty or non-numeric text and on values outside int's range. So
    // "0x10" and "99999999999" both give no value.
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

QString ValidateEntries(CCCSurveyInfo &survey, int defaultSampleSize)
{
    if (survey.CCSurveyName.isEmpty())
        return QStringLiteral("Survey name cannot be empty!");
    if (survey.CCSurveyMsg.isEmpty())
        return QStringLiteral("Survey message cannot be empty!");
    if (survey.CallDuration < 0)
        return QStringLiteral("Call duration must be a positive number!");
    // The refusals all return before any correction, so a refused record is left exactly as it
    // came in.
    if (survey.SampleSize < 1)
        survey.SampleSize = defaultSampleSize;
    if (survey.SentOutMode != CCCSurveyInfo::Immediately
        && survey.SentOutMode != CCCSurveyInfo::AfterSelectedTiming)
        survey.SentOutMode = CCCSurveyInfo::Immediately;
    // Each TimeMode entry is raised to 0 in place when negative; no upper limit is applied here.
    for (qint32 &mode : survey.TimeMode)
        if (mode < 0)
            mode = 0;
    return {};
}

QString ConfigError(int sampleSize, int dupLimit)
{
    // Only exactly 0 is refused, so -3 passes through to be stored.
    if (sampleSize == 0)
        return QStringLiteral("Default sample size must be a positive number!");
    if (dupLimit == 0)
        return QStringLiteral("Duplication day-limit must be a positive number!");
    return {};
}

int ConfigNumber(const QString &text)
{
    return ReadWholeNumber(text).value_or(0);
}

QString LogDate(const QDateTime &when)
{
    // The list's date cells and the export rows both use this one format, so they always match.
    return vexa::tools::EnglishDate(when, QStringLiteral("MMMM dd, yyyy HH:mm:ss"));
}

QStringList LogExportHeader()
{
    return {QStringLiteral("UCID"),
            QStringLiteral("Mobile Number"),
            QStringLiteral("Call received date"),
            QStringLiteral("SMS sent date"),
            QStringLiteral("AgentID"),
            QStringLiteral("Split")};
}

QStringList LogExportRow(const CSurveyLog &item)
{
    return {item.UCID,    item.MobileNum, LogDate(item.RecDate), LogDate(item.SendOutDate),
            item.AgentID, item.Split};
}

} // namespace vexa::ui::survey
