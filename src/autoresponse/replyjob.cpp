#include "replyjob.h"

#include "addressbook/baseaddrbkmanager.h"
#include "core/resourcehandler.h"
#include "eim/eimanager.h"
#include "eim/interfaceroute.h"
#include "platform/clock.h"

namespace {

thread_local HeldReplies *t_innermostHeld = nullptr;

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
        HeldReplies::Record();
        return CEIManager::NotStarted;
    }
    const int code = manager->SubmitJob(header, body);
    if (code == CEIManager::NotStarted)
        HeldReplies::Record();
    return code;
}

} // namespace

HeldReplies::HeldReplies() : m_outer(t_innermostHeld)
{
    t_innermostHeld = this;
}

HeldReplies::~HeldReplies()
{
    t_innermostHeld = m_outer;
}

void HeldReplies::Record()
{
    if (t_innermostHeld)
        ++t_innermostHeld->m_count;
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
