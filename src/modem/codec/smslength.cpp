/*
 * Measures and cuts message text: 8-bit and UCS2 count one unit per UTF-16 code unit, 7-bit asks
 * the GSM tables how many septets each character takes.
 */
#include "smslength.h"

#include "gsmalphabet.h"

namespace vexa::smscodec {

namespace {

int UnitsOf(QChar c, int coding)
{
    if (coding == Data8Coding || coding == Ucs2Coding)
        return 1;
    const int septets = GsmSeptetsOf(c.unicode());
    // A character the tables lack counts one, not zero.
    return septets == 0 ? 1 : septets;
}

} // namespace

int EffectiveCoding(QStringView text, int coding)
{
    if (coding == Data8Coding || coding == Ucs2Coding)
        return coding;
    return GsmSeptetCount(text) < 0 ? Ucs2Coding : Gsm7Coding;
}

int SmsLength(QStringView text, int coding)
{
    int length = 0;
    for (const QChar c : text)
        length += UnitsOf(c, coding);
    return length;
}

qsizetype FittingPrefix(QStringView text, int coding, int limit)
{
    qsizetype taken = 0;
    int used = 0;
    while (taken < text.size()) {
        // A surrogate pair is taken whole and counts two in every coding.
        const bool pair = text[taken].isHighSurrogate() && taken + 1 < text.size()
                          && text[taken + 1].isLowSurrogate();
        const int width = pair ? 2 : UnitsOf(text[taken], coding);
        if (used + width > limit)
            break;
        used += width;
        taken += pair ? 2 : 1;
    }
    // When nothing fits, one character is taken anyway; a leading high surrogate brings the next
    // unit with it.
    if (taken == 0 && !text.isEmpty())
        taken = text[0].isHighSurrogate() && text.size() > 1 ? 2 : 1;
    return taken;
}

} // namespace vexa::smscodec
