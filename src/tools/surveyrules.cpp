/*
 * Database-free rules of the survey engine: weekday numbers, times moved onto a day at minute
 * precision, comma lists, the mobile test, ID filters, the window a retrieval pass reads, and
 * whole-day ages.
 */
#include "surveyrules.h"

namespace survey {

int Weekday(const QDate &date)
{
    // Gives Sunday 1 to Saturday 7: Monday 1 gives 2, Sunday 7 gives 1.
    return date.dayOfWeek() % 7 + 1; // Qt counts Monday 1 ... Sunday 7
}

QDateTime AtHourMinute(const QDate &day, const QDateTime &time)
{
    const QTime clock = time.time();
    return QDateTime(day, clock.isValid() ? QTime(clock.hour(), clock.minute()) : QTime(0, 0));
}

QStringList CutAtCommas(const QString &text)
{
    QStringList entries = text.split(QLatin1Char(','));
    // A trailing comma leaves an empty last entry, dropped here: "A,B," gives A and B, and empty
    // text gives no entries.
    if (entries.back().isEmpty())
        entries.removeLast();
    return entries;
}

bool IsMobileCaller(const QString &callerDN)
{
    // Judged on the last eight characters: "+6591234567" passes on its leading 9.
    const QString last = callerDN.right(8);
    return !last.isEmpty()
           && (last.front() == QLatin1Char('8') || last.front() == QLatin1Char('9'));
}

bool PassesFilter(bool filter, const QStringList &ids, const QString &value)
{
    return !filter || ids.contains(value, Qt::CaseInsensitive);
}

RetrievalPlan PlanRetrieval(const CCCSurveyInfo &survey, const QDateTime &now)
{
    if (survey.Status != CCCSurveyInfo::Active)
        return {};
    if (survey.SetStartEndDate && (now < survey.StartDate || now > survey.EndDate))
        return {};
    const int today = Weekday(now.date());
    int window = 0;
    // The first window whose weekday matches today wins.
    for (int n = 1; n <= CCCSurveyInfo::Windows && window == 0; ++n)
        if (survey.TimeMode[n - 1] == today)
            window = n;
    if (window == 0)
        return {};

    const QDateTime &from = survey.TimeFrom[window - 1];
    const QDateTime &to = survey.TimeTo[window - 1];
    if (survey.SentOutMode == CCCSurveyInfo::Immediately) {
        const QDateTime start = AtHourMinute(now.date(), from);
        const QDateTime end = AtHourMinute(now.date(), to);
        // Immediately reads only strictly inside the window and never marks the day.
        return start < now && now < end ? RetrievalPlan{window, false} : RetrievalPlan{};
    }
    if (survey.SentOutMode != CCCSurveyInfo::AfterSelectedTiming
        || survey.LastRetrieveDate.date() == now.date())
        return {};
    // After the window's closing minute: the minute of To itself is still the window's.
    const QTime end = AtHourMinute(now.date(), to).time();
    // Compared to the minute: with To at 18:30, 18:30:59 is not after, 18:31 is.
    const bool after = now.time().hour() > end.hour()
                       || (now.time().hour() == end.hour() && now.time().minute() > end.minute());
    return after ? RetrievalPlan{window, true} : RetrievalPlan{};
}

qint64 AgeInDays(const QDateTime &from, const QDateTime &to)
{
    // Both ends are rebuilt as UTC with the same wall time, so a clock change between them shifts
    // nothing; division truncates, so 47 hours is 1 day.
    const QDateTime wallFrom(from.date(), from.time(), Qt::UTC);
    const QDateTime wallTo(to.date(), to.time(), Qt::UTC);
    return wallFrom.msecsTo(wallTo) / (qint64(24) * 60 * 60 * 1000);
}

} // namespace survey
