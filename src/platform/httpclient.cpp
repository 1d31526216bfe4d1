#include "httpclient.h"
#include "httphead.h"

#include <QEventLoop>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>

namespace vexa::platform {

namespace {

constexpr qsizetype HeadLimit = 64 * 1024; // a longer head is not an HTTP answer

// The reply as it arrives: status line and headers, then the body by Content-Length, in chunks,
// or up to the close of the connection.
class ReplyReader
{
public:
    explicit ReplyReader(qsizetype bodyLimit) : m_bodyLimit(bodyLimit) {}

    // Feeds the bytes received; false when they are not HTTP.
    bool Feed(const QByteArray &bytes)
    {
        m_buffer += bytes;
        if (!m_headDone && !ReadHead())
            return false;
        if (m_headDone)
            return ReadBody();
        return true;
    }
    // Complete once the body is whole or the limit reached; a body that runs to the close of the
    // connection is complete when the peer closes.
    bool IsComplete(bool closed) const
    {
        return m_headDone
               && (m_bodyDone || m_body.size() >= m_bodyLimit
                   || (closed && m_length < 0 && !m_chunked));
    }
    int Status() const { return m_status; }
    QByteArray ContentType() const { return m_contentType; }
    QByteArray Body() const { return m_body.left(m_bodyLimit); }

private:
    bool ReadHead()
    {
        const qsizetype end = m_buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return m_buffer.size() <= HeadLimit;
        const HttpHead head = ParseHttpHead(m_buffer.left(end));
        m_buffer.remove(0, end + 4);
        bool numeric = false;
        const int status = head.startLine.value(1).toInt(&numeric);
        if (!head.startLine.value(0).startsWith("HTTP/1.") || !numeric || status < 100
            || status > 999)
            return false;
        if (status < 200) // an interim answer (100 Continue): the real one follows
            return ReadHead();
        m_status = status;
        for (const auto &[name, value] : head.fields) {
            if (name == "content-length") {
                bool ok = false;
                m_length = value.toLongLong(&ok);
                if (!ok || m_length < 0)
                    return false;
            } else if (name == "transfer-encoding" && value.toLower().contains("chunked")) {
                m_chunked = true;
            } else if (name == "content-type") {
                m_contentType = value;
            }
        }
        m_headDone = true;
        return true;
    }

    bool ReadBody()
    {
        if (!m_chunked) {
            m_body += m_buffer;
            m_buffer.clear();
            if (m_length >= 0 && m_body.size() >= m_length) {
                m_body.truncate(m_length);
                m_bodyDone = true;
            }
            return true;
        }
        while (!m_bodyDone) {
            const qsizetype lineEnd = m_buffer.indexOf("\r\n");
            if (lineEnd < 0)
                return m_buffer.size() <= HeadLimit;
            bool ok = false;
            const qint64 size = m_buffer.left(lineEnd).split(';')[0].trimmed().toLongLong(&ok, 16);
            if (!ok || size < 0)
                return false;
            if (size == 0) {
                m_bodyDone = true;
                break;
            }
            if (m_buffer.size() < lineEnd + 2 + size + 2)
                return true;
            m_body += m_buffer.mid(lineEnd + 2, size);
            m_buffer.remove(0, lineEnd + 2 + size + 2);
        }
        return true;
    }

    qsizetype m_bodyLimit;
    QByteArray m_buffer;
    bool m_headDone = false;
    bool m_chunked = false;
    bool m_bodyDone = false;
    qint64 m_length = -1;
    int m_status = 0;
    QByteArray m_contentType;
    QByteArray m_body;
};

// The path and query of an encoded address as they stand, without the fragment.
QByteArray RequestTarget(const QByteArray &address)
{
    const qsizetype scheme = address.indexOf("://");
    qsizetype from = scheme < 0 ? 0 : scheme + 3;
    while (from < address.size() && address[from] != '/' && address[from] != '?'
           && address[from] != '#')
        ++from;
    QByteArray target = address.mid(from);
    if (const qsizetype fragment = target.indexOf('#'); fragment >= 0)
        target.truncate(fragment);
    if (!target.startsWith('/'))
        target.prepend('/');
    return target;
}

int ErrorCode(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return QNetworkReply::ConnectionRefusedError;
    case QAbstractSocket::RemoteHostClosedError:
        return QNetworkReply::RemoteHostClosedError;
    case QAbstractSocket::HostNotFoundError:
        return QNetworkReply::HostNotFoundError;
    case QAbstractSocket::SocketTimeoutError:
        return QNetworkReply::TimeoutError;
    case QAbstractSocket::ProxyConnectionRefusedError:
        return QNetworkReply::ProxyConnectionRefusedError;
    case QAbstractSocket::ProxyNotFoundError:
        return QNetworkReply::ProxyNotFoundError;
    default:
        return QNetworkReply::UnknownNetworkError;
    }
}

} // namespace

HttpClient::HttpClient(Options options) : m_options(std::move(options)) {}

HttpResult HttpClient::Post(const QUrl &url, const QByteArray &contentType, const QByteArray &body,
                            qsizetype maxReplyBytes) const
{
    return Exchange("POST", url, QByteArray(),
                    "Content-Type: " + contentType
                        + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n",
                    body, maxReplyBytes);
}

HttpResult HttpClient::Get(const QByteArray &address, qsizetype maxReplyBytes) const
{
    return Exchange("GET", QUrl::fromEncoded(address, QUrl::StrictMode), RequestTarget(address),
                    QByteArray(), QByteArray(), maxReplyBytes);
}

HttpResult HttpClient::Exchange(const QByteArray &method, const QUrl &url,
                                const QByteArray &givenTarget, const QByteArray &fields,
                                const QByteArray &body, qsizetype maxReplyBytes) const
{
    HttpResult result;
    const auto fail = [&](int code, const QString &text) {
        result = HttpResult{};
        result.errorCode = code;
        result.errorText = text;
        return result;
    };
    if (!url.isValid() || url.scheme() != "http" || url.host().isEmpty())
        return fail(QNetworkReply::ProtocolUnknownError, "not an HTTP address: " + url.toString());
    // A blank or line break would end the request line and let the rest forge fields.
    if (std::any_of(givenTarget.begin(), givenTarget.end(),
                    [](char c) { return uchar(c) <= 0x20 || uchar(c) >= 0x7f; }))
        return fail(QNetworkReply::ProtocolUnknownError,
                    "not an HTTP address: " + QString::fromLatin1(givenTarget));

    // Straight to the host, or through the system's HTTP proxy with the whole address as the
    // target; a SOCKS proxy carries the connection itself.
    QTcpSocket socket;
    socket.setProxy(QNetworkProxy::NoProxy);
    QString connectHost = url.host();
    quint16 connectPort = quint16(url.port(80));
    QByteArray target = givenTarget;
    if (target.isEmpty()) {
        target = url.path(QUrl::FullyEncoded).toLatin1();
        if (target.isEmpty())
            target = "/";
        if (url.hasQuery())
            target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    }
    if (m_options.systemProxy) {
        const QNetworkProxy proxy
            = QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(url)).value(0);
        if (proxy.type() == QNetworkProxy::HttpProxy) {
            connectHost = proxy.hostName();
            connectPort = proxy.port();
            target = url.toEncoded(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery
                                   | QUrl::RemoveFragment)
                     + target;
        } else if (proxy.type() == QNetworkProxy::Socks5Proxy) {
            socket.setProxy(proxy);
        }
    }

    // One attempt only: a POST resent after a dropped connection could send an SMS twice.
    QByteArray request = method + ' ' + target + " HTTP/1.1\r\nHost: "
                         + url.authority(QUrl::FullyEncoded | QUrl::RemoveUserInfo).toLatin1()
                         + "\r\n";
    if (!m_options.userAgent.isEmpty())
        request += "User-Agent: " + m_options.userAgent.toUtf8() + "\r\n";
    request += fields + "Connection: close\r\n\r\n" + body;

    ReplyReader reader(maxReplyBytes);
    QEventLoop loop;
    bool timedOut = false;
    bool malformed = false;
    bool closed = false;
    QObject::connect(&socket, &QTcpSocket::connected, &loop, [&] { socket.write(request); });
    QObject::connect(&socket, &QTcpSocket::readyRead, &loop, [&] {
        if (!reader.Feed(socket.readAll()))
            malformed = true;
        if (malformed || reader.IsComplete(false))
            loop.quit();
    });
    QObject::connect(&socket, &QTcpSocket::disconnected, &loop, [&] {
        closed = true;
        loop.quit();
    });
    QObject::connect(&socket, &QTcpSocket::errorOccurred, &loop, [&] { loop.quit(); });
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    timer.start(m_options.timeout);
    socket.connectToHost(connectHost, connectPort);
    loop.exec();
    if (!malformed && socket.bytesAvailable() > 0 && !reader.Feed(socket.readAll()))
        malformed = true;
    const QAbstractSocket::SocketError socketError = socket.error();
    const QString socketErrorText = socket.errorString();
    if (socketError == QAbstractSocket::RemoteHostClosedError)
        closed = true;
    socket.abort();

    if (malformed)
        return fail(QNetworkReply::ProtocolFailure, "the answer is not HTTP");
    if (!timedOut && reader.IsComplete(closed)) {
        result.answered = true;
        result.status = reader.Status();
        result.body = reader.Body();
        result.contentType = reader.ContentType();
        return result;
    }
    if (timedOut)
        return fail(QNetworkReply::TimeoutError, "no answer within the time-out");
    if (closed || socketError == QAbstractSocket::RemoteHostClosedError)
        return fail(QNetworkReply::RemoteHostClosedError,
                    "the connection closed before the answer");
    return fail(ErrorCode(socketError), socketErrorText);
}

} // namespace vexa::platform
