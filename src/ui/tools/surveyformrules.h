#pragma once

#include "tools/ccsurveyinfo.h"
#include "tools/surveylog.h"

#include <QString>
#include <QStringList>
#include <optional>

// The rules the survey windows enforce, apart from the windows so that they can be tested
// without them.
namespace vexa::ui::survey {

// The whole number typed into a field: an optional sign and digits, blanks around them allowed;
// none for anything else (an empty field included).
std::optional<int> ReadWholeNumber(const QString &text);

// The survey form's check before an add or an update: the first failure's message (name, then
// message, then a negative call duration), empty when the form passes. A passing record is put
// right without a word: a sample size below 1 becomes the default, a send-out mode other than 0
// or 1 becomes 0, a window weekday below 0 becomes 0.
QString ValidateEntries(CCCSurveyInfo &survey, int defaultSampleSize);

// The configuration dialog's check: a sample size of 0 is refused first, then a day limit of 0;
// empty when both may be stored (negative numbers are stored as typed).
QString ConfigError(int sampleSize, int dupLimit);
// A configuration field as the dialog reads it: a text that is no whole number reads as 0.
int ConfigNumber(const QString &text);

// The survey log as listed and exported: dates "%B %d, %Y %H:%M:%S" in English.
QString LogDate(const QDateTime &when);
QStringList LogExportHeader();
QStringList LogExportRow(const CSurveyLog &item);

} // namespace vexa::ui::survey
