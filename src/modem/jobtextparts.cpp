#include "jobtextparts.h"

#include "eim/numberedparts.h"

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
    return vexa::eim::CutIntoNumberedParts(text, limits.whole, limits.part, concatenation);
}

} // namespace vexa::modem
