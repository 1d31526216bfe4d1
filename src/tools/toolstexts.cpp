/*
 * Formats dates with the C locale, so month names stay English whatever the user's locale, and
 * formats money with a fixed two-decimal printf format.
 */
#include "toolstexts.h"

#include <QLocale>

namespace vexa::tools {

QString EnglishDate(const QDateTime &when, const QString &format)
{
    return QLocale::c().toString(when, format);
}

QString LongDate(const QDateTime &when)
{
    return EnglishDate(when, QStringLiteral("MMMM dd, yyyy"));
}

QString Dollars(double amount)
{
    return QLatin1Char('$') + TwoDecimals(amount);
}

QString TwoDecimals(double amount)
{
    return QString::asprintf("%.2f", amount);
}

} // namespace vexa::tools
