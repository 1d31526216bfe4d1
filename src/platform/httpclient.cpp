#include "httpclient.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <memory>

namespace vexa::platform {

namespace {

// Looks the proxy up in the system's settings for every request, as a browser would.
class SystemProxyFactory : public QNetworkProxyFactory
{
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override
    {
        return systemProxyForQuery(query);
    }
};

} // namespace

HttpClient::HttpClient(Options options) : m_options(std::move(options)) {}

HttpResult HttpClient::Post(const QUrl &url, const QByteArray &contentType,
                            const QByteArray &body, qsizetype maxReplyBytes) const
{
    // One manager per call: a manager belongs to the thread that made it, and calls come from
    // any thread.
    QNetworkAccessManager manager;
    if (m_options.systemProxy)
        manager.setProxyFactory(new SystemProxyFactory); // the manager owns it
    else
        manager.setProxy(QNetworkProxy::NoProxy);

    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    if (!m_options.userAgent.isEmpty())
        request.setHeader(QNetworkRequest::UserAgentHeader, m_options.userAgent);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);

    std::unique_ptr<QNetworkReply> reply(manager.post(request, body));
    HttpResult result;
    QEventLoop loop;
    bool timedOut = false;
    bool capped = false;

    // The body is taken as it arrives and the download stops at the limit, so a peer sending
    // without end neither fills memory nor holds the call past the limit.
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, [&] {
        if (capped)
            return;
        result.body += reply->read(std::max<qsizetype>(0, maxReplyBytes - result.body.size()));
        if (result.body.size() >= maxReplyBytes) {
            capped = true;
            loop.quit();
        }
    });
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    timer.start(m_options.timeout);
    if (!reply->isFinished())
        loop.exec();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!capped && !timedOut)
        result.body += reply->read(std::max<qsizetype>(0, maxReplyBytes - result.body.size()));
    // An answer counts once its status line arrived and the transfer ended or reached the
    // limit; a time-out or a dropped connection in the middle of the body does not.
    // HTTP error statuses come as errors from 201 up; below that the transport failed.
    const bool complete =
        capped || (reply->isFinished() && !timedOut &&
                   (reply->error() == QNetworkReply::NoError ||
                    reply->error() >= QNetworkReply::ContentAccessDenied));
    if (status.isValid() && complete) {
        result.answered = true;
        result.status = status.toInt();
    } else {
        result.body.clear();
        result.errorCode = timedOut ? int(QNetworkReply::TimeoutError) : int(reply->error());
        result.errorText = timedOut ? QStringLiteral("no answer within the time-out")
                                    : reply->errorString();
    }
    if (!reply->isFinished())
        reply->abort();
    return result;
}

} // namespace vexa::platform
