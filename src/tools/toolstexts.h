#pragma once

#include <QDateTime>
#include <QString>

// How the tools print and list dates and money, the same whatever the user's locale: months are
// named in English, as the practice's printed forms are.
namespace vexa::tools {

// "March 05, 2013" (the C library's "%B %d, %Y").
QString LongDate(const QDateTime &when);
// A date-time in a Qt format with English month names ("MMMM dd, yyyy HH:mm:ss").
QString EnglishDate(const QDateTime &when, const QString &format);
// "$107.00", "$-5.00": a dollar sign and two decimals, no thousands separator.
QString Dollars(double amount);
// "107.00".
QString TwoDecimals(double amount);

} // namespace vexa::tools
