#include "jobtextparts.h"

#include "codec/smslength.h"
#include "eim/numberedparts.h"
#include "messageparts.h"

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
    // A 7-bit text the alphabet cannot carry goes out as UCS2: it is cut by UCS2's limits.
    const int coding = vexa::smscodec::EffectiveCoding(text, dcs);
    const TextLimits limits = LimitsFor(coding);
    return vexa::eim::CutIntoNumberedParts(text, coding, limits.whole, limits.part, concatenation);
}

int SmsCount(const QString &text, int dcs, bool concatenation)
{
    if (text.isEmpty())
        return 0;
    int count = 0;
    for (const QString &piece : CutJobText(text, dcs, concatenation))
        count
            += int(SplitIntoParts(piece, vexa::smscodec::EffectiveCoding(piece, dcs), concatenation)
                       .size());
    return count;
}

} // namespace vexa::modem
