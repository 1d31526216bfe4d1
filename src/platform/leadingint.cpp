/*
 * Reads a strtol-like leading integer that saturates at 32 bits: "  -12abc" gives -12.
 */
#include "leadingint.h"

#include <algorithm>
#include <limits>

namespace vexa::platform {

long LeadingInt(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        negative = text[i++] == QLatin1Char('-');
    qint64 value = 0;
    // Capping at 2^31 lets "-2147483648" come out exact, while a positive value is brought down to
    // 2147483647.
    constexpr qint64 limit = qint64(std::numeric_limits<qint32>::max()) + 1;
    for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i)
        value = std::min(limit, value * 10 + (text[i].unicode() - '0'));
    if (negative)
        return long(-value);
    return long(std::min<qint64>(value, std::numeric_limits<qint32>::max()));
}

} // namespace vexa::platform
