/*
 * Turns entry text into job numbers, and the two splitters differ: typed "a, b," gives "a" and "
 * b", while the reply text "a; b;" gives "a" and "b".
 */
#include "sendrules.h"

namespace vexa::ui::messaging {

QStringList SplitTypedNumbers(const QString &text)
{
    return text.split(QLatin1Char(','), Qt::SkipEmptyParts);
}

QStringList SplitReplyNumbers(const QString &text)
{
    QStringList numbers;
    for (const QString &piece : text.split(QLatin1Char(';'))) {
        const QString number = piece.trimmed();
        if (!number.isEmpty())
            numbers << number;
    }
    return numbers;
}

QStringList RepeatedNumber(const QString &number, int times)
{
    QStringList numbers;
    for (int i = 0; i < times; ++i)
        numbers << number.trimmed();
    return numbers;
}

} // namespace vexa::ui::messaging
