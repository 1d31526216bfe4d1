#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include "testcertificate.h"
#include <QThread>
#include <optional>
#include <chrono>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>

namespace vexa::testing {

// One request as the gateway received it.
struct GatewayRequest
{
    QByteArray method;
    QByteArray path;
    QList<std::pair<QByteArray, QByteArray>> headers; // names in lower case
    QByteArray body;

    QByteArray Header(const QByteArray &name) const;
};

// How the gateway answers one request.
struct GatewayReply
{
    enum Kind
    {
        Answer, // a normal answer with the status and body
        Drop,   // closes the connection without answering
        Silent, // keeps the connection open and never answers
        Raw     // writes the body bytes as they are (a whole answer of the test's own) and closes
    };
    Kind kind = Answer;
    int status = 200;
    QByteArray body;
    QByteArray location; // sent as a Location header when not empty
    // The answer is written this long after the request came (a slow gateway); the gateway
    // serves other connections meanwhile.
    std::chrono::milliseconds delay{0};
    // The answer waits until the test calls HttpGateway::ReleaseHeld (a page held unanswered).
    bool held = false;

    static GatewayReply Ok(QByteArray body, int status = 200) { return {Answer, status, body, {}}; }
};

// A loopback HTTP server standing in for the web SMS gateway. It listens on 127.0.0.1 on a port
// of the system's choosing, on a thread of its own (so a client blocking on any thread, the
// test's included, still gets its answer), records every request and answers from a script:
// the queued replies in order, then the default reply. Given a certificate, it speaks HTTPS
// only (a client that refuses the certificate gets nothing and its request is never recorded).
class HttpGateway
{
public:
    explicit HttpGateway(std::optional<TestCertificate> tls = std::nullopt);
    ~HttpGateway();
    HttpGateway(const HttpGateway &) = delete;
    HttpGateway &operator=(const HttpGateway &) = delete;

    quint16 Port() const { return m_port; }
    void Queue(GatewayReply reply);
    void SetDefaultReply(GatewayReply reply);
    std::vector<GatewayRequest> Requests() const;
    int RequestCount() const;
    // Answers every request whose reply is held and whose client still waits; gives how many.
    int ReleaseHeld();

    // Called on the server thread.
    GatewayReply Record(GatewayRequest request);

private:
    QThread m_thread;
    QObject m_context; // lives on the thread: the server is made and destroyed through it
    class Server *m_server = nullptr;
    std::optional<TestCertificate> m_tls;
    quint16 m_port = 0;
    mutable std::mutex m_lock;
    std::deque<GatewayReply> m_script;
    GatewayReply m_default = GatewayReply::Ok("status=0");
    std::vector<GatewayRequest> m_requests;
};

} // namespace vexa::testing
