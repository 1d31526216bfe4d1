/*
 * Sizes and splits SMS text by coding, groups concatenated parts, and words the notice for a text
 * resent whole from another SIM. SplitIntoParts measures with the codec's SmsLength and
 * FittingPrefix, so lengths are in the coding's own unit.
 */
#include "messageparts.h"

#include "codec/smslength.h"

namespace vexa::modem {

using namespace vexa::smscodec;

int SinglePartLimit(int coding)
{
    return coding == Data8Coding ? 140 : coding == Ucs2Coding ? 70 : 160;
}

int ConcatPartLength(int coding)
{
    return coding == Data8Coding ? 134 : coding == Ucs2Coding ? 67 : 153;
}

QStringList SplitIntoParts(const QString &text, int coding, bool supportConcat)
{
    // Example, 7-bit: 160 septets stay one part; 161 septets become a 153-septet part and an
    // 8-septet part.
    if (!supportConcat || SmsLength(text, coding) <= SinglePartLimit(coding))
        return {text};
    QStringList parts;
    const int length = ConcatPartLength(coding);
    for (qsizetype at = 0; at < text.size();) {
        // FittingPrefix gives how many UTF-16 units from `at` fit in `length` units of the coding;
        // `at` advances by exactly that count, so the parts joined give back the text.
        const qsizetype take = FittingPrefix(QStringView(text).mid(at), coding, length);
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
    // Example: 7 parts with at most 3 per group give 3, 3, 1; 0 parts give no groups.
    for (int left = partCount; left > 0; left -= limit)
        sizes.push_back(left < limit ? left : limit);
    return sizes;
}

QString BegunFrom(const QString &imsi, int partsSent)
{
    return QStringLiteral("SIM %1, which sent %2")
        .arg(imsi, partsSent == 1 ? QStringLiteral("its first part")
                                  : QStringLiteral("its first %1 parts").arg(partsSent));
}

QString NotFinishedReason(const QString &begun, const QString &why)
{
    return QStringLiteral("not finished: %1, %2; the whole message is sent again from another SIM")
        .arg(begun, why);
}

} // namespace vexa::modem
