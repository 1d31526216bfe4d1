// The PDU-mode decoder reads whatever arrives on the serial port, in chunks cut anywhere: no input
// may crash it, make the framing consume more than the stream holds, or make a pass consume
// nothing while a complete line is waiting.
#include "modem/atreplies.h"
#include "modem/wcpdugsmdecoder.h"

#include <cstdint>
#include <cstdlib>

namespace {

struct CountingOwner : IDecoderOwner
{
    void PutInBox(const SMS_RCV_ITEM &item) override { size += item.Message.size(); }
    void HangUp() override {}
    qsizetype size = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    // The framing alone, in both layouts.
    for (const bool iwow : {false, true}) {
        QString stream = QString::fromLatin1(input);
        while (const auto response = vexa::modem::TakeResponse(stream, {iwow})) {
            if (response->consumed <= 0 || response->consumed > stream.size())
                std::abort();
            stream.remove(0, response->consumed);
        }
    }
    // The decoder with the command channel it hands answers to, fed in chunks whose lengths the
    // first byte chooses.
    static GSMTerminalServices services;
    CountingOwner owner;
    vexa::modem::CAtChannel channel({[](const QByteArray &) { return true; }, {}, {}});
    CWcPDUGSMDecoder decoder(services);
    decoder.Init(&owner, &channel);
    const qsizetype chunk = size ? 1 + data[0] % 64 : 1;
    for (qsizetype at = 0; at < input.size(); at += chunk) {
        const QByteArray piece = input.mid(at, chunk);
        decoder.AppendData(piece.constData(), int(piece.size()));
        for (int pass = 0; pass < 8 && decoder.Decode(); ++pass) {
        }
    }
    return 0;
}
