// An HTTP answer comes from a peer the program does not control. No bytes may crash the reply
// reader, the bytes it holds never pass the head limit plus the body limit when it is fed no more
// than it wants, and an answer reads the same however TCP cuts it.
#include "platform/httpreplyreader.h"

#include <cstdint>
#include <cstdlib>

using vexa::platform::HttpReplyReader;

namespace {

struct Read
{
    bool ok = true;
    bool complete = false;
    QByteArray body;
};

// Feeds the bytes in pieces of at most the given size, and never more than the reader wants.
Read Feed(const QByteArray &bytes, qsizetype piece, qsizetype limit)
{
    HttpReplyReader reader(limit);
    Read read;
    for (qsizetype at = 0; read.ok && at < bytes.size() && !reader.IsComplete(false);) {
        const qsizetype n = std::min({piece, reader.Wanted(), bytes.size() - at});
        read.ok = reader.Feed(bytes.mid(at, n));
        at += n;
        if (reader.PeakBuffered() > HttpReplyReader::HeadLimit + limit)
            std::abort();
    }
    read.complete = reader.IsComplete(true);
    read.body = reader.Body();
    return read;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const qsizetype limit = data[0] * 16;
    const qsizetype piece = 1 + data[1] % 64;
    const QByteArray bytes(reinterpret_cast<const char *>(data) + 2, qsizetype(size) - 2);
    const Read whole = Feed(bytes, bytes.size() + 1, limit);
    const Read cut = Feed(bytes, piece, limit);
    if (whole.ok != cut.ok || whole.complete != cut.complete || whole.body != cut.body)
        std::abort();
    if (whole.body.size() > limit)
        std::abort();
    return 0;
}
