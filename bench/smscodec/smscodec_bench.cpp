// Encoding and decoding one full part of a concatenated message: the send loop and the decoders do
// this for every part, on the outbox and inbox threads of every modem.
#include "modem/codec/gsmalphabet.h"
#include "modem/codec/packsmscommand.h"
#include "modem/codec/pduunpacker.h"

#include <benchmark/benchmark.h>

namespace {

QString SevenBitPart()
{
    const QString words = QStringLiteral(u"Meeting moved to 10:30, room 4 [east wing]. Bring the "
                                         u"\u20AC figures & Q3 notes ~ thanks! ");
    // Exactly 153 septets: the extension characters take two each.
    QString text;
    // The loop runs until the text holds 153 septets. When the next character would overshoot, a
    // one-septet '.' goes in its place: at 152 septets a two-septet '[' would give 154, so '.' is
    // added and the count reaches 153.
    for (int i = 0; vexa::smscodec::GsmSeptetCount(text) < 153; ++i) {
        const QChar next = words[i % words.size()];
        text += vexa::smscodec::GsmSeptetCount(text) + vexa::smscodec::GsmSeptetsOf(next.unicode())
                        <= 153
                    ? next
                    : QChar('.');
    }
    return text;
}

QString Ucs2Part()
{
    // Sixty-seven copies of one character the GSM alphabet lacks, so the part must go as UCS-2, at
    // two octets a character.
    return QString(67, QChar(0x4E2D));
}

// The SMS-DELIVER form of a SUBMIT body: what the recipient's modem reports.
QString DeliverFrom(const QByteArray &submitBody, int addressOctets)
{
    // The body's final character is dropped before slicing; the offsets below count characters,
    // two per octet.
    const QByteArray pdu = submitBody.chopped(1);
    // With the six address octets that Decode passes, user data starts at 2 × (5 + 6 + 2) = 26
    // characters.
    const int userDataAt = 2 * (5 + addressOctets + 2);
    // The result is "0044", the address slice from character 6, the four characters at 2 × (5 +
    // addressOctets), a fixed string, and then the user data.
    return QString::fromLatin1("0044" + pdu.mid(6, 2 * (2 + addressOctets))
                               + pdu.mid(2 * (5 + addressOctets), 4) + "62211281000000"
                               + pdu.mid(userDataAt));
}

void Encode(benchmark::State &state, const QString &text, char coding)
{
    CPackSMSCommand encoder;
    // The part is built once outside the loop, so a part that fails to build skips the benchmark
    // instead of timing a failure; the loop then times a full rebuild on each pass.
    if (encoder.GetSendCommand(text, "+447700900123", coding, 3, 42, 2) != 1) {
        state.SkipWithError("part not built");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(encoder.GetSendCommand(text, "+447700900123", coding, 3, 42, 2));
        // Reading the built command keeps its data live, so the encoding cannot be optimised away.
        benchmark::DoNotOptimize(encoder.GetCommand().constData());
    }
}

void Decode(benchmark::State &state, const QString &text, char coding)
{
    CPackSMSCommand encoder;
    if (encoder.GetSendCommandSplit(text, "+447700900123", coding, 3, 42, 2) != 1) {
        state.SkipWithError("part not built");
        return;
    }
    // +447700900123 has twelve digits, two to an octet, which makes the six octets passed here.
    const QString deliver = DeliverFrom(encoder.GetCommandBody(), 6);
    CPDUUnpacker decoder;
    QString decoded;
    QString sender;
    QDateTime received;
    // decoded, sender and received are reused on every pass, so the loop times unpacking into
    // strings that already exist.
    for (auto _ : state) {
        decoder.UnpackPDU(deliver, decoded, sender, received);
        benchmark::DoNotOptimize(decoded.constData());
    }
    // Checked after the timing, so a decoder that loses or changes characters is reported instead
    // of scored.
    if (decoded != text)
        state.SkipWithError("decoded text differs");
}

void BM_EncodeSevenBit153(benchmark::State &state)
{
    Encode(state, SevenBitPart(), CPackSMSCommand::Default7Bit);
}
void BM_DecodeSevenBit153(benchmark::State &state)
{
    Decode(state, SevenBitPart(), CPackSMSCommand::Default7Bit);
}
void BM_EncodeUcs2_67(benchmark::State &state)
{
    Encode(state, Ucs2Part(), CPackSMSCommand::Ucs2);
}
void BM_DecodeUcs2_67(benchmark::State &state)
{
    Decode(state, Ucs2Part(), CPackSMSCommand::Ucs2);
}

} // namespace

BENCHMARK(BM_EncodeSevenBit153);
BENCHMARK(BM_DecodeSevenBit153);
BENCHMARK(BM_EncodeUcs2_67);
BENCHMARK(BM_DecodeUcs2_67);
BENCHMARK_MAIN();
