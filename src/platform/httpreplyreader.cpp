/*
 * Feed appends bytes to a buffer and drives a phase machine through interim heads and the final
 * head, then a length-bounded, close-bounded or chunked body, moving bytes from the buffer into
 * the body. A failure clears everything and sticks. Wanted and TakeIntoBody keep what is held
 * within HeadLimit plus the body limit.
 */
#include "httpreplyreader.h"

#include "httphead.h"

#include <algorithm>

namespace vexa::platform {

// A negative limit counts as 0, making the answer complete as soon as its head is read.
HttpReplyReader::HttpReplyReader(qsizetype bodyLimit)
    : m_bodyLimit(std::max<qsizetype>(bodyLimit, 0))
{
}

bool HttpReplyReader::Feed(const QByteArray &bytes)
{
    if (m_failed)
        return false;
    // Bytes after a complete answer are taken without looking, and true is returned.
    if (m_phase == Phase::Done || IsComplete(false))
        return true; // what follows a complete answer is not read
    m_buffer += bytes;
    m_peakBuffered = std::max(m_peakBuffered, Buffered());
    bool ok = true;
    if (m_phase == Phase::Head)
        ok = ReadHeads();
    if (ok && m_phase == Phase::Body)
        ok = ReadBody();
    // The chunk phases lie next to each other in the enum, so this range covers all three. The
    // steps run in order so that one Feed can finish the head and begin the body from the same
    // bytes.
    if (ok && m_phase >= Phase::ChunkSize && m_phase <= Phase::ChunkEnd)
        ok = ReadChunks();
    // Clearing on failure frees the memory, and m_failed makes every later Feed return false.
    if (!ok) {
        m_failed = true;
        m_buffer.clear();
        m_body.clear();
    } else if (IsComplete(false)) {
        m_buffer.clear(); // the rest is never read
    }
    return ok;
}

qsizetype HttpReplyReader::Wanted() const
{
    // With a body limit of 1000 and 500 bytes held, room is 65536+1000-500=66036, clamped to
    // 16384. With 66536 held, room is 0 but Wanted still gives 1.
    const qsizetype room = HeadLimit + m_bodyLimit - Buffered();
    return std::clamp<qsizetype>(room, 1, ReadPiece);
}

bool HttpReplyReader::IsComplete(bool closed) const
{
    if (m_failed || m_phase == Phase::Head)
        return false;
    // Reaching the limit completes the answer even mid-body, since nothing more would be kept.
    if (m_phase == Phase::Done || m_body.size() >= m_bodyLimit)
        return true;
    // Only a body with no length and no chunking can end at the close.
    return closed && m_phase == Phase::Body && m_length < 0;
}

bool HttpReplyReader::ReadHeads()
{
    while (m_phase == Phase::Head) {
        const qsizetype end = m_buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return m_headBytes + m_buffer.size() <= HeadLimit;
        m_headBytes += end + 4;
        if (m_headBytes > HeadLimit)
            return false;
        const HttpHead head = ParseHttpHead(m_buffer.left(end));
        m_buffer.remove(0, end + 4);
        bool numeric = false;
        // A missing or non-numeric second word, or a status outside 100 to 999, fails the answer.
        const int status = head.startLine.value(1).toInt(&numeric);
        if (!head.startLine.value(0).startsWith("HTTP/1.") || !numeric || status < 100
            || status > 999)
            return false;
        if (status < 200) {
            // An interim answer (100 Continue): the real one follows. A peer that sends nothing
            // else is not answering.
            if (++m_interimAnswers > MaxInterimAnswers)
                return false;
            // The loop reads the next head from what remains buffered, and m_headBytes keeps
            // counting across interim heads.
            continue;
        }
        m_status = status;
        bool chunked = false;
        for (const auto &[name, value] : head.fields) {
            if (name == "content-length") {
                bool ok = false;
                // With repeated Content-Length fields each is checked, and the last one wins.
                m_length = value.toLongLong(&ok);
                if (!ok || m_length < 0)
                    return false;
            } else if (name == "transfer-encoding" && value.toLower().contains("chunked")) {
                chunked = true;
            } else if (name == "content-type") {
                m_contentType = value;
            }
        }
        // Chunked encoding overrides any length given beside it.
        if (chunked) {
            m_length = -1;
            m_phase = Phase::ChunkSize;
        } else {
            m_left = m_length;
            // Length 0 completes at once. With no length, m_left is -1 but unused, since ReadBody
            // tests m_length first.
            m_phase = m_length == 0 ? Phase::Done : Phase::Body;
        }
    }
    return true;
}

bool HttpReplyReader::ReadBody()
{
    if (m_length < 0) {
        TakeIntoBody(m_buffer.size());
        return true;
    }
    // With 100 bytes left and 250 buffered, 100 go to the body, and the other 150 are dropped by
    // the clear below.
    const qsizetype n = qsizetype(std::min<qint64>(m_left, m_buffer.size()));
    TakeIntoBody(n);
    m_left -= n;
    m_buffer.clear(); // bytes past the length belong to no answer of ours
    if (m_left == 0)
        m_phase = Phase::Done;
    return true;
}

bool HttpReplyReader::ReadChunks()
{
    while (!IsComplete(false)) {
        switch (m_phase) {
        case Phase::ChunkSize: {
            const qsizetype lineEnd = m_buffer.indexOf("\r\n");
            if (lineEnd < 0)
                return m_buffer.size() <= HeadLimit;
            qint64 size = 0;
            if (!ParseChunkSize(m_buffer.left(lineEnd), size))
                return false;
            m_buffer.remove(0, lineEnd + 2);
            if (size == 0) {
                m_phase = Phase::Done; // trailers, if any, are not needed
                return true;
            }
            m_left = size;
            m_phase = Phase::ChunkData;
            break;
        }
        case Phase::ChunkData: {
            // Waits for more bytes rather than failing; m_left carries the rest of the chunk into
            // the next Feed.
            if (m_buffer.isEmpty())
                return true;
            const qsizetype n = qsizetype(std::min<qint64>(m_left, m_buffer.size()));
            TakeIntoBody(n);
            m_left -= n;
            if (m_left == 0)
                m_phase = Phase::ChunkEnd;
            break;
        }
        case Phase::ChunkEnd:
            // Needs both bytes of the CRLF before it can judge them.
            if (m_buffer.size() < 2)
                return true;
            if (!m_buffer.startsWith("\r\n"))
                return false;
            m_buffer.remove(0, 2);
            m_phase = Phase::ChunkSize;
            break;
        default:
            return true;
        }
    }
    return true;
}

void HttpReplyReader::TakeIntoBody(qsizetype n)
{
    // Room is never negative because the body never grows past the limit. All n bytes leave the
    // buffer even when the body keeps fewer, so bytes over the limit are dropped, not held.
    const qsizetype room = m_bodyLimit - m_body.size();
    m_body += m_buffer.left(std::min(n, room));
    m_buffer.remove(0, n);
}

// Hexadecimal digits, an optional extension after ";". Each digit is checked against the cap
// before it is added, so no size can overflow.
bool HttpReplyReader::ParseChunkSize(const QByteArray &line, qint64 &size)
{
    // "1a;ext=x" gives digits "1a", which is 26.
    const QByteArray digits
        = line.left(line.indexOf(';') < 0 ? line.size() : line.indexOf(';')).trimmed();
    if (digits.isEmpty())
        return false;
    size = 0;
    for (const char c : digits) {
        int value = 0;
        if (c >= '0' && c <= '9')
            value = c - '0';
        else if (c >= 'a' && c <= 'f')
            value = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            value = c - 'A' + 10;
        else
            return false;
        // Keeps size*16+value at or under MaxChunkSize. "40000000" reaches exactly 2^30 and
        // passes; at the last digit of "40000001", size 0x4000000 exceeds (2^30-1)/16 = 0x3FFFFFF
        // and is refused.
        if (size > (MaxChunkSize - value) / 16)
            return false;
        size = size * 16 + value;
    }
    return true;
}

} // namespace vexa::platform
