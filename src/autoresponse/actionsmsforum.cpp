/*
 * Passes each received SMS to a forum host through a queue kept in the database and a worker
 * thread. Execute reads the host from ARS.ini and builds the encoded GET address with RequestUrl.
 * It queues that address with CForumOutbox::Add and asks for the thread to be woken once the main
 * database write commits. The thread runs SendQueued, which takes queued requests one at a time
 * and sends them with m_client, and m_stop can cut a request short. Init creates the queue table
 * and a fresh m_stop before it starts the thread, while CleanUp, also run by the destructor,
 * cancels first and then stops the thread.
 */
#include "actionsmsforum.h"

#include "core/configmanager.h"
#include "core/resourcehandler.h"
#include "forumoutbox.h"
#include "platform/clock.h"
#include "platform/database.h"

#include <QCoreApplication>
#include <QUrl>

namespace {

// Passed to each Get as the most bytes read from an answer: 64 * 1024 = 65536.
constexpr qsizetype MaxAnswerBytes = 64 * 1024; // the answer is not used

// Every forum problem is logged at Attention level under one prefix, so they can be found together
// in the log.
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
    // StrictMode rejects a malformed base instead of correcting it; only an http base with a
    // non-empty host passes the next check, so an https base gives an empty result.
    const QUrl host(base.trimmed(), QUrl::StrictMode);
    if (!host.isValid() || host.scheme() != QLatin1String("http") || host.host().isEmpty())
        return QByteArray();
    return host.toEncoded(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery
                          | QUrl::RemoveFragment)
           + "/insertlivesmsforum.aspx?codenum=" + QUrl::toPercentEncoding(codeNum) + "&sender="
           + QUrl::toPercentEncoding(sender) + "&rcvtime=" + QUrl::toPercentEncoding(receiveTime)
           + "&message=" + QUrl::toPercentEncoding(message);
}

CActionSMSForum::~CActionSMSForum()
{
    CleanUp();
}

int CActionSMSForum::Init(const CActionDetail &detail)
{
    CActionItem::Init(detail);
    // A failed table creation is only logged: Init still returns 0 and starts the thread, and the
    // later Add or Take calls report their own errors.
    if (const auto created = CForumOutbox::EnsureTable(); !created)
        Attention(
            QStringLiteral("the queue of forum requests cannot be made: %1").arg(created.error));
    // Replaced before the thread starts, so a pass never sees the token that an earlier CleanUp
    // cancelled.
    m_stop = std::make_unique<vexa::platform::HttpCancel>();
    // The value SendQueued returns sets how long the thread waits before its next pass; the last
    // lambda runs when the thread exits.
    m_sender.Start(
        QStringLiteral("SMSForum"), [this] { return SendQueued(); },
        [] {
            CResourceHandler::GetInstance()->Log(CDebugTool::Note,
                                                 QStringLiteral("SMS Forum Thread exited"));
        });
    return 0;
}

void CActionSMSForum::CleanUp()
{
    // Cancelling before Stop ends a Get in progress and the loop in SendQueued, so the join does
    // not wait out a 15 s request.
    m_stop->Cancel();
    m_sender.Stop();
}

void CActionSMSForum::Execute(const CAction &entry, SMS_RCV_ITEM &item, const QString &senderNumber)
{
    CResourceHandler::GetInstance()->Log(CDebugTool::Note,
                                         QStringLiteral("Triggering Live SMS Forum action!"));
    // The host is looked up on each call rather than kept, and a blank one is refused before any
    // address is built.
    const QString base = CConfigManager(QStringLiteral("ARS.ini"))
                             .String(QStringLiteral("SMSForum"), QStringLiteral("Host"))
                             .trimmed();
    if (base.isEmpty()) {
        Attention(QStringLiteral("ARS.ini [SMSForum] Host is empty; the message is not passed on"));
        return;
    }
    // The time is when this action runs, as given by Clock::Now, not a time carried by the SMS.
    const QString receiveTime
        = vexa::platform::Clock::Now().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    const QByteArray url
        = RequestUrl(base, entry.Param(0), senderNumber, receiveTime, item.Message);
    if (url.isEmpty()) {
        Attention(QStringLiteral("ARS.ini [SMSForum] Host \"%1\" is not an http://host[:port] "
                                 "address; the message is not passed on")
                      .arg(base));
        return;
    }
    // The host is stored with the address only for the log messages of the sending thread. A
    // failed add is logged and the SMS is not passed on.
    if (const auto queued = CForumOutbox::Add({base, url}); !queued) {
        Attention(
            QStringLiteral("the message for %1 cannot be queued: %2").arg(base, queued.error));
        return;
    }
    // Sent only once the write that queued it holds: a rolled-back write sends nothing.
    vexa::platform::Transaction::AfterCommit(
        QString::fromLatin1(vexa::platform::Database::MainSource), [this] { m_sender.Wake(); });
}

std::chrono::milliseconds CActionSMSForum::SendQueued()
{
    while (!m_stop->IsCancelled()) {
        CForumOutbox::Request request;
        bool found = false;
        // A failed read returns QueueRetry (30 s), so the thread tries again later instead of
        // looping at once.
        if (const auto taken = CForumOutbox::Take(request, found); !taken) {
            Attention(
                QStringLiteral("the queued forum requests cannot be read: %1").arg(taken.error));
            return QueueRetry;
        }
        // An empty queue ends the pass; the thread then sleeps until Execute's Wake.
        if (!found)
            break;
        const vexa::platform::HttpResult answer
            = m_client.Get(request.url, MaxAnswerBytes, m_stop.get());
        // The request is already out of the queue, so a failure or an answer such as 302 or 500 is
        // only logged and never sent again.
        if (!answer.answered)
            Attention(
                QStringLiteral("the request to %1 failed: %2").arg(request.host, answer.errorText));
        else if (answer.status < 200 || answer.status > 299)
            Attention(
                QStringLiteral("%1 answered with status %2").arg(request.host).arg(answer.status));
    }
    // Also returned after a cancel, which leaves any remaining requests queued.
    return vexa::platform::WorkerThread::Forever;
}
