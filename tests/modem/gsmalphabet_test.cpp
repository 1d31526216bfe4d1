// The alphabet table is shared by the encoder and every decoder, and the send loop cuts texts by
// its septet count: one wrong entry or a miscounted escape character corrupts or overflows parts.
#include "modem/codec/gsmalphabet.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace vexa::smscodec;

TEST(GsmAlphabet, BothDirectionsAgreeOnEveryCode)
{
    GsmReverseMap map;
    map.Build();
    EXPECT_EQ(map.Size(), 137);
    QSet<char16_t> characters;
    for (quint8 code = 0; code < 128; ++code) {
        if (code == GsmEscape) {
            EXPECT_EQ(GsmBaseChar(code), 0);
            continue;
        }
        characters.insert(GsmBaseChar(code));
        EXPECT_EQ(map.CodeOf(GsmBaseChar(code)), code) << int(code);
    }
    for (const quint8 code : GsmExtensionCodes()) {
        characters.insert(GsmExtensionChar(code));
        EXPECT_EQ(map.CodeOf(GsmExtensionChar(code)), 0x1B00 | code) << int(code);
    }
    EXPECT_EQ(characters.size(), 137);
    EXPECT_EQ(GsmExtensionChar(0x41), 0);
    EXPECT_EQ(map.CodeOf(u'\u00EA'), -1);
    EXPECT_EQ(map.CodeOf(u'`'), -1);

    // Spot checks against the standard's table.
    EXPECT_EQ(map.CodeOf(u'@'), 0x00);
    EXPECT_EQ(map.CodeOf(u'\u00A4'), 0x24);
    EXPECT_EQ(map.CodeOf(u'\u00E0'), 0x7F);
    EXPECT_EQ(map.CodeOf(u'\u039E'), 0x1A);
    EXPECT_EQ(map.CodeOf(u'\u20AC'), 0x1B65);
    EXPECT_EQ(map.CodeOf(u'{'), 0x1B28);
    EXPECT_EQ(map.CodeOf(u'\f'), 0x1B0A);
}

TEST(GsmAlphabet, CountsSeptetsWithEscapesAsTwo)
{
    const struct
    {
        QString text;
        int septets;
    } cases[] = {
        {"", 0},
        {"Hello", 5},
        {"a{b", 4},
        {QStringLiteral(u"\u20AC{}[]~\\^|"), 18},
        {QStringLiteral(u"\u00C4\u0394\u00DF"), 3},
        {QStringLiteral(u"caf\u00EA"), -1},
        {QStringLiteral(u"\U0001F600"), -1},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(GsmSeptetCount(c.text), c.septets) << c.text.toStdString();
    }
    EXPECT_EQ(GsmSeptetsOf(u'~'), 2);
    EXPECT_EQ(GsmSeptetsOf(u'A'), 1);
    EXPECT_EQ(GsmSeptetsOf(u'\u00EA'), 0);
}
