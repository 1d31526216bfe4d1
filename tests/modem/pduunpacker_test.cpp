// The SMS-DELIVER decoder reads whatever arrives from the network: every coding group, alphanumeric
// senders, concatenation and port headers of any length, and damaged time stamps must give the
// right text, sender and time, and nothing from outside may crash it. The PDUs were built by hand
// and with an independent script from 3GPP TS 23.040 and TS 23.038.
#include "modem/codec/pduunpacker.h"
#include "platform/clock.h"

#include <gtest/gtest.h>

using vexa::platform::FixedClock;
using vexa::platform::ScopedClock;

namespace {

// One SMS-DELIVER vector: the hex PDU and the text and sender it must decode to.
struct DeliverCase
{
    const char *name;
    QString pdu;
    QString text;
    QString sender;
};

// The stamp 62211281000000 read as swapped semi-octets gives 26-12-21 18:00:00 with zone 00, and
// two-digit years are read as 20xx.
const QDateTime StampOfCases(QDate(2026, 12, 21), QTime(18, 0, 0));

// Layout after the service-centre octets: first octet (04, or 44 with a header), sender length in
// digits, type, digits, PID, DCS, seven-octet stamp, UDL, user data. The first vector carries a
// seven-octet service-centre address that must be skipped. Only type 91 gains a plus; 81 and A1
// give bare digits, and D0 holds 14 semi-octets of packed GSM text. In LoneFinalEscapeDropped, C1
// 0D unpacks to 0x41 ('A') then 0x1B with nothing after it, so the escape is dropped. Seven
// septets fill seven octets, and the spare bits must not become an eighth '@'.
const DeliverCase DeliverCases[] = {
    {"StandardExampleWithServiceCentre",
     "07917283010010F5040BC87238880900F10000993092516195800AE8329BFD4697D9EC37", "hellohello",
     "27838890001"},
    {"Dcs00SevenBit", "000405912143F500006221128100000005C8329BFD06", "Hello", "+12345"},
    {"Dcs04EightBit", "000405912143F5000462211281000000034869FF", QStringLiteral(u"Hi\u00FF"),
     "+12345"},
    {"Dcs08Ucs2", "000405912143F5000862211281000000060048006920AC", QStringLiteral(u"Hi\u20AC"),
     "+12345"},
    {"Dcs10FlashSevenBit", "000405912143F500106221128100000005C8329BFD06", "Hello", "+12345"},
    {"DcsF0FlashSevenBit", "000405912143F500F06221128100000005C8329BFD06", "Hello", "+12345"},
    {"DcsF4FlashEightBit", "000405912143F500F462211281000000034869FF", QStringLiteral(u"Hi\u00FF"),
     "+12345"},
    {"DcsF1ClassOneSevenBit", "000405912143F500F16221128100000005C8329BFD06", "Hello", "+12345"},
    {"Dcs18FlashUcs2", "000405912143F5001862211281000000060048006920AC",
     QStringLiteral(u"Hi\u20AC"), "+12345"},
    {"AlphanumericSender", "00040ED049B7F92D0CBBD700006221128100000005C8329BFD06", "Hello",
     "InfoBank"},
    {"SixteenBitReferenceHeader", "004405912143F50000622112810000000D06080412340301C8329BFD06",
     "Hello", "+12345"},
    {"PortAndConcatHeadersSevenBit",
     "004405812143F5000062211281000000160B05040B8423F000032A020120D3203ABA2C2F03", "Hi there",
     "12345"},
    {"PortAndConcatHeadersEightBit",
     "004405812143F50004622112810000000F0B05040B8423F000032A0201486900", QString("Hi") + QChar(0),
     "12345"},
    {"Ucs2ConcatPart", "004405812143F50008622112810000000C0500030702020048006920AC",
     QStringLiteral(u"Hi\u20AC"), "12345"},
    {"ExtensionCharactersInConcatPart",
     "004405812143F50000622112810000001905000307020136E50D6A93DAF036BE4D6FF3DA503640",
     QStringLiteral(u"\u20AC{}[]~\\^|"), "12345"},
    {"SevenSeptetsNoFillSeptet", "000405812143F50000622112810000000761F1985C369F01", "abcdefg",
     "12345"},
    {"LoneFinalEscapeDropped", "000405812143F500006221128100000002C10D", "A", "12345"},
    {"UndefinedExtensionShowsBaseAndDoubleEscapeSpace",
     "000405812143F500006221128100000006C18D70B31902", "AB C", "12345"},
    {"EmptyUserData", "000405812143F500006221128100000000", "", "12345"},
    {"EvenNumberTypeA1", "000404A1214300006221128100000002C834", "Hi", "1234"},
    {"LowerCaseHex", "000405912143f500006221128100000005c8329bfd06", "Hello", "+12345"},
};

// Members are built in declaration order: the fixed clock exists before ScopedClock installs it,
// and because members are destroyed in reverse order it is uninstalled before the clock dies.
class UnpackPDU : public ::testing::Test
{
protected:
    FixedClock m_clock{QDateTime(QDate(2030, 1, 2), QTime(3, 4, 5))};
    ScopedClock m_installed{&m_clock};
    CPDUUnpacker m_unpacker;
    QString m_text;
    QString m_sender;
    QDateTime m_received;

    void Unpack(const QString &pdu) { m_unpacker.UnpackPDU(pdu, m_text, m_sender, m_received); }
};

} // namespace

TEST_F(UnpackPDU, DecodesTextAndSender)
{
    for (const DeliverCase &c : DeliverCases) {
        SCOPED_TRACE(c.name);
        Unpack(c.pdu);
        EXPECT_EQ(m_text, c.text);
        EXPECT_EQ(m_sender, c.sender);
    }
}

// The decoder returns the clock's Now whenever any field is out of range, the stamp has a
// non-digit, or the stamp is cut short. 62208232954500 is 28 February 2026 23:59:54 and valid,
// while 62200321000000 reads as 30 February and falls back.
TEST_F(UnpackPDU, TimeStampIsLocalTimeOrNowWhenAnyFieldIsOutOfRange)
{
    const QString head = "000405812143F50000";
    const QString tail = "05C8329BFD06";
    const QDateTime now = m_clock.Now();
    const struct
    {
        QString stamp;
        QDateTime expected;
    } stamps[] = {
        {"62211281000000", StampOfCases},
        {"62211281000080", StampOfCases}, // the time zone is not applied
        {"99309251619580", QDateTime(QDate(2099, 3, 29), QTime(15, 16, 59))},
        {"62208232954500", QDateTime(QDate(2026, 2, 28), QTime(23, 59, 54))},
        {"62319121000000", now}, // month 13
        {"62210021000000", now}, // day 0
        {"62200321000000", now}, // 30 February
        {"62211242000000", now}, // hour 24
        {"62211281060000", now}, // minute 60
        {"62211281000600", now}, // second 60
        {"62A11281000000", now}, // not a decimal digit
    };
    for (const auto &s : stamps) {
        SCOPED_TRACE(s.stamp.toStdString());
        // Invalidated each time so that a match proves this call wrote the time.
        m_received = QDateTime();
        Unpack(head + s.stamp + tail);
        EXPECT_EQ(m_received, s.expected);
    }
    Unpack(head + "6221128100"); // cut short inside the stamp
    EXPECT_EQ(m_received, now);
}

// Every damaged input must still overwrite text and sender and give a valid time. Trailing non-hex
// after a complete PDU is ignored, and a UDL that claims more than is carried yields only the
// septets present.
TEST_F(UnpackPDU, DamagedInputGivesShortFieldsAndNeverReadsPastTheEnd)
{
    const QString damaged[] = {"",
                               "0",
                               "FF",
                               "00",
                               "0004",
                               "000405912143",
                               "000405912143F500006221128100000005C8", // user data cut short
                               "004405912143F5000062211281000000FFFF", // header longer than data
                               "00440591214 3F500006221128100000005C8329BFD06", // a blank inside
                               "000405912143F50000622112810000000AC8329BFD06ZZ",
                               "0004FFD0FFFFFFFF"};
    for (const QString &pdu : damaged) {
        SCOPED_TRACE(pdu.toStdString());
        m_text = "old";
        m_sender = "old";
        Unpack(pdu);
        EXPECT_NE(m_text, "old");
        EXPECT_NE(m_sender, "old");
        EXPECT_TRUE(m_received.isValid());
    }
    Unpack("000405912143F500006221128100000005C8329BFD06ZZZZ");
    EXPECT_EQ(m_text, "Hello");
    Unpack("000405912143F50000622112810000000AC8329BFD06"); // claims 10 septets, carries 5
    EXPECT_EQ(m_text, "Hello");
}

// The sink receives a level and a line. The second constructor argument adds a line with the first
// octet in decimal (68 is 0x44, 4 is 0x04) and one with the sender digits as they stand in the
// PDU. The text Hel%1lo %s must appear unchanged, so the decoded text must not be run through any
// formatting.
TEST_F(UnpackPDU, LogsTheLinesVerbatim)
{
    QStringList lines;
    const auto record = [&lines](int level, const QString &text) {
        lines << QString::number(level) + " " + text;
    };
    CPDUUnpacker standard(record);
    standard.UnpackPDU("000405912143F500006221128100000005C8329BFD06", m_text, m_sender,
                       m_received);
    EXPECT_EQ(lines, QStringList({"1 Unpacking PDU: 000405912143F500006221128100000005C8329BFD06",
                                  "1 Complete unpacking PDU: Hello, from +12345"}));

    // A text that looks like a format stays as it is.
    lines.clear();
    CPDUUnpacker detailed(record, true);
    const QString pdu = "004405912143F50000622112810000001105000307020190657629C67E834A73";
    detailed.UnpackPDU(pdu, m_text, m_sender, m_received);
    EXPECT_EQ(lines, QStringList({"1 Unpacking PDU: " + pdu, "1 Received Concat Msg, PDU Type: 68",
                                  "1 Unpacking PDU: 2143F5",
                                  "1 Complete unpacking PDU: Hel%1lo %s, from +12345"}));

    lines.clear();
    detailed.UnpackPDU("000405812143F500006221128100000000", m_text, m_sender, m_received);
    EXPECT_EQ(lines[1], "1 Received Normal Msg, PDU Type: 4");
}

// A rebuild must leave the extension characters decodable, here inside a concatenated part.
TEST_F(UnpackPDU, RebuildingTheAlphabetKeepsDecoding)
{
    m_unpacker.BuildGSMAlphabet();
    Unpack("004405812143F50000622112810000001905000307020136E50D6A93DAF036BE4D6FF3DA503640");
    EXPECT_EQ(m_text, QStringLiteral(u"\u20AC{}[]~\\^|"));
}
