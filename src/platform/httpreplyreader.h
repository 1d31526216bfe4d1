#pragma once

#include <QByteArray>

namespace vexa::platform {

// An HTTP answer as it arrives: interim answers, the status line and headers, then the body by
// Content-Length, in chunks, or up to the close of the connection. The peer is not trusted: heads
// are bounded all together, chunk sizes are checked before use and never added to, and the body
// is kept only up to the caller's limit, so the bytes held never pass the head limit plus the
// body limit as long as the caller feeds at most Wanted() bytes at a time.
class HttpReplyReader
{
public:
    static constexpr qsizetype HeadLimit = 64 * 1024; // all heads of one answer together
    static constexpr int MaxInterimAnswers = 8;       // "100 Continue" and the like
    // A chunk size above this is no HTTP answer a client of ours expects; it is refused before
    // anything of it is read.
    static constexpr qint64 MaxChunkSize = qint64(1) << 30;
    static constexpr qsizetype ReadPiece = 16 * 1024;

    explicit HttpReplyReader(qsizetype bodyLimit);

    // Feeds the bytes received; false once they are not HTTP (then nothing more is taken).
    bool Feed(const QByteArray &bytes);
    // The most bytes the next Feed may bring; at least 1 while the answer is not complete.
    qsizetype Wanted() const;
    // Complete once the body is whole or the limit is reached; a body that runs to the close of
    // the connection is complete when the peer closes.
    bool IsComplete(bool closed) const;
    int Status() const { return m_status; }
    QByteArray ContentType() const { return m_contentType; } // as sent, empty when none
    QByteArray Body() const { return m_body; }

    qsizetype Buffered() const { return m_buffer.size() + m_body.size(); }
    qsizetype PeakBuffered() const { return m_peakBuffered; }

private:
    enum class Phase
    {
        Head,
        Body,      // by Content-Length, or to the close
        ChunkSize, // the size line of the next chunk
        ChunkData,
        ChunkEnd, // the line break after a chunk's data
        Done
    };

    bool ReadHeads();
    bool ReadBody();
    bool ReadChunks();
    // Takes the first n bytes off the buffer; the body keeps those that fit under the limit.
    void TakeIntoBody(qsizetype n);
    static bool ParseChunkSize(const QByteArray &line, qint64 &size);

    qsizetype m_bodyLimit;
    QByteArray m_buffer; // received, not yet taken
    QByteArray m_body;
    Phase m_phase = Phase::Head;
    bool m_failed = false;
    qsizetype m_headBytes = 0; // bytes of the heads taken so far, interim ones included
    int m_interimAnswers = 0;
    int m_status = 0;
    QByteArray m_contentType;
    qint64 m_length = -1; // Content-Length, -1 when none
    qint64 m_left = 0;    // body bytes still to come by Content-Length, or of the current chunk
    qsizetype m_peakBuffered = 0;
};

} // namespace vexa::platform
