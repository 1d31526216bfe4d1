// The reply reader takes the gateway's answer as TCP delivers it, in pieces cut anywhere. An
// answer must read the same however it is cut, and a peer's sizes must never be trusted before
// they are checked: a size that overflows once made the reader spin on one answer for ever.
#include "platform/httpreplyreader.h"

#include <gtest/gtest.h>
#include <vector>

using vexa::platform::HttpReplyReader;

namespace {

struct Outcome
{
    bool ok = true;
    bool complete = false;
    int status = 0;
    QByteArray body;
};

// Feeds the answer in two pieces cut at the given offset, then as the close of the connection.
Outcome Read(const QByteArray &raw, qsizetype cut, qsizetype limit)
{
    HttpReplyReader reader(limit);
    Outcome outcome;
    outcome.ok = reader.Feed(raw.left(cut)) && reader.Feed(raw.mid(cut));
    outcome.complete = reader.IsComplete(true);
    outcome.status = reader.Status();
    outcome.body = reader.Body();
    return outcome;
}

} // namespace

TEST(HttpReplyReader, ReadsTheSameAnswerWhereverTheBytesAreCut)
{
    struct Case
    {
        const char *name;
        QByteArray raw;
        qsizetype limit;
        bool ok;
        bool complete;
        QByteArray body;
    };
    const std::vector<Case> cases{
        {"by length", "HTTP/1.1 200 OK\r\nContent-Length: 8\r\n\r\nstatus=0", 100, true, true,
         "status=0"},
        {"by length, past the limit", "HTTP/1.1 200 OK\r\nContent-Length: 8\r\n\r\nstatus=0", 3,
         true, true, "sta"},
        {"bytes after the length are not the body",
         "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nokEXTRA", 100, true, true, "ok"},
        {"chunked, with an extension and a trailer",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
         "8\r\nstatus=0\r\n3;x=1\r\n&a=\r\n0\r\nX-T: 1\r\n\r\n",
         100, true, true, "status=0&a="},
        {"chunked, a chunk larger than the limit",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nA\r\n0123456789\r\n0\r\n\r\n", 4,
         true, true, "0123"},
        {"to the close", "HTTP/1.0 200 OK\r\n\r\ntotal_credit_bal=5&", 100, true, true,
         "total_credit_bal=5&"},
        {"interim answers first",
         "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 102 Processing\r\n\r\n"
         "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok",
         100, true, true, "ok"},
        {"cut short", "HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\nstatus=0", 100, true, false,
         "status=0"},
        {"chunked, cut short", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n8\r\nsta", 100,
         true, false, "sta"},
        {"not HTTP", "status=0\r\n\r\n", 100, false, false, {}},
        {"a negative length",
         "HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\n",
         100,
         false,
         false,
         {}},
        {"a chunk size that is not hexadecimal",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n",
         100,
         false,
         false,
         {}},
        {"a chunk size near 2^63",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n7ffffffffffffff0\r\nxx",
         100,
         false,
         false,
         {}},
        {"a chunk size of 2^64 + 1",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10000000000000001\r\nx",
         100,
         false,
         false,
         {}},
        {"a chunk without its line break",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nokXY0\r\n\r\n",
         100,
         false,
         false,
         {}},
    };
    for (const Case &c : cases) {
        for (qsizetype cut = 0; cut <= c.raw.size(); ++cut) {
            SCOPED_TRACE(testing::Message() << c.name << ", cut at " << cut);
            const Outcome outcome = Read(c.raw, cut, c.limit);
            ASSERT_EQ(outcome.ok, c.ok);
            ASSERT_EQ(outcome.complete, c.complete);
            ASSERT_EQ(outcome.body, c.body);
        }
    }
}

TEST(HttpReplyReader, CountsEveryHeadAgainstOneLimit)
{
    // Each interim answer is small; together they are not an answer.
    HttpReplyReader reader(100);
    const QByteArray interim = "HTTP/1.1 100 Continue\r\n\r\n";
    bool ok = true;
    for (int i = 0; ok && i <= HttpReplyReader::MaxInterimAnswers; ++i)
        ok = reader.Feed(interim);
    EXPECT_FALSE(ok);

    // One head padded past the limit fails before its end arrives.
    HttpReplyReader padded(100);
    ok = padded.Feed("HTTP/1.1 200 OK\r\n");
    while (ok && padded.Buffered() <= HttpReplyReader::HeadLimit)
        ok = padded.Feed(QByteArray(1000, 'p'));
    EXPECT_FALSE(ok);
    EXPECT_LE(padded.PeakBuffered(), HttpReplyReader::HeadLimit + 1000);
}

TEST(HttpReplyReader, AsksForNoMoreThanItsBoundsAllow)
{
    HttpReplyReader reader(3000);
    ASSERT_TRUE(reader.Feed("HTTP/1.1 200 OK\r\nContent-Length: 999999\r\n\r\n"));
    while (!reader.IsComplete(false)) {
        const qsizetype wanted = reader.Wanted();
        ASSERT_GE(wanted, 1);
        ASSERT_TRUE(reader.Feed(QByteArray(wanted, 'x')));
    }
    EXPECT_EQ(reader.Body().size(), 3000);
    EXPECT_LE(reader.PeakBuffered(), 3000 + HttpReplyReader::HeadLimit);
}
