// Every cut of a message is made by these measures. A 7-bit text counted in characters instead
// of septets came out longer than an SMS when it held a euro sign or a bracket, and the network
// refused it; a cut inside a surrogate pair garbles the character on both sides.
#include "modem/codec/smslength.h"

#include <gtest/gtest.h>

using namespace vexa::smscodec;

TEST(SmsLength, CountsEachCodingInItsOwnUnit)
{
    struct Case
    {
        const char16_t *text;
        int coding;
        int length;
        int effective;
    };
    const Case cases[]
        = {
            {u"Hello", 0, 5, Gsm7Coding},
            {u"€[]{}~\\^|", 0, 18, Gsm7Coding}, // the extension table: two septets each
            {u"\f", 0, 2, Gsm7Coding},          // form feed is in the extension table too
            {u"àÄ£¥Δ", 0, 5, Gsm7Coding},       // base table, one each
            {u"Zoë", 0, 3, Ucs2Coding},         // ë is not in the alphabet
            {u"€", 2, 1, Ucs2Coding},
            {u"ab", 1, 2, Data8Coding},
            {u"x😀", 2, 3, Ucs2Coding},
            {u"x😀", 7, 3, Ucs2Coding}, // any other type is 7-bit, and this text cannot be
        };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(SmsLength(text, c.coding), c.length) << text.toStdString();
        EXPECT_EQ(EffectiveCoding(text, c.coding), c.effective) << text.toStdString();
    }
}

TEST(SmsLength, FittingPrefixNeverSplitsAnEscapeOrASurrogatePair)
{
    struct Case
    {
        QString text;
        int coding, limit;
        qsizetype taken;
    };
    const Case cases[] = {
        {QString(3, 'a') + u"€", 0, 4, 3}, // the euro would need septets 4 and 5
        {QString(3, 'a') + u"€", 0, 5, 4},
        {QString(3, 'a') + QString::fromUtf16(u"😀"), 2, 4, 3}, // a pair needs two units
        {QString(3, 'a') + QString::fromUtf16(u"😀"), 2, 5, 5},
        {u"€"_qs, 0, 1, 1},                  // at least one character
        {QString::fromUtf16(u"😀"), 2, 1, 2}, // ... and never half a pair
        {QString(), 0, 10, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FittingPrefix(c.text, c.coding, c.limit), c.taken)
            << c.text.toStdString() << " in " << c.limit;
}
