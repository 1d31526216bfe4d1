// A message must reach the recipient exactly as it was written: every character of each coding,
// any number, with and without a concatenation header, survives the encoder, the network's
// re-framing as SMS-DELIVER and the decoder.
#include "deliverframe.h"
#include "modem/codec/gsmalphabet.h"
#include "modem/codec/packsmscommand.h"
#include "modem/codec/pduunpacker.h"
#include "platform/random.h"

#include <gtest/gtest.h>

using namespace vexa::smscodec;

namespace {

// Same role as in the encoder test: the encoder's validity query reads it, and each iteration sets
// it at random.
bool g_validityPeriod = false;
bool ValidityPeriodSetting()
{
    return g_validityPeriod;
}

class RoundTrip : public ::testing::TestWithParam<int>
{
protected:
    // m_alphabet gathers every character seven-bit can carry: the base codes except the escape,
    // which has no character, then the extension characters.
    void SetUp() override
    {
        CPackSMSCommand::SetValidityPeriodQuery(&ValidityPeriodSetting);
        for (quint8 code = 0; code < 128; ++code) {
            if (code != GsmEscape)
                m_alphabet.push_back(GsmBaseChar(code));
        }
        for (const quint8 code : GsmExtensionCodes())
            m_alphabet.push_back(GsmExtensionChar(code));
    }
    void TearDown() override { CPackSMSCommand::SetValidityPeriodQuery(nullptr); }

    // Every caller treats the result as lying in [0, upper): an index into m_alphabet, or a digit
    // from Pick(10).
    quint32 Pick(quint32 upper) { return m_random.Bounded(upper); }

    // 3 to 20 digits with an optional plus, the range the encoder accepts.
    QString RandomNumber()
    {
        QString number = Pick(2) ? "+" : "";
        const int digits = 3 + int(Pick(18));
        for (int i = 0; i < digits; ++i)
            number += QChar('0' + Pick(10));
        return number;
    }

    // Pick(limit + 1) lets the length reach the per-part limit itself, so full parts are tested
    // too. The seven-bit branch stops at the first character that would overflow the budget, so
    // its text can fall short of the budget, and a budget of 0 gives an empty text.
    QString RandomText(int coding, bool header)
    {
        QString text;
        if (coding == CPackSMSCommand::EightBit) {
            const int length = int(Pick((header ? 134 : 140) + 1));
            for (int i = 0; i < length; ++i)
                text += QChar(char16_t(Pick(256)));
        } else if (coding == CPackSMSCommand::Ucs2) {
            const int units = int(Pick((header ? 67 : 70) + 1));
            while (text.size() < units) {
                // A supplementary character needs two UTF-16 units and is added only when both fit
                // within units.
                if (text.size() + 2 <= units && Pick(4) == 0) {
                    const char32_t c = 0x10000 + Pick(0x100000);
                    text += QString::fromUcs4(&c, 1);
                } else {
                    // Values from 0xD800 upward are moved up by 0x800, so the range is 0..D7FF and
                    // E000..F7FF.
                    char16_t c = char16_t(Pick(0xF800));
                    if (c >= 0xD800)
                        c += 0x800; // no lone surrogates
                    text += QChar(c);
                }
            }
        } else {
            const int septets = int(Pick((header ? 153 : 160) + 1));
            for (;;) {
                const char16_t c = m_alphabet[Pick(quint32(m_alphabet.size()))];
                if (GsmSeptetCount(text) + GsmSeptetsOf(c) > septets)
                    break;
                text += QChar(c);
            }
        }
        return text;
    }

    // The fixed seed makes every run pick the same texts, so a failing iteration can be
    // reproduced.
    vexa::platform::SeededRandom m_random{20261212};
    std::vector<char16_t> m_alphabet;
};

} // namespace

TEST_P(RoundTrip, ThousandRandomTextsDecodeToTheSameTextAndNumber)
{
    const int coding = GetParam();
    CPackSMSCommand encoder;
    CPDUUnpacker decoder;
    QString text;
    QString sender;
    QDateTime received;
    // With a header, total is 2..255 and sequence is 1..total, and the reference is any octet.
    for (int i = 0; i < 1000; ++i) {
        const bool header = Pick(2);
        const int total = header ? 2 + int(Pick(254)) : 1;
        const int sequence = 1 + int(Pick(quint32(total)));
        g_validityPeriod = Pick(2);
        const QString number = RandomNumber();
        const QString original = RandomText(coding, header);
        SCOPED_TRACE(i);
        ASSERT_EQ(encoder.GetSendCommandSplit(original, number, char(coding), total,
                                              quint8(Pick(256)), sequence),
                  1)
            << original.toStdString();
        const QByteArray body = encoder.GetCommandBody();
        // The body is hex plus 0x1A: drop the 0x1A, halve to get octets, then drop the leading
        // service-centre octet.
        ASSERT_EQ(encoder.GetCommandHead(),
                  "AT+CMGS=" + QByteArray::number((body.size() - 1) / 2 - 1) + "\r");

        // The helper re-frames the SUBMIT as the DELIVER the network would hand over, and returns
        // an empty string if it cannot.
        const QString deliver = vexa::test::DeliverFromSubmit(body);
        ASSERT_FALSE(deliver.isEmpty());
        decoder.UnpackPDU(deliver, text, sender, received);
        ASSERT_EQ(text, original) << deliver.toStdString();
        ASSERT_EQ(sender, number);
    }
}

// Names each instantiation after its coding.
std::string CodingName(const ::testing::TestParamInfo<int> &info)
{
    return info.param == CPackSMSCommand::EightBit ? "EightBit"
           : info.param == CPackSMSCommand::Ucs2   ? "Ucs2"
                                                   : "SevenBit";
}

INSTANTIATE_TEST_SUITE_P(Codings, RoundTrip,
                         ::testing::Values(int(CPackSMSCommand::Default7Bit),
                                           int(CPackSMSCommand::EightBit),
                                           int(CPackSMSCommand::Ucs2)),
                         CodingName);
