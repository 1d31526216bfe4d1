#pragma once

#include "ccsurveyinfo.h"

#include <QDateTime>
#include <QStringList>

// The rules by which the survey engine picks calls, apart from the tables and threads.
namespace survey {

// The weekday as the survey windows number it: 1 Sunday ... 7 Saturday.
int Weekday(const QDate &date);

// The day at the time's hour and minute, seconds 0 (a time that is not set counts as 00:00).
QDateTime AtHourMinute(const QDate &day, const QDateTime &time);

// An agent or split ID list: cut at each comma; entries are not trimmed, an empty entry between
// two commas is kept, an empty rest after the last comma is not.
QStringList CutAtCommas(const QString &text);

// Whether a caller's number is a mobile number: the first of its last 8 characters (of the
// whole number when it is shorter) is "8" or "9".
bool IsMobileCaller(const QString &callerDN);

// The agent or split test: passed without a filter, else when an ID equals the value ignoring
// case.
bool PassesFilter(bool filter, const QStringList &ids, const QString &value);

// What a retrieval pass does for a survey at this moment: read nothing (window 0), or read the
// call log for the window; markDay (mode 1) says the day then counts as read.
struct RetrievalPlan
{
    int window = 0;
    bool markDay = false;
};
RetrievalPlan PlanRetrieval(const CCCSurveyInfo &survey, const QDateTime &now);

// The time from one moment to the other in whole days, the fraction cut off, reckoned on the
// wall clock (a day is a day across a change of summer time).
qint64 AgeInDays(const QDateTime &from, const QDateTime &to);

} // namespace survey
