// The SMS-SUBMIT encoder builds the exact bytes a modem sends to the network: one wrong octet or a
// wrong AT+CMGS length and the modem refuses the message or delivers garbage. The vectors were
// worked out by hand and with an independent script from 3GPP TS 23.040 and TS 23.038.
#include "modem/codec/packsmscommand.h"

#include <gtest/gtest.h>

namespace {

// One encoder vector: coding 0, 1 and 2 give the DCS octets 00, 04 and 08 seen in the PDUs. A
// total above 1 makes the encoder add the six-octet concatenation header, which holds reference,
// total and sequence, and set 0x40 in the first octet. Head is the AT+CMGS line and pdu is the hex
// that follows it.
struct SubmitCase
{
    const char *name;
    QString text;
    QString number;
    char coding;
    int total;
    unsigned char reference;
    int sequence;
    bool validityPeriod;
    QByteArray head;
    QByteArray pdu;
};

// Read by ValidityPeriodSetting, which SetUp installs as the encoder's validity query. Each vector
// sets it before building, so the encoder consults it while building: 0x10 appears in the first
// octet and the AD octet follows the DCS only when it is true.
bool g_validityPeriod = false;
bool ValidityPeriodSetting()
{
    return g_validityPeriod;
}

class PackSMSCommand : public ::testing::Test
{
protected:
    // The query is set on the class, not on m_encoder, so it stays in force for every encoder.
    // TearDown removes it and clears the flag so that no later test inherits either one.
    void SetUp() override { CPackSMSCommand::SetValidityPeriodQuery(&ValidityPeriodSetting); }
    void TearDown() override
    {
        CPackSMSCommand::SetValidityPeriodQuery(nullptr);
        g_validityPeriod = false;
    }
    CPackSMSCommand m_encoder;
};

// Each of these nine characters lies in the extension table and costs an escape plus a code, 18
// septets in all, which is the 0x12 user-data length in the ExtensionTable vector.
const QString ExtensionText = QStringLiteral(u"\u20AC{}[]~\\^|");

// Trace of the first vector: 00 (no service centre), 01 SUBMIT, 00 reference, 05 digits, 81 type,
// 2143F5 (swapped digits padded with F), 00 PID, 00 DCS, 05 septets, then five packed octets. That
// makes 16 octets, and the leading 00 is not counted, so AT+CMGS=15. With a header, 6 header
// octets are 48 bits, padded to 49 (7 septets), plus 5 septets gives UDL 0x0C.
const SubmitCase SubmitCases[] = {
    {"HelloNoPaddingOctets", "Hello", "12345", 0, 1, 0, 1, false, "AT+CMGS=15\r",
     "00010005812143F5000005C8329BFD06"},
    {"InternationalNumber", "Hello", "+12345", 0, 1, 0, 1, false, "AT+CMGS=15\r",
     "00010005912143F5000005C8329BFD06"},
    {"SevenBitWithHeaderAndFillBit", "Hello", "12345", 0, 2, 7, 1, false, "AT+CMGS=21\r",
     "00410005812143F500000C050003070201906536FB0D"},
    {"HeaderReference255", "Hello", "12345", 0, 2, 255, 2, false, "AT+CMGS=21\r",
     "00410005812143F500000C050003FF0202906536FB0D"},
    {"Ucs2", "AB", "12345", 2, 1, 0, 1, false, "AT+CMGS=14\r", "00010005812143F500080400410042"},
    {"Ucs2WithHeader", "AB", "12345", 2, 2, 1, 2, false, "AT+CMGS=20\r",
     "00410005812143F500080A05000301020200410042"},
    {"EightBitWithValidityPeriod", "hi", "12345", 1, 1, 0, 1, true, "AT+CMGS=13\r",
     "00110005812143F50004AD026869"},
    {"EightBitWithHeaderAndValidityPeriod", QStringLiteral(u"\u00E9t\u00E9"), "+1234567", 1, 2, 9,
     2, true, "AT+CMGS=21\r", "0051000791214365F70004AD09050003090202E974E9"},
    {"EscapeInsideText", "a{b", "12345", 0, 1, 0, 1, false, "AT+CMGS=14\r",
     "00010005812143F5000004E10D4A0C"},
    {"EuroIsTwoSeptets", QStringLiteral(u"\u20AC"), "12345", 0, 1, 0, 1, false, "AT+CMGS=12\r",
     "00010005812143F50000029B32"},
    {"StandardHelloHelloEvenNumber", "hellohello", "+447700900123", 0, 1, 0, 1, false,
     "AT+CMGS=22\r", "0001000C9144770009103200000AE8329BFD4697D9EC37"},
    {"ExtensionTable", ExtensionText, "1234", 0, 1, 0, 1, false, "AT+CMGS=25\r",
     "000100048121430000129BF206B5496D781BDFA6B7796D281B20"},
    {"ExtensionTableWithHeader", ExtensionText, "1234", 0, 3, 42, 3, false, "AT+CMGS=31\r",
     "004100048121430000190500032A030336E50D6A93DAF036BE4D6FF3DA503640"},
    {"ExtensionTableInUcs2", ExtensionText, "+1234567", 2, 1, 0, 1, false, "AT+CMGS=29\r",
     "0001000791214365F700081220AC007B007D005B005D007E005C005E007C"},
    {"ExtensionCharactersInEightBit", "{}[]~\\^|", "1234", 1, 1, 0, 1, false, "AT+CMGS=17\r",
     "000100048121430004087B7D5B5D7E5C5E7C"},
    {"EmptyText", "", "12345", 0, 1, 0, 1, false, "AT+CMGS=10\r", "00010005812143F5000000"},
};

} // namespace

// Both APIs must agree: the one-piece command is head + PDU + 0x1A, and the split form returns the
// same head alone and the PDU with the 0x1A terminator.
TEST_F(PackSMSCommand, BuildsTheExactCommand)
{
    for (const SubmitCase &c : SubmitCases) {
        SCOPED_TRACE(c.name);
        g_validityPeriod = c.validityPeriod;
        ASSERT_EQ(
            m_encoder.GetSendCommand(c.text, c.number, c.coding, c.total, c.reference, c.sequence),
            1);
        EXPECT_EQ(m_encoder.GetCommand(), c.head + c.pdu + "\x1A");

        ASSERT_EQ(m_encoder.GetSendCommandSplit(c.text, c.number, c.coding, c.total, c.reference,
                                                c.sequence),
                  1);
        EXPECT_EQ(m_encoder.GetCommandHead(), c.head);
        EXPECT_EQ(m_encoder.GetCommandBody(), c.pdu + "\x1A");
    }
}

// The refused list shows the accepted form: 3 to 20 ASCII digits with at most one leading plus,
// and no blanks, letters, control characters or non-ASCII digits.
TEST_F(PackSMSCommand, RefusesBadNumbersWithAnEmptyCommand)
{
    const QString refused[] = {"12a45",
                               "+",
                               "",
                               "12\r45",
                               "12",
                               "+12",
                               " 12345",
                               "12 345",
                               "123456789012345678901",
                               "++12345",
                               QStringLiteral(u"\u0661\u0662\u0663")};
    for (const QString &number : refused) {
        SCOPED_TRACE(number.toStdString());
        // A valid command is built first, so the empty result after each refusal proves that a
        // refusal clears the previous command instead of leaving it to be sent.
        ASSERT_EQ(m_encoder.GetSendCommand("Hello", "12345", 0, 1, 0, 1), 1);
        EXPECT_EQ(m_encoder.GetSendCommand("Hello", number, 0, 1, 0, 1), 0);
        EXPECT_TRUE(m_encoder.GetCommand().isEmpty());
        ASSERT_EQ(m_encoder.GetSendCommandSplit("Hello", "12345", 0, 1, 0, 1), 1);
        EXPECT_EQ(m_encoder.GetSendCommandSplit("Hello", number, 0, 1, 0, 1), 0);
        EXPECT_TRUE(m_encoder.GetCommandHead().isEmpty());
        EXPECT_TRUE(m_encoder.GetCommandBody().isEmpty());
    }
    // These are the two edges that are still accepted: 3 digits, and 20 digits after a plus.
    EXPECT_EQ(m_encoder.GetSendCommand("Hello", "123", 0, 1, 0, 1), 1);
    EXPECT_EQ(m_encoder.GetSendCommand("Hello", "+12345678901234567890", 0, 1, 0, 1), 1);
}

// A total above 1 reserves six octets for the header: 140 - 6 = 134 octets, 134 * 8 / 7 = 153
// septets, 134 / 2 = 67 UCS2 units. Eighty braces are 160 septets, so the extra 'a' overflows. The
// sequence must lie in 1..total, and the total must fit one octet.
TEST_F(PackSMSCommand, RefusesTextsItCannotCarry)
{
    struct Refusal
    {
        const char *name;
        QString text;
        char coding;
        int total;
        int sequence;
    };
    const Refusal refusals[] = {
        {"CharacterOutsideAlphabet", QStringLiteral(u"caf\u00EA"), 0, 1, 1},
        {"EightBitAbove255", QStringLiteral(u"\u20AC"), 1, 1, 1},
        {"SevenBitOver160Septets", QString(161, 'a'), 0, 1, 1},
        {"SevenBitOver153SeptetsWithHeader", QString(154, 'a'), 0, 2, 1},
        {"EscapesCountTwice", QString(80, '{') + "a", 0, 1, 1},
        {"EightBitOver140", QString(141, 'a'), 1, 1, 1},
        {"EightBitOver134WithHeader", QString(135, 'a'), 1, 2, 1},
        {"Ucs2Over70", QString(71, 'a'), 2, 1, 1},
        {"Ucs2Over67WithHeader", QString(68, 'a'), 2, 2, 1},
        {"SequenceZero", "a", 0, 2, 0},
        {"SequenceBeyondTotal", "a", 0, 2, 3},
        {"TotalBeyondOneOctet", "a", 0, 256, 1},
    };
    for (const Refusal &r : refusals) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(m_encoder.GetSendCommand(r.text, "12345", r.coding, r.total, 1, r.sequence), 0);
        EXPECT_TRUE(m_encoder.GetCommand().isEmpty());
    }
    // The same character that 7-bit refuses is carried in UCS2.
    EXPECT_EQ(m_encoder.GetSendCommand(QStringLiteral(u"caf\u00EA"), "12345", 2, 1, 0, 1), 1);
}

// Each text fills its part exactly, so any off-by-one in the limits or in the length fails here.
TEST_F(PackSMSCommand, FullPartsFitExactly)
{
    const struct
    {
        QString text;
        char coding;
        int total;
        int length; // AT+CMGS length: 9 octets before the user data, then 140 of user data
    } full[] = {
        {QString(160, 'a'), 0, 1, 150}, {QString(153, 'a'), 0, 2, 150},
        {QString(140, 'a'), 1, 1, 150}, {QString(134, 'a'), 1, 2, 150},
        {QString(70, 'a'), 2, 1, 150},  {QString(67, 'a'), 2, 2, 150},
    };
    for (const auto &f : full) {
        // Labels the case by coding and total, e.g. 12 for eight-bit with a header.
        SCOPED_TRACE(int(f.coding) * 10 + f.total);
        ASSERT_EQ(m_encoder.GetSendCommand(f.text, "12345", f.coding, f.total, 1, 1), 1);
        const QByteArray head = "AT+CMGS=" + QByteArray::number(f.length) + "\r";
        EXPECT_TRUE(m_encoder.GetCommand().startsWith(head));
        // "AT+CMGS=150\r" is 12 characters, and the PDU is length + 1 octets including the leading
        // 00, so 302 hex digits; with 0x1A the total is 315.
        EXPECT_EQ(m_encoder.GetCommand().size(), 12 + 2 * (f.length + 1) + 1);
    }
}

// The 137 entries are the 127 base characters without the escape plus the extension ones. An
// unchanged size after rebuilding shows that BuildGSMAlphabet refills the table rather than
// appending to it.
TEST_F(PackSMSCommand, AlphabetHoldsDefaultAndExtensionTables)
{
    EXPECT_EQ(m_encoder.AlphabetSize(), 137);
    m_encoder.BuildGSMAlphabet();
    EXPECT_EQ(m_encoder.AlphabetSize(), 137);
}
