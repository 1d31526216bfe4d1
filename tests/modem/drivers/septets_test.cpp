// Long texts are cut where the network counts: septets for 7-bit text (the euro sign and the
// brackets take two), UTF-16 units for UCS2. Counted in characters, a text of 160 characters with a
// bracket was sent as one SMS of 161 septets and refused, and a cut could fall between a surrogate
// pair's halves. A 7-bit text with a letter the alphabet lacks goes out as UCS2 instead of being
// refused by the encoder.
#include "modem/messageparts.h"
#include "support/waituntil.h"
#include "terminalfixture.h"

using vexa::modem::SplitIntoParts;
using vexa::test::TerminalTest;
using vexa::test::WaitUntil;

namespace {

QString Repeat(const QString &piece, int times)
{
    return piece.repeated(times);
}

const QString Smiley = QString::fromUtf16(u"😀");

} // namespace

TEST(Septets, TextsThatFitBySeptetsGoWholeAndLongerOnesInTheFewestParts)
{
    struct Case
    {
        const char *what;
        QString text;
        int coding;
        QStringList parts;
    };
    const Case cases[] = {
        {"158 letters and a euro: 160 septets, one SMS",
         Repeat("a", 158) + u"€",
         0,
         {Repeat("a", 158) + u"€"}},
        {"159 letters and a euro: 161 septets, two parts",
         Repeat("a", 159) + u"€",
         0,
         {Repeat("a", 153), Repeat("a", 6) + u"€"}},
        {"a euro never split from its escape at the cut",
         Repeat("a", 152) + u"€" + Repeat("b", 10),
         0,
         {Repeat("a", 152), u"€" + Repeat("b", 10)}},
        {"80 brackets: 160 septets, one SMS", Repeat("[", 80), 0, {Repeat("[", 80)}},
        {"81 brackets: parts of 152 and 10 septets",
         Repeat("[", 81),
         0,
         {Repeat("[", 76), Repeat("[", 5)}},
        {"306 septets: exactly two parts",
         Repeat("a", 306),
         0,
         {Repeat("a", 153), Repeat("a", 153)}},
        {"a surrogate pair straddling the UCS2 cut",
         Repeat("a", 66) + Smiley + Repeat("b", 10),
         2,
         {Repeat("a", 66), Smiley + Repeat("b", 10)}},
        {"70 UCS2 units, one SMS", Repeat(u"é"_qs, 70), 2, {Repeat(u"é"_qs, 70)}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SplitIntoParts(c.text, c.coding, true), c.parts) << c.what;
}

TEST_F(TerminalTest, SevenBitTextWithALetterOutsideTheAlphabetGoesOutAsUnicode)
{
    ASSERT_EQ(Start(), 0);
    const QString text = "Zoë " + Repeat("x", 80); // 84 characters: two UCS2 parts
    terminal->PutOutBox(Item(text, {"+4511111111", "+4522222222"}, 0));
    ASSERT_TRUE(WaitUntil([&] { return Rows().size() == 4; }));
    const auto sent = modem.SentMessages();
    ASSERT_EQ(sent.size(), 4);
    for (const auto &sms : sent) {
        EXPECT_TRUE(sms.accepted);
        EXPECT_EQ(sms.coding, vexa::modemsim::Coding::Ucs2);
    }
    EXPECT_EQ(sent[0].text.size(), 67);
    EXPECT_EQ(sent[0].text + sent[1].text, text);
    for (const GSM_TRANSACTION &row : Rows())
        EXPECT_EQ(row.Success, 1);
    EXPECT_EQ(Logged().filter("outside the GSM alphabet").size(), 1);
}
