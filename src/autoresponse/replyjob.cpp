#include "replyjob.h"

#include "addressbook/baseaddrbkmanager.h"
#include "core/resourcehandler.h"
#include "eim/eimanager.h"
#include "eim/interfaceroute.h"
#include "platform/clock.h"

namespace {

thread_local RefusedReplies *t_innermostRefused = nullptr;

// The header every auto-response job carries: route by message type, submitted now, the
// ignore-subscription flag of the auto-response engine.
JOB_HEADER AutoResponseHeader(int jobType, int msgType, const QString &senderID)
{
    CResourceHandler *handler = CResourceHandler::GetInstance();
    JOB_HEADER header;
    header.InterfaceName = RouteInterfaceName(handler->GetMode(), msgType);
    header.SubmitTime = vexa::platform::Clock::Now();
    header.JobType = jobType;
    header.IgnoreDNC = handler->GetIgnoreDNCARS();
    header.Origin = AutoResponseOrigin;
    header.SenderID = senderID;
    return header;
}

// Hands the job over once the external interface manager has started; what names the job in
// the log line when it has not.
int Submit(const JOB_HEADER &header, const JOB_BODY &body, const QString &what)
{
    CResourceHandler *handler = CResourceHandler::GetInstance();
    CEIManager *manager = handler->GetEIManager();
    if (!manager || !manager->IsStarted()) {
        handler->Log(CDebugTool::Attention,
                     QStringLiteral("%1 not sent: the external interface manager has not started")
                         .arg(what));
        RefusedReplies::Record({header, body, what}, false);
        return CEIManager::NotStarted;
    }
    const int code = manager->SubmitJob(header, body);
    // Refused as this program may not send now: a job kept to go once it may counts as taken.
    if (code == CEIManager::NotStarted && RefusedReplies::Record({header, body, what}, true))
        return 0;
    return code;
}

} // namespace

RefusedReplies::RefusedReplies() : m_outer(t_innermostRefused)
{
    t_innermostRefused = this;
}

RefusedReplies::~RefusedReplies()
{
    t_innermostRefused = m_outer;
}

bool RefusedReplies::Record(const ReplyJob &job, bool mayNotSend)
{
    return t_innermostRefused && t_innermostRefused->Take(job, mayNotSend);
}

int SubmitReplyJob(const QString &number, const QString &message, int msgType,
                   const QString &senderID)
{
    if (!CBaseAddrBkManager::IsPhoneNumber(number)) {
        CResourceHandler::GetInstance()->Log(
            CDebugTool::Note,
            QStringLiteral("Reply to \"%1\" not sent: not a phone number").arg(number));
        return CExtInterface::JobRefused;
    }
    SMS_JOB body;
    body.Message = message;
    body.DCS = static_cast<quint8>(msgType);
    body.Priority = HighPriority;
    body.Numbers = QStringList{number};
    return Submit(AutoResponseHeader(SMSJobType, msgType, senderID), body,
                  QStringLiteral("Reply to %1").arg(number));
}

int SubmitRecipientJob(const QString &message, int msgType, const QString &senderID,
                       const std::vector<CRecipient> &recipients)
{
    RECIPIENT_JOB body;
    body.Message = message;
    body.DCS = static_cast<quint8>(msgType);
    body.Priority = HighPriority;
    body.Recipients = recipients;
    return Submit(AutoResponseHeader(RecipientJobType, msgType, senderID), body,
                  QStringLiteral("Forward to %1 recipients").arg(recipients.size()));
}
