#include "messageparts.h"

namespace vexa::modem {

int SinglePartLimit(int dcs)
{
    return dcs == 1 ? 140 : dcs == 2 ? 70 : 160;
}

int ConcatPartLength(int dcs)
{
    return dcs == 1 ? 134 : dcs == 2 ? 67 : 153;
}

QStringList SplitIntoParts(const QString &text, int dcs, bool supportConcat)
{
    if (!supportConcat || text.size() <= SinglePartLimit(dcs))
        return {text};
    QStringList parts;
    const int length = ConcatPartLength(dcs);
    for (qsizetype at = 0; at < text.size();) {
        qsizetype take = length;
        // A character outside the BMP is never split between two parts.
        if (at + take < text.size() && text[at + take - 1].isHighSurrogate())
            --take;
        parts.append(text.mid(at, take));
        at += take;
    }
    return parts;
}

std::vector<int> GroupSizes(int partCount, int maxPerGroup)
{
    // A TotalSubMsg of 0 can only come from an edited EIM.ini; one part per group keeps every
    // part deliverable instead of dividing by zero.
    const int limit = maxPerGroup < 1 ? 1 : maxPerGroup;
    std::vector<int> sizes;
    for (int left = partCount; left > 0; left -= limit)
        sizes.push_back(left < limit ? left : limit);
    return sizes;
}

} // namespace vexa::modem
