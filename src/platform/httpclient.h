#pragma once

#include "httpcancel.h"

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QUrl>
#include <chrono>

namespace vexa::platform {

// What one HTTP exchange gave. Either the peer answered (any status: 200 or 500 alike, the
// caller judges the body) or a transport error stopped it before an answer arrived.
struct HttpResult
{
    bool answered = false;
    int status = 0;         // the HTTP status code when answered
    QByteArray body;        // at most the caller's limit of bytes of the reply body
    QByteArray contentType; // the answer's Content-Type header as sent, empty when none
    int errorCode = 0;      // when not answered: the QNetworkReply::NetworkError number that fits
    QString errorText;      // when not answered: a readable description
    // The most bytes of the answer the client held at once while reading it: never more than
    // the caller's limit plus the head limit, however the peer floods.
    qsizetype peakBuffered = 0;
};

// A small synchronous HTTP client. Each call runs its own event loop on the calling thread, so it
// serves worker threads as well as the UI thread, and every call ends within the time-out:
// a peer that never answers is a transport error, never a hang.
//
// An https address speaks TLS with the server's certificate checked against the system's
// authorities (and any the options add) and its name; a certificate that does not verify ends
// the call before a byte of the request is sent, and nothing falls back to plain HTTP.
//
// HTTP/1.1 over one connection per call, one attempt per call: a POST resent after a dropped
// connection could send an SMS twice. Redirects are not followed: a redirect would carry the
// form (secrets included) to a host the settings do not name; the caller sees the 3xx answer.
//
// A call given an HttpCancel ends as soon as another thread cancels it (a transport error).
class HttpClient
{
public:
    struct Options
    {
        QString userAgent;
        std::chrono::milliseconds timeout{30000};
        bool systemProxy = true; // the system's proxy settings (http_proxy, no_proxy)
        // Authorities trusted for https besides the system's (a private gateway's own).
        QList<QSslCertificate> extraCaCertificates;
    };

    // "http" or "https": the schemes the client speaks.
    static bool IsHttpScheme(const QString &scheme);

    explicit HttpClient(Options options);

    // POSTs the body with the given content type and reads at most maxReplyBytes of the reply.
    HttpResult Post(const QUrl &url, const QByteArray &contentType, const QByteArray &body,
                    qsizetype maxReplyBytes, const HttpCancel *cancel = nullptr) const;
    // GETs the address, given as encoded text, and reads at most maxReplyBytes of the reply.
    // Its path and query go on the request line byte for byte: a QUrl would turn "%7E" into "~",
    // which some servers tell apart. An address with blanks or control bytes is refused.
    HttpResult Get(const QByteArray &address, qsizetype maxReplyBytes,
                   const HttpCancel *cancel = nullptr) const;

    const Options &GetOptions() const { return m_options; }

private:
    // One request (its head after the request line and Host field, then the body) and its answer.
    // The request target is the address's path and query as given, or as the url encodes them
    // when none is given.
    HttpResult Exchange(const QByteArray &method, const QUrl &url, const QByteArray &target,
                        const QByteArray &fields, const QByteArray &body,
                        qsizetype maxReplyBytes, const HttpCancel *cancel) const;

    Options m_options;
};

} // namespace vexa::platform
