#include "actionsmsforum.h"

#include "core/configmanager.h"
#include "core/resourcehandler.h"
#include "platform/clock.h"

#include <QCoreApplication>
#include <QUrl>

namespace {

constexpr qsizetype MaxAnswerBytes = 64 * 1024; // the answer is not used

void Attention(const QString &text)
{
    CResourceHandler::GetInstance()->Log(CDebugTool::Attention,
                                         QStringLiteral("Live SMS Forum: ") + text);
}

} // namespace

vexa::platform::HttpClient::Options CActionSMSForum::DefaultOptions()
{
    return {QCoreApplication::applicationName(), std::chrono::seconds(15), true};
}

CActionSMSForum::CActionSMSForum(vexa::platform::HttpClient::Options options)
    : m_client(std::move(options))
{
}

QByteArray CActionSMSForum::RequestUrl(const QString &base, const QString &codeNum,
                                       const QString &sender, const QString &receiveTime,
                                       const QString &message)
{
    const QUrl host(base.trimmed(), QUrl::StrictMode);
    if (!host.isValid() || host.scheme() != QLatin1String("http") || host.host().isEmpty())
        return QByteArray();
    return host.toEncoded(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery
                          | QUrl::RemoveFragment)
           + "/insertlivesmsforum.aspx?codenum=" + QUrl::toPercentEncoding(codeNum) + "&sender="
           + QUrl::toPercentEncoding(sender) + "&rcvtime=" + QUrl::toPercentEncoding(receiveTime)
           + "&message=" + QUrl::toPercentEncoding(message);
}

void CActionSMSForum::Execute(const CAction &entry, SMS_RCV_ITEM &item, const QString &senderNumber)
{
    const vexa::platform::HttpCancel never;
    Prepare(entry, item, senderNumber, never);
}

bool CActionSMSForum::WaitsOnPeer(const CAction &, const SMS_RCV_ITEM &, const QString &) const
{
    return true;
}

void CActionSMSForum::ExecutePrepared(const CAction &, SMS_RCV_ITEM &, const QString &,
                                      const Prepared &)
{
}

std::shared_ptr<const CActionItem::Prepared>
CActionSMSForum::Prepare(const CAction &entry, const SMS_RCV_ITEM &item,
                         const QString &senderNumber,
                         const vexa::platform::HttpCancel &cancel) const
{
    auto done = std::make_shared<const Prepared>();
    CResourceHandler::GetInstance()->Log(CDebugTool::Note,
                                         QStringLiteral("Triggering Live SMS Forum action!"));
    const QString base = CConfigManager(QStringLiteral("ARS.ini"))
                             .String(QStringLiteral("SMSForum"), QStringLiteral("Host"))
                             .trimmed();
    if (base.isEmpty()) {
        Attention(QStringLiteral("ARS.ini [SMSForum] Host is empty; the message is not passed on"));
        return done;
    }
    const QString receiveTime
        = vexa::platform::Clock::Now().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    const QByteArray url
        = RequestUrl(base, entry.Param(0), senderNumber, receiveTime, item.Message);
    if (url.isEmpty()) {
        Attention(QStringLiteral("ARS.ini [SMSForum] Host \"%1\" is not an http://host[:port] "
                                 "address; the message is not passed on")
                      .arg(base));
        return done;
    }
    const vexa::platform::HttpResult answer = m_client.Get(url, MaxAnswerBytes, &cancel);
    if (!answer.answered)
        Attention(QStringLiteral("the request to %1 failed: %2").arg(base, answer.errorText));
    else if (answer.status < 200 || answer.status > 299)
        Attention(QStringLiteral("%1 answered with status %2").arg(base).arg(answer.status));
    return done;
}
