// The HTTP client carries every request to the web SMS gateway, from worker threads as well as
// the UI thread. A call that hangs on a silent peer would stall the outbox for good, a reply
// read without a limit lets the peer fill memory, and a followed redirect would carry the form
// with its secrets to a host no setting names.
#include "hostilepeer.h"
#include "httpgateway/httpgateway.h"
#include "platform/httpclient.h"
#include "platform/httpreplyreader.h"
#include "support/waituntil.h"

#include <QNetworkReply>
#include <QTcpServer>
#include <gtest/gtest.h>
#include <thread>

using vexa::platform::HttpClient;
using vexa::platform::HttpResult;
using vexa::testing::GatewayReply;
using vexa::testing::HttpGateway;

namespace {

HttpClient Client(std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    return HttpClient({"VexaTest", timeout, false});
}

QUrl At(quint16 port, const QString &path = "/send")
{
    return QUrl(QString("http://127.0.0.1:%1%2").arg(port).arg(path));
}

} // namespace

TEST(HttpClient, PostsTheBodyAndReturnsTheAnswerWhateverItsStatus)
{
    HttpGateway gateway;
    gateway.Queue(GatewayReply::Ok("status=0&id=7"));
    gateway.Queue(GatewayReply::Ok("status=9", 500));

    const HttpResult ok = Client().Post(At(gateway.Port(), "/cgi-bin/send"),
                                        "application/x-www-form-urlencoded", "a=1&b=%2B", 3000);
    EXPECT_TRUE(ok.answered);
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(ok.body, "status=0&id=7");

    const HttpResult failed = Client().Post(At(gateway.Port()), "text/plain", "x", 3000);
    EXPECT_TRUE(failed.answered);
    EXPECT_EQ(failed.status, 500);
    EXPECT_EQ(failed.body, "status=9");

    const auto requests = gateway.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/cgi-bin/send");
    EXPECT_EQ(requests[0].Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(requests[0].Header("User-Agent"), "VexaTest");
    EXPECT_EQ(requests[0].body, "a=1&b=%2B");
}

TEST(HttpClient, ReadsNoMoreOfTheReplyThanAsked)
{
    HttpGateway gateway;
    gateway.Queue(GatewayReply::Ok(QByteArray(100000, 'x')));
    const HttpResult result = Client().Post(At(gateway.Port()), "text/plain", "", 3000);
    EXPECT_TRUE(result.answered);
    EXPECT_EQ(result.body, QByteArray(3000, 'x'));
}

TEST(HttpClient, ReadsAnswersOfEveryBodyFormAndRefusesWhatIsNotHTTP)
{
    struct Case
    {
        const char *name;
        QByteArray raw;
        bool answered;
        QByteArray body;
    };
    const std::vector<Case> cases{
        {"chunked",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
         "8\r\nstatus=0\r\n3;x=1\r\n&a=\r\n0\r\n\r\n",
         true, "status=0&a="},
        {"body until the close", "HTTP/1.0 200 OK\r\n\r\ntotal_credit_bal=5&", true,
         "total_credit_bal=5&"},
        {"interim answer first",
         "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\n"
         "Content-Length: 2\r\n\r\nok",
         true, "ok"},
        {"not HTTP", "status=0\r\n\r\n", false, {}},
        {"cut short", "HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\nstatus=0", false, {}},
        {"bad length", "HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\nstatus=0", false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HttpGateway gateway;
        gateway.Queue({GatewayReply::Raw, 0, c.raw, {}});
        const HttpResult result = Client().Post(At(gateway.Port()), "text/plain", "x", 3000);
        EXPECT_EQ(result.answered, c.answered);
        EXPECT_EQ(result.body, c.body);
        if (!c.answered) {
            EXPECT_NE(result.errorCode, 0);
        }
    }
}

TEST(HttpClient, DoesNotFollowARedirect)
{
    HttpGateway gateway;
    HttpGateway elsewhere;
    GatewayReply redirect = GatewayReply::Ok("", 307);
    redirect.location = At(elsewhere.Port()).toEncoded();
    gateway.Queue(redirect);
    const HttpResult result = Client().Post(At(gateway.Port()), "text/plain", "secret", 3000);
    EXPECT_TRUE(result.answered);
    EXPECT_EQ(result.status, 307);
    EXPECT_EQ(elsewhere.RequestCount(), 0);
}

TEST(HttpClient, TransportFailuresAreErrorsWithACodeAndNeverHang)
{
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    struct Case
    {
        const char *name;
        GatewayReply::Kind kind;
        bool refused;
        int code;
    };
    const std::vector<Case> cases{
        {"nobody listens", GatewayReply::Answer, true, QNetworkReply::ConnectionRefusedError},
        {"connection dropped", GatewayReply::Drop, false, QNetworkReply::RemoteHostClosedError},
        {"peer never answers", GatewayReply::Silent, false, QNetworkReply::TimeoutError},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HttpGateway gateway;
        gateway.SetDefaultReply({c.kind, 200, "status=0", {}});
        const HttpResult result
            = Client(std::chrono::milliseconds(300))
                  .Post(At(c.refused ? closedPort : gateway.Port()), "text/plain", "x", 3000);
        EXPECT_FALSE(result.answered);
        EXPECT_EQ(result.errorCode, c.code);
        EXPECT_FALSE(result.errorText.isEmpty());
        EXPECT_TRUE(result.body.isEmpty());
        // Never resent: the gateway may have sent the SMS before the connection went.
        EXPECT_EQ(gateway.RequestCount(), c.refused ? 0 : 1);
    }
}

TEST(HttpClient, WorksOnAThreadWithoutAnEventLoopOfItsOwn)
{
    HttpGateway gateway;
    gateway.SetDefaultReply(GatewayReply::Ok("pong"));
    std::vector<QByteArray> bodies(3);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < bodies.size(); ++i)
        threads.emplace_back([&, i] {
            bodies[i] = Client().Post(At(gateway.Port()), "text/plain", "ping", 3000).body;
        });
    for (std::thread &thread : threads)
        thread.join();
    for (const QByteArray &body : bodies)
        EXPECT_EQ(body, "pong");
    EXPECT_EQ(gateway.RequestCount(), 3);
}

// A stop must not wait for a peer that holds its answer: a cancel from another thread ends the
// call at once, and every call given that cancel later ends before it connects.
TEST(HttpClient, ACancelFromAnotherThreadEndsTheCallAndEveryLaterOne)
{
    HttpGateway gateway;
    gateway.SetDefaultReply({GatewayReply::Silent, 0, {}, {}});
    vexa::platform::HttpCancel cancel;
    HttpResult result;
    std::thread caller([&] {
        result = Client(std::chrono::minutes(1)).Get(At(gateway.Port()).toEncoded(), 3000, &cancel);
    });
    const bool asked = vexa::test::WaitUntil([&] { return gateway.RequestCount() == 1; });
    cancel.Cancel();
    caller.join();
    ASSERT_TRUE(asked);
    EXPECT_FALSE(result.answered);
    EXPECT_EQ(result.errorCode, QNetworkReply::OperationCanceledError) << result.errorText.toStdString();

    const HttpResult later = Client().Post(At(gateway.Port()), "text/plain", "x", 3000, &cancel);
    EXPECT_EQ(later.errorCode, QNetworkReply::OperationCanceledError);
    EXPECT_EQ(gateway.RequestCount(), 1) << "a cancelled call connected";
}

// A gateway that floods, lies about sizes or trickles must cost the caller one bounded wait and
// bounded memory, never the thread or the process: each of these once hung the outbox thread in
// a busy loop, overflowed the stack or buffered gigabytes.
TEST(HttpClient, AHostilePeerEndsWithinTheTimeOutAndHoldsMemoryToTheLimits)
{
    constexpr qsizetype Limit = 3000;
    const QByteArray chunkedHead = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    const QByteArray filler(64 * 1024, 'x');
    struct Case
    {
        const char *name;
        vexa::test::HostilePeer::Script script;
        int code; // 0: answered, with the body cut at the limit
    };
    const std::vector<Case> cases{
        {"100,000 interim answers",
         {{}, "HTTP/1.1 100 Continue\r\n\r\n", 100000, {}},
         QNetworkReply::ProtocolFailure},
        {"a chunk size near 2^63",
         {chunkedHead + "7ffffffffffffff0\r\n", filler, -1, {}},
         QNetworkReply::ProtocolFailure},
        {"a 4 GB chunk",
         {chunkedHead + "100000000\r\n", filler, 65536, {}},
         QNetworkReply::ProtocolFailure},
        // Lines of 1 KB: the head passes its limit in a few dozen writes, however busy the
        // machine, long before the time-out.
        {"a head that never ends",
         {"HTTP/1.1 200 OK\r\n", "X-Pad: " + QByteArray(1024, 'x') + "\r\n", -1, {}},
         QNetworkReply::ProtocolFailure},
        {"a 48 MB chunk", {chunkedHead + "3000000\r\n", filler, 768, {}}, 0},
        {"a length of 10 GB",
         {"HTTP/1.1 200 OK\r\nContent-Length: 10000000000\r\n\r\n", filler, -1, {}},
         0},
        {"one byte a second",
         {"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n", "x", 100, std::chrono::seconds(1)},
         QNetworkReply::TimeoutError},
    };
    const auto timeout = std::chrono::milliseconds(2500);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        vexa::test::HostilePeer peer(c.script);
        const auto started = std::chrono::steady_clock::now();
        const HttpResult result = Client(timeout).Post(At(peer.Port()), "text/plain", "x", Limit);
        const auto took = std::chrono::steady_clock::now() - started;
        EXPECT_LT(took, timeout + std::chrono::seconds(2)) << "the time-out holds";
        EXPECT_EQ(result.answered, c.code == 0);
        EXPECT_EQ(result.errorCode, c.code);
        if (c.code == 0) {
            EXPECT_EQ(result.body, QByteArray(Limit, 'x'));
        }
        EXPECT_GT(result.peakBuffered, 0);
        EXPECT_LE(result.peakBuffered, Limit + vexa::platform::HttpReplyReader::HeadLimit);
    }
}

TEST(HttpClient, GetsTheAddressWithItsQueryAndGivesTheAnswersContentType)
{
    HttpGateway gateway;
    gateway.Queue({GatewayReply::Raw,
                   0,
                   "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=UTF-8\r\n"
                   "Content-Length: 10\r\n\r\n<p>ok</p>\n",
                   {}});
    gateway.Queue(GatewayReply::Ok(QByteArray(5000, 'x')));

    const QByteArray base = "http://127.0.0.1:" + QByteArray::number(gateway.Port());
    // Sent as given: "%7E" stays "%7E", the fragment is not sent.
    const HttpResult page = Client().Get(base + "/page.aspx?a=x%26y&b=%23%7E#top", 3000);
    EXPECT_TRUE(page.answered);
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.body, "<p>ok</p>\n");
    EXPECT_EQ(page.contentType, "text/html; charset=UTF-8");

    const HttpResult cut = Client().Get(base + "/big", 3000);
    EXPECT_EQ(cut.body, QByteArray(3000, 'x'));
    EXPECT_EQ(cut.contentType, "text/plain");

    const auto requests = gateway.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, "/page.aspx?a=x%26y&b=%23%7E");
    EXPECT_TRUE(requests[0].Header("Content-Length").isEmpty());
    EXPECT_TRUE(requests[0].body.isEmpty());

    // A blank or line break in the address would forge the request line: refused, nothing sent.
    for (const QByteArray &forged : QByteArrayList{base + "/a b", base + "/a\r\nX-Forged: 1"}) {
        const HttpResult refused = Client().Get(forged, 3000);
        EXPECT_FALSE(refused.answered);
        EXPECT_EQ(refused.errorCode, QNetworkReply::ProtocolUnknownError);
    }
    EXPECT_EQ(gateway.RequestCount(), 2);
}
