/*
 * Builds one HTTP/1.1 request by hand and runs it over a QSslSocket driven by a local QEventLoop
 * on the calling thread. Get and Post only shape the method, target and fields; Exchange checks
 * the address, chooses a direct, HTTP-proxy or tunnelled connection, writes the request once the
 * connection or TLS handshake is up, and feeds the answer to an HttpReplyReader. The loop ends on
 * a complete answer, a close, a socket error, the time-out or a cancel. The result is then picked
 * from those flags in a fixed order.
 */
#include "httpclient.h"
#include "httpreplyreader.h"

#include <QEventLoop>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>
#include <algorithm>

namespace vexa::platform {

namespace {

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

// Maps a socket error to the QNetworkReply number callers expect; TLS failures collapse into one
// code, and anything unlisted becomes UnknownNetworkError.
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
    case QAbstractSocket::SslHandshakeFailedError:
    case QAbstractSocket::SslInternalError:
    case QAbstractSocket::SslInvalidUserDataError:
        return QNetworkReply::SslHandshakeFailedError;
    default:
        return QNetworkReply::UnknownNetworkError;
    }
}

} // namespace

HttpClient::HttpClient(Options options) : m_options(std::move(options)) {}

bool HttpClient::IsHttpScheme(const QString &scheme)
{
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

HttpResult HttpClient::Post(const QUrl &url, const QByteArray &contentType, const QByteArray &body,
                            qsizetype maxReplyBytes, const HttpCancel *cancel) const
{
    // An empty target makes Exchange build it from the url. Each field ends in its own CRLF so
    // Exchange can append Connection after them.
    return Exchange("POST", url, QByteArray(),
                    "Content-Type: " + contentType
                        + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n",
                    body, maxReplyBytes, cancel);
}

HttpResult HttpClient::Get(const QByteArray &address, qsizetype maxReplyBytes,
                           const HttpCancel *cancel) const
{
    // A string that is not a strict encoded address gives an invalid QUrl, which the first check
    // in Exchange refuses.
    return Exchange("GET", QUrl::fromEncoded(address, QUrl::StrictMode), RequestTarget(address),
                    QByteArray(), QByteArray(), maxReplyBytes, cancel);
}

HttpResult HttpClient::Exchange(const QByteArray &method, const QUrl &url,
                                const QByteArray &givenTarget, const QByteArray &fields,
                                const QByteArray &body, qsizetype maxReplyBytes,
                                const HttpCancel *cancel) const
{
    HttpResult result;
    qsizetype peakBuffered = 0;
    // Wipes anything partly filled in, so a failure never carries a status or body, but keeps the
    // peak for the caller's memory check.
    const auto fail = [&](int code, const QString &text) {
        result = HttpResult{};
        result.errorCode = code;
        result.errorText = text;
        result.peakBuffered = peakBuffered;
        return result;
    };
    // These checks all run before any socket is made, so a refused address or missing TLS never
    // reaches the network.
    if (!url.isValid() || !IsHttpScheme(url.scheme()) || url.host().isEmpty())
        return fail(QNetworkReply::ProtocolUnknownError,
                    "not an HTTP address: " + url.toString(QUrl::RemoveUserInfo));
    const bool tls = url.scheme() == QLatin1String("https");
    if (tls && !QSslSocket::supportsSsl())
        return fail(QNetworkReply::SslHandshakeFailedError,
                    "TLS is not available on this system (" + QSslSocket::activeBackend()
                        + "); nothing was sent");
    // A blank or line break would end the request line and let the rest forge fields.
    if (std::any_of(givenTarget.begin(), givenTarget.end(),
                    [](char c) { return uchar(c) <= 0x20 || uchar(c) >= 0x7f; }))
        return fail(QNetworkReply::ProtocolUnknownError,
                    "not an HTTP address: " + QString::fromLatin1(givenTarget));

    // Straight to the host, or through the system's HTTP proxy with the whole address as the
    // target; a SOCKS proxy carries the connection itself, as an HTTP proxy does for TLS (a
    // CONNECT tunnel, so the proxy sees only the encrypted bytes).
    QSslSocket socket;
    // Starts with no proxy, so the system's proxy is used only where the branches below choose it.
    socket.setProxy(QNetworkProxy::NoProxy);
    QString connectHost = url.host();
    // With no port in the url, the scheme's default is used: 443 for https, 80 for http.
    quint16 connectPort = quint16(url.port(tls ? 443 : 80));
    QByteArray target = givenTarget;
    if (target.isEmpty()) {
        target = url.path(QUrl::FullyEncoded).toLatin1();
        if (target.isEmpty())
            target = "/";
        if (url.hasQuery())
            target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    }
    // Only the first proxy the system offers is considered; any proxy type not tested below leaves
    // the connection direct.
    if (m_options.systemProxy) {
        const QNetworkProxy proxy
            = QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(url)).value(0);
        if (tls && proxy.type() == QNetworkProxy::HttpProxy) {
            socket.setProxy(proxy);
        } else if (proxy.type() == QNetworkProxy::HttpProxy) {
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
    // Connection: close asks the peer to end the connection after answering, so a body with no
    // length ends at the close.
    request += fields + "Connection: close\r\n\r\n" + body;

    HttpReplyReader reader(maxReplyBytes);
    // The socket keeps no more than one piece and the reader takes no more than it wants, so a
    // peer that floods holds memory to the reader's bound.
    socket.setReadBufferSize(HttpReplyReader::ReadPiece);
    bool cancelled = false;
    QEventLoop loop;
    // Another thread's cancel ends the loop on this thread; the attachment, made after the loop,
    // is gone before it.
    const HttpCancel::Attachment attachment(cancel, [&loop, &cancelled] {
        QMetaObject::invokeMethod(
            &loop,
            [&loop, &cancelled] {
                cancelled = true;
                loop.quit();
            },
            Qt::QueuedConnection);
    });
    // Ending here means no connection was ever opened.
    if (attachment.Cancelled())
        return fail(QNetworkReply::OperationCanceledError, "stopped before the request was sent");
    bool timedOut = false;
    bool malformed = false;
    bool closed = false;
    // Each read takes no more than Wanted() bytes, so the reader's bound holds. Reading stops once
    // the answer is whole or not HTTP, leaving the rest unread in the socket.
    const auto drain = [&] {
        while (!malformed && !reader.IsComplete(false) && socket.bytesAvailable() > 0) {
            if (!reader.Feed(socket.read(reader.Wanted())))
                malformed = true;
        }
    };
    QString sslErrorText;
    if (tls) {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        if (!m_options.extraCaCertificates.isEmpty())
            configuration.addCaCertificates(m_options.extraCaCertificates);
        // VerifyPeer with the host name passed at connect makes both the chain and the name count.
        configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
        socket.setSslConfiguration(configuration);
        // Any certificate error ends the handshake (none is ignored); its words go to the caller.
        QObject::connect(&socket, &QSslSocket::sslErrors, &loop,
                         [&](const QList<QSslError> &errors) {
                             for (const QSslError &error : errors)
                                 sslErrorText += (sslErrorText.isEmpty() ? "" : "; ")
                                                 + error.errorString();
                         });
        // The request is written only after the handshake succeeds, so a failed verification sends
        // none of it.
        QObject::connect(&socket, &QSslSocket::encrypted, &loop,
                         [&] { socket.write(request); });
    } else {
        QObject::connect(&socket, &QTcpSocket::connected, &loop,
                         [&] { socket.write(request); });
    }
    QObject::connect(&socket, &QTcpSocket::readyRead, &loop, [&] {
        drain();
        // Quits as soon as the answer is whole, without waiting for the peer to close.
        if (malformed || reader.IsComplete(false))
            loop.quit();
    });
    QObject::connect(&socket, &QTcpSocket::disconnected, &loop, [&] {
        closed = true;
        loop.quit();
    });
    // Only ends the loop; which error it was is read from the socket afterwards.
    QObject::connect(&socket, &QTcpSocket::errorOccurred, &loop, [&] { loop.quit(); });
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    // One timer covers connecting, the handshake, sending and reading together.
    timer.start(m_options.timeout);
    if (tls)
        socket.connectToHostEncrypted(connectHost, connectPort, url.host());
    else
        socket.connectToHost(connectHost, connectPort);
    loop.exec();
    // Bytes that arrived together with the close or an error are still read, since they may finish
    // the answer. After a time-out or cancel they would not change the result.
    if (!timedOut && !cancelled)
        drain();
    const QAbstractSocket::SocketError socketError = socket.error();
    const QString socketErrorText
        = sslErrorText.isEmpty() ? socket.errorString() : sslErrorText;
    // A remote close also ends a body that has no length, so it must count as closed for
    // IsComplete.
    if (socketError == QAbstractSocket::RemoteHostClosedError)
        closed = true;
    // Drops the connection at once, so nothing more is read or sent once the result is known.
    socket.abort();
    peakBuffered = reader.PeakBuffered();

    if (cancelled)
        return fail(QNetworkReply::OperationCanceledError, "stopped before the answer");
    if (malformed)
        return fail(QNetworkReply::ProtocolFailure, "the answer is not HTTP");
    // A time-out wins even over an answer that looks whole, and a body with no length counts as
    // whole only if the peer closed.
    if (!timedOut && reader.IsComplete(closed)) {
        result.answered = true;
        result.status = reader.Status();
        result.body = reader.Body();
        result.contentType = reader.ContentType();
        result.peakBuffered = peakBuffered;
        return result;
    }
    if (timedOut)
        return fail(QNetworkReply::TimeoutError, "no answer within the time-out");
    // A refused certificate closes the connection too: the refusal is what the caller must hear.
    if (!sslErrorText.isEmpty() || ErrorCode(socketError) == QNetworkReply::SslHandshakeFailedError)
        return fail(QNetworkReply::SslHandshakeFailedError, socketErrorText);
    if (closed || socketError == QAbstractSocket::RemoteHostClosedError)
        return fail(QNetworkReply::RemoteHostClosedError,
                    "the connection closed before the answer");
    // For example, a refused connection gives ConnectionRefusedError with the socket's own words.
    return fail(ErrorCode(socketError), socketErrorText);
}

} // namespace vexa::platform
