// libFuzzer target for what the link reads from the network: arbitrary bytes, split at an
// arbitrary point, go through the receive buffer's framing and the codec's parser. Nothing may
// crash or read out of bounds, every frame must come out without its terminator, and composing
// any fields must give a frame that parses back to its own type.
#include "agentapi/ipcmsghandler.h"
#include "netspan/winsockdirectclient.h"

#include <cstdint>
#include <cstdlib>

namespace {

class Framing : public CWinSockDirectClient
{
public:
    using CWinSockDirectClient::AppendReceived;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const size_t split = data[0] % size;
    const char *bytes = reinterpret_cast<const char *>(data + 1);
    const int length = int(size - 1);

    Framing framing;
    framing.Init(QString(), 0, 0);
    const int first = std::min(int(split), length);
    framing.AppendReceived(bytes, first);
    framing.AppendReceived(bytes + first, length - first);

    CIPCMsgHandler codec;
    for (;;) {
        QString frame;
        framing.GetBufferTillDelimeter(frame, codec.m_terminator);
        if (frame.isEmpty())
            break;
        if (frame.contains(codec.m_terminator))
            std::abort();
        QString fields;
        const unsigned type = codec.ParseMsg(frame, fields);
        // Round trip: the frame's fields recomposed as a heart-beat response parse back as one.
        const QStringList parts = fields.split(codec.m_separator);
        const HEART_BEAT_RESPONSE response{parts.value(0), parts.value(1), frame};
        const QString composed = codec.ComposeMsg(CIPCMsgHandler::HeartBeatResponse, &response);
        if (composed.count(codec.m_terminator) != 1 || !composed.endsWith(codec.m_terminator))
            std::abort();
        QString reparsed;
        if (codec.ParseMsg(composed.chopped(1), reparsed) != CIPCMsgHandler::HeartBeatResponse)
            std::abort();
        (void)type;
    }
    return 0;
}
