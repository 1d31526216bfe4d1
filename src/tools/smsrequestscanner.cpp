#include "smsrequestscanner.h"

#include "core/configmanager.h"
#include "core/resourcehandler.h"
#include "eim/eimanager.h"
#include "eim/gatewaycontacts.h"
#include "eim/interfaceroute.h"
#include "platform/clock.h"
#include "platform/httpclient.h"

#include <QUrl>
#include <QUrlQuery>

namespace {

const QString Section = QStringLiteral("RemoteSMSRequest");

void Log(const QString &text)
{
    CResourceHandler::GetInstance()->Log(CDebugTool::Note, text);
}

} // namespace

CSMSRequestScanner::CSMSRequestScanner(std::chrono::milliseconds timeout,
                                       QList<QSslCertificate> extraCaCertificates)
    : m_timeout(timeout), m_extraCaCertificates(std::move(extraCaCertificates))
{
}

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
    if (m_serviceURL.isEmpty() || !CResourceHandler::GetInstance()->IsEIManagerStarted())
        return;
    if (m_waiting.empty() && !Fetch())
        return;
    SubmitWaiting();
}

bool CSMSRequestScanner::Fetch()
{
    QUrl url(m_serviceURL, QUrl::StrictMode);
    QUrlQuery query(url);
    query.addQueryItem(QStringLiteral("key"), m_key);
    url.setQuery(query);
    if (!url.isValid() || !vexa::platform::HttpClient::IsHttpScheme(url.scheme())
        || url.host().isEmpty()) {
        Log(QStringLiteral("Scan SMS Request Error: Not connected."));
        return false;
    }

    vexa::platform::HttpClient::Options options{QString(), m_timeout, true};
    options.extraCaCertificates = m_extraCaCertificates;
    const vexa::platform::HttpClient client(options);
    const vexa::platform::HttpResult reply
        = client.Post(url, "application/x-www-form-urlencoded", QByteArray(), MaxReplyBytes);
    if (!reply.answered) {
        // The error's text names the address, and with it the key: the code only.
        Log(QStringLiteral("Error scanning SMS request. Error Code: %1").arg(reply.errorCode));
        return false;
    }
    if (reply.status < 200 || reply.status > 299) {
        Log(QStringLiteral("Error in sending request"));
        return false;
    }
    const QString text = DecodeSMSRequestReply(reply.body);
    if (text.isEmpty())
        return false;
    const std::vector<SMSRequest> requests = ParseSMSRequests(text);
    Log(QStringLiteral("Result: %1 requests").arg(requests.size()));
    m_waiting.insert(m_waiting.end(), requests.begin(), requests.end());
    return !m_waiting.empty();
}

void CSMSRequestScanner::SubmitWaiting()
{
    CResourceHandler *handler = CResourceHandler::GetInstance();
    JOB_HEADER header;
    header.InterfaceName = RouteInterfaceName(handler->GetMode(), NormalTextViaModem);
    header.SubmitTime = vexa::platform::Clock::Now();
    header.JobType = SMSJobType;
    header.IgnoreDNC = 0; // the interfaces check the do-not-call list again as they send
    header.Origin = RemoteRequestOrigin;
    SMS_JOB body;
    body.DCS = NormalTextViaModem;
    body.Priority = HighPriority;
    CResourceHandlerGatewayContacts contacts;
    QStringList taken;
    for (qsizetype n = 0; n < MaxRequestsPerPass && !m_waiting.empty(); ++n) {
        const SMSRequest request = std::move(m_waiting.front());
        m_waiting.pop_front();
        if (!IsSMSRequestNumber(request.number)) {
            // Cut: the "number" may be any text the service sent.
            Log(QStringLiteral("SMS request to %1 refused: not a phone number")
                    .arg(request.number.left(24)));
            continue;
        }
        taken << request.number;
        long userID = 0;
        if (contacts.FindUserIDByMobile(userID, request.number)
            && !contacts.IsSMSSubscribed(userID)) {
            Log(QStringLiteral("SMS request to %1 not sent: on the do-not-call list")
                    .arg(request.number));
            continue;
        }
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
    Log(QStringLiteral("SMS requests taken: %1 (%2)").arg(taken.size()).arg(taken.join(", ")));
    if (!m_waiting.empty())
        Log(QStringLiteral("%1 SMS requests wait for the next pass").arg(m_waiting.size()));
}
