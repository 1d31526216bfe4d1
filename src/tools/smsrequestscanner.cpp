/*
 * Polls the remote request service on a worker thread and hands the SMS it asks for to the
 * external interface manager. Start loads the address and key before the thread runs Scan every
 * Period. Each pass makes sure the queue table exists and counts the waiting rows. It fetches new
 * requests only when none wait, then SubmitWaiting takes up to MaxRequestsPerPass of the oldest
 * rows. Each row is deleted in the same serialised write that submits its job, so a failure leaves
 * it, and the ones after it, for a later pass.
 */
#include "smsrequestscanner.h"

#include "core/configmanager.h"
#include "core/resourcehandler.h"
#include "eim/eimanager.h"
#include "eim/gatewaycontacts.h"
#include "eim/interfaceroute.h"
#include "platform/clock.h"
#include "platform/httpclient.h"
#include "platform/serialisedwrite.h"
#include "smsrequestqueue.h"

#include <QUrl>
#include <QUrlQuery>

using vexa::platform::SerialisedWrite;
using vexa::platform::SqlResult;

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
    // The built-in key is used whenever General.ini gives none.
    m_key = general.String(Section, QStringLiteral("Key"), QString::fromLatin1(DefaultKey));
}

void CSMSRequestScanner::Start()
{
    LoadSettings();
    // The second callback only logs when the thread exits.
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
    // An empty ServiceURL makes every pass return here, so no request is ever sent.
    if (m_serviceURL.isEmpty() || !CResourceHandler::GetInstance()->IsEIManagerStarted())
        return;
    // m_tableReady is set only after success, so a failed EnsureTable is retried on the next pass.
    if (!m_tableReady) {
        const SqlResult made = CSMSRequestQueue::EnsureTable();
        if (!made) {
            Log(QStringLiteral("Scan SMS Request Error: the requests cannot be stored: %1")
                    .arg(made.error));
            return;
        }
        m_tableReady = true;
    }
    int waiting = 0;
    // If the waiting rows cannot be counted, neither fetching nor submitting is tried this pass.
    if (const SqlResult counted = CSMSRequestQueue::Count(waiting); !counted) {
        Log(QStringLiteral("Scan SMS Request Error: the stored requests cannot be read: %1")
                .arg(counted.error));
        return;
    }
    // Fetching happens only when the table is empty. Rows already waiting go straight to
    // submission, and a fetch that stored nothing ends the pass.
    if (waiting == 0 && !Fetch())
        return;
    SubmitWaiting();
}

bool CSMSRequestScanner::Fetch()
{
    // The key is added to the query before validation, so the checks below apply to the URL that
    // is actually posted.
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
    std::vector<SMSRequest> valid;
    for (const SMSRequest &request : requests) {
        if (IsSMSRequestNumber(request.number)) {
            valid.push_back(request);
            continue;
        }
        // Cut: the "number" may be any text the service sent.
        Log(QStringLiteral("SMS request to %1 refused: not a phone number")
                .arg(request.number.left(24)));
    }
    // When no number is valid, nothing is stored, and the pass ends without submitting.
    if (valid.empty())
        return false;
    // The service has forgotten these: from here only the table holds them.
    const SqlResult stored = CSMSRequestQueue::Add(valid, vexa::platform::Clock::Now());
    // The service has already forgotten these requests, so the numbers are logged at Critical as
    // the only remaining record of them.
    if (!stored) {
        QStringList numbers;
        for (const SMSRequest &request : valid)
            numbers << request.number;
        CResourceHandler::GetInstance()->Log(
            CDebugTool::Critical,
            QStringLiteral("%1 SMS requests could not be stored and are not sent (%2): %3")
                .arg(valid.size())
                .arg(numbers.join(QStringLiteral(", ")), stored.error));
        return false;
    }
    return true;
}

void CSMSRequestScanner::SubmitWaiting()
{
    std::vector<CSMSRequestQueue::Entry> entries;
    if (const SqlResult read = CSMSRequestQueue::Oldest(MaxRequestsPerPass, entries); !read) {
        Log(QStringLiteral("Scan SMS Request Error: the stored requests cannot be read: %1")
                .arg(read.error));
        return;
    }
    CResourceHandler *handler = CResourceHandler::GetInstance();
    // One header is filled once and reused for every entry, so all jobs in a pass share the same
    // SubmitTime.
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
    for (const CSMSRequestQueue::Entry &entry : entries) {
        const SMSRequest &request = entry.request;
        long userID = 0;
        // A number that matches no contact is not treated as do-not-call and is sent.
        const bool doNotCall = contacts.FindUserIDByMobile(userID, request.number)
                               && !contacts.IsSMSSubscribed(userID);
        body.Numbers = QStringList{request.number};
        body.Message = request.message;
        int code = 0;
        bool mine = false;
        // Every writer takes the database lock before its transaction (the send queue's and
        // the failed row's writes join this one).
        auto databaseLock = handler->LockDatabase();
        const SqlResult done = SerialisedWrite::Run(
            QString::fromLatin1(vexa::platform::Database::MainSource),
            CSMSRequestQueue::LockName(), [&]() -> SqlResult {
                // code is reset inside the lambda, so the value logged afterwards comes from this
                // run only.
                code = 0;
                const SqlResult take = CSMSRequestQueue::Take(entry.requestID, mine);
                // For a do-not-call request the successful delete is returned without a submit, so
                // the row leaves the table unsent.
                if (!take || !mine || doNotCall)
                    return take;
                CEIManager *manager = handler->GetEIManager();
                code = manager && manager->IsStarted() ? manager->SubmitJob(header, body)
                                                       : int(CEIManager::NotStarted);
                // These say nothing about the job itself: it stays for the next pass.
                if (code == CEIManager::NotStarted || code == CExtInterface::QueueNotWritten)
                    return SqlResult{false, QStringLiteral("code %1").arg(code), 0, false};
                return take;
            });
        // The database lock is released before logging and before moving to the next entry.
        databaseLock.unlock();
        if (!done) {
            Log(QStringLiteral("SMS request to %1 waits for the next pass (%2)")
                    .arg(request.number, done.error));
            break; // the ones after it keep their order
        }
        if (!mine)
            continue; // another program sharing the database sent it
        taken << request.number;
        if (doNotCall)
            Log(QStringLiteral("SMS request to %1 not sent: on the do-not-call list")
                    .arg(request.number));
        else if (code != 0)
            Log(QStringLiteral("SMS request to %1 not sent (code %2)")
                    .arg(request.number)
                    .arg(code));
    }
    // This line is logged on every pass, even when nothing was taken.
    Log(QStringLiteral("SMS requests taken: %1 (%2)").arg(taken.size()).arg(taken.join(", ")));
    int waiting = 0;
    // A failed count is silently skipped, since this line only reports.
    if (CSMSRequestQueue::Count(waiting) && waiting > 0)
        Log(QStringLiteral("%1 SMS requests wait for the next pass").arg(waiting));
}
