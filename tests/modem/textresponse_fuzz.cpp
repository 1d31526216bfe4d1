// The text-mode decoder reads message texts of any content by their announced length: no input
// may crash it, make the framing consume more than the stream holds or nothing at all, or hand
// on a message whose text is longer than the stream was.
#include "modem/textmodereplies.h"
#include "modem/wcgsmdecoder.h"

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

// The harness has no template editor: no message tag is known.
QString CMsgTagService::ProgramMsgTag(int)
{
    return {};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    QString stream = QString::fromLatin1(input);
    while (const auto response = vexa::modem::TakeTextResponse(stream)) {
        if (response->consumed <= 0 || response->consumed > stream.size()
            || response->text.size() > stream.size())
            std::abort();
        stream.remove(0, response->consumed);
    }
    static GSMTerminalServices services;
    CountingOwner owner;
    vexa::modem::CAtChannel channel({[](const QByteArray &) { return true; }, {}, {}});
    CWcGSMDecoder decoder(services, size && data[0] & 1);
    decoder.Init(&owner, &channel);
    const qsizetype chunk = size ? 1 + data[0] % 64 : 1;
    for (qsizetype at = 0; at < input.size(); at += chunk) {
        const QByteArray piece = input.mid(at, chunk);
        decoder.AppendData(piece.constData(), int(piece.size()));
        for (int pass = 0; pass < 8 && decoder.Decode(); ++pass) {
        }
    }
    if (owner.size > input.size())
        std::abort();
    return 0;
}
