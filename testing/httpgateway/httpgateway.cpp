/*
 * Runs a scripted HTTP or TLS server on localhost for tests, on its own thread. Each whole request
 * is logged and answered with the next queued reply, or with the default once the queue is empty.
 * A reply can be silent, delayed, held until ReleaseHeld, or raw bytes. The Server is created,
 * used and deleted only on the gateway thread, reached through blocking queued calls, while the
 * script and the log are shared under m_lock.
 */
#include "httpgateway.h"

#include "platform/httphead.h"

#include <QHash>
#include <QMetaObject>
#include <QPointer>
#include <QTcpServer>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

namespace vexa::testing {

QByteArray GatewayRequest::Header(const QByteArray &name) const
{
    // The stored names are compared with the asked name lower-cased, so only lower-case stored
    // names can match. The first match wins, and a missing field gives an empty value.
    for (const auto &[key, value] : headers)
        if (key == name.toLower())
            return value;
    return {};
}

// Lives on the gateway's thread: reads each request whole, then answers as scripted.
class Server : public QTcpServer
{
public:
    Server(HttpGateway &gateway, const std::optional<TestCertificate> &tls)
        : m_gateway(gateway), m_tls(tls)
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            // Drains every pending socket, since one signal can stand for several connections.
            while (QTcpSocket *socket = nextPendingConnection())
                Serve(socket);
        });
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        if (!m_tls) {
            QTcpServer::incomingConnection(descriptor);
            return;
        }
        auto *socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        socket->setLocalCertificate(m_tls->certificate);
        socket->setPrivateKey(m_tls->key);
        // A client that refuses the certificate ends the handshake; the socket goes with it.
        connect(socket, &QSslSocket::errorOccurred, socket, [socket] {
            if (!socket->isEncrypted())
                socket->deleteLater();
        });
        socket->startServerEncryption();
        addPendingConnection(socket);
    }

private:
    void Serve(QTcpSocket *socket)
    {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            QByteArray &buffer = m_buffers[socket];
            buffer += socket->readAll();
            GatewayRequest request;
            if (!Parse(buffer, request))
                return;
            // The buffer is dropped once the request is whole; Record takes the gateway's lock
            // from this thread.
            m_buffers.remove(socket);
            const GatewayReply reply = m_gateway.Record(std::move(request));
            // A silent reply writes nothing and leaves the connection open.
            if (reply.kind == GatewayReply::Silent)
                return;
            if (reply.held) {
                // QPointer turns null when the socket is deleted after a disconnect, and
                // ReleaseHeld checks for that.
                m_held.push_back({socket, reply});
                return;
            }
            if (reply.delay.count() > 0)
                QTimer::singleShot(reply.delay, socket, [socket, reply] { Answer(socket, reply); });
            else
                Answer(socket, reply);
        });
    }

public:
    int ReleaseHeld()
    {
        int answered = 0;
        // std::exchange empties the held list first; only sockets still alive and connected are
        // answered and counted.
        for (auto &[socket, reply] : std::exchange(m_held, {}))
            if (socket && socket->state() == QAbstractSocket::ConnectedState) {
                Answer(socket, reply);
                ++answered;
            }
        return answered;
    }

private:
    static void Answer(QTcpSocket *socket, const GatewayReply &reply)
    {
        if (reply.kind == GatewayReply::Raw)
            socket->write(reply.body);
        if (reply.kind == GatewayReply::Answer) {
            // Example: status 302 with body "moved" and location "/next" gives "HTTP/1.1 302
            // Scripted", Content-Length 5 and a Location line.
            socket->write(
                "HTTP/1.1 " + QByteArray::number(reply.status) + " Scripted\r\n"
                + "Content-Type: text/plain\r\nContent-Length: "
                + QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n"
                + (reply.location.isEmpty() ? QByteArray() : "Location: " + reply.location + "\r\n")
                + "\r\n" + reply.body);
        }
        // Every reply that reaches here closes the connection, even one of a kind that writes
        // nothing.
        socket->disconnectFromHost();
    }

    // True once the buffer holds a whole request (head and Content-Length bytes of body).
    static bool Parse(const QByteArray &buffer, GatewayRequest &request)
    {
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return false;
        const vexa::platform::HttpHead head = vexa::platform::ParseHttpHead(buffer.left(headEnd));
        request.method = head.startLine.value(0);
        request.path = head.startLine.value(1);
        request.headers = head.fields;
        qsizetype length = 0;
        for (const auto &[name, value] : head.fields)
            if (name == "content-length")
                length = value.toLongLong();
        // Example: a head ending at 40 with Content-Length 10 needs at least 54 bytes, the blank
        // line's four included. Without that field the body is empty.
        if (buffer.size() - (headEnd + 4) < length)
            return false;
        request.body = buffer.mid(headEnd + 4, length);
        return true;
    }

    HttpGateway &m_gateway;
    std::optional<TestCertificate> m_tls;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    std::vector<std::pair<QPointer<QTcpSocket>, GatewayReply>> m_held;
};

HttpGateway::HttpGateway(std::optional<TestCertificate> tls) : m_tls(std::move(tls))
{
    m_thread.setObjectName("HttpGateway");
    m_context.moveToThread(&m_thread);
    m_thread.start();
    // This call blocks, so the server exists and m_port holds the port the system chose for port 0
    // before the constructor returns.
    QMetaObject::invokeMethod(
        &m_context,
        [this] {
            m_server = new Server(*this, m_tls);
            m_server->listen(QHostAddress::LocalHost, 0);
            m_port = m_server->serverPort();
        },
        Qt::BlockingQueuedConnection);
}

HttpGateway::~HttpGateway()
{
    QMetaObject::invokeMethod(
        &m_context, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

void HttpGateway::Queue(GatewayReply reply)
{
    std::lock_guard lock(m_lock);
    m_script.push_back(std::move(reply));
}

void HttpGateway::SetDefaultReply(GatewayReply reply)
{
    std::lock_guard lock(m_lock);
    m_default = std::move(reply);
}

std::vector<GatewayRequest> HttpGateway::Requests() const
{
    std::lock_guard lock(m_lock);
    return m_requests;
}

int HttpGateway::ReleaseHeld()
{
    int answered = 0;
    // This call blocks, so answered is set before it is read, and m_held is touched only on the
    // gateway thread.
    QMetaObject::invokeMethod(
        &m_context, [this, &answered] { answered = m_server->ReleaseHeld(); },
        Qt::BlockingQueuedConnection);
    return answered;
}

int HttpGateway::RequestCount() const
{
    std::lock_guard lock(m_lock);
    return int(m_requests.size());
}

GatewayReply HttpGateway::Record(GatewayRequest request)
{
    std::lock_guard lock(m_lock);
    m_requests.push_back(std::move(request));
    // Each request is logged before its reply is chosen. Each queued reply is used once, first
    // queued first, and the default answers every later request.
    if (m_script.empty())
        return m_default;
    GatewayReply next = std::move(m_script.front());
    m_script.pop_front();
    return next;
}

} // namespace vexa::testing
