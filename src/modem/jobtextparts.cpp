#include "jobtextparts.h"

namespace vexa::modem {

namespace {

struct TextLimits
{
    int whole;
    int part; // leaves room for a heading of single-digit counts
};

TextLimits LimitsFor(int dcs)
{
    switch (dcs) {
    case 1: // 8-bit data
        return {140, 120};
    case 2: // UCS2
        return {70, 50};
    default:
        return {160, 148};
    }
}

} // namespace

QStringList CutJobText(const QString &text, int dcs, bool concatenation)
{
    const TextLimits limits = LimitsFor(dcs);
    if (concatenation || text.size() <= limits.whole)
        return {text};
    QStringList pieces;
    for (qsizetype from = 0; from < text.size(); from += limits.part)
        pieces << text.mid(from, limits.part);
    QStringList parts;
    for (qsizetype k = 0; k < pieces.size(); ++k)
        parts << QString("Msg %1/%2:\r\n").arg(k + 1).arg(pieces.size()) + pieces[k];
    return parts;
}

} // namespace vexa::modem
