#include "smsrequestscanner.h"

#include "core/configmanager.h"
#include "core/resourcehandler.h"
#include "eim/eimanager.h"
#include "eim/interfaceroute.h"
#include "platform/clock.h"
#include "platform/httpclient.h"
#include "smsrequests.h"

#include <QUrl>
#include <QUrlQuery>

namespace {

const QString Section = QStringLiteral("RemoteSMSRequest");

void Log(const QString &text)
{
    CResourceHandler::GetInstance()->Log(CDebugTool::Note, text);
}

} // namespace

CSMSRequestScanner::CSMSRequestScanner(std::chrono::milliseconds timeout) : m_timeout(timeout) {}

CSMSRequestScanner::~CSMSRequestScanner()
{
    Stop();
}

void CSMSRequestScanner::LoadSettings()
{
    const CConfigManager::Snapshot general
        = CConfigManager(QStringLiteral("General.ini")).TakeSnapshot();
    m_serviceURL = general.String(Section, QStringLiteral("ServiceURL"));
    m_key = general.String(Section, QStringLiteral("Key"), QString::fromLatin1(DefaultKey));
}

void CSMSRequestScanner::Start()
{
    LoadSettings();
    m_thread.Start(
        QStringLiteral("ScanSMSRequest"), Period, [this] { Scan(); },
        [] { Log(QStringLiteral("ScanSMSRequest Thread exited")); });
}

void CSMSRequestScanner::Stop()
{
    m_thread.Stop();
}

void CSMSRequestScanner::Scan()
{
    CResourceHandler *handler = CResourceHandler::GetInstance();
    if (m_serviceURL.isEmpty() || !handler->IsEIManagerStarted())
        return;

    QUrl url(m_serviceURL, QUrl::StrictMode);
    QUrlQuery query(url);
    query.addQueryItem(QStringLiteral("key"), m_key);
    url.setQuery(query);
    if (!url.isValid() || url.scheme() != QLatin1String("http") || url.host().isEmpty()) {
        Log(QStringLiteral("Scan SMS Request Error: Not connected."));
        return;
    }

    const vexa::platform::HttpClient client({QString(), m_timeout, true});
    const vexa::platform::HttpResult reply
        = client.Post(url, "application/x-www-form-urlencoded", QByteArray(), MaxReplyBytes);
    if (!reply.answered) {
        // The error's text names the address, and with it the key: the code only.
        Log(QStringLiteral("Error scanning SMS request. Error Code: %1").arg(reply.errorCode));
        return;
    }
    if (reply.status < 200 || reply.status > 299) {
        Log(QStringLiteral("Error in sending request"));
        return;
    }
    const QString text = DecodeSMSRequestReply(reply.body);
    if (text.isEmpty())
        return;

    JOB_HEADER header;
    header.InterfaceName = RouteInterfaceName(handler->GetMode(), NormalTextViaModem);
    header.SubmitTime = vexa::platform::Clock::Now();
    header.JobType = SMSJobType;
    header.IgnoreDNC = 1;
    header.Origin = RemoteRequestOrigin;
    SMS_JOB body;
    body.DCS = NormalTextViaModem;
    body.Priority = HighPriority;
    for (const SMSRequest &request : ParseSMSRequests(text)) {
        body.Numbers = QStringList{request.number};
        body.Message = request.message;
        CEIManager *manager = handler->GetEIManager();
        const int code = manager && manager->IsStarted() ? manager->SubmitJob(header, body)
                                                         : int(CEIManager::NotStarted);
        if (code != 0)
            Log(QStringLiteral("SMS request to %1 not sent (code %2)")
                    .arg(request.number)
                    .arg(code));
    }
    Log(QStringLiteral("Result: %1").arg(text));
}
