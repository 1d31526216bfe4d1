#include "replyjob.h"

#include "addressbook/baseaddrbkmanager.h"
#include "core/resourcehandler.h"
#include "eim/eimanager.h"
#include "eim/interfaceroute.h"
#include "platform/clock.h"

int SubmitReplyJob(const QString &number, const QString &message, int msgType,
                   const QString &senderID)
{
    CResourceHandler *handler = CResourceHandler::GetInstance();
    if (!CBaseAddrBkManager::IsPhoneNumber(number)) {
        handler->Log(CDebugTool::Note,
                     QStringLiteral("Reply to \"%1\" not sent: not a phone number").arg(number));
        return CExtInterface::JobRefused;
    }
    JOB_HEADER header;
    header.InterfaceName = RouteInterfaceName(handler->GetMode(), msgType);
    header.SubmitTime = vexa::platform::Clock::Now();
    header.JobType = SMSJobType;
    header.IgnoreDNC = handler->GetIgnoreDNCARS();
    header.Origin = AutoResponseOrigin;
    header.SenderID = senderID;

    SMS_JOB body;
    body.Message = message;
    body.DCS = static_cast<quint8>(msgType);
    body.Priority = HighPriority;
    body.Numbers = QStringList{number};

    CEIManager *manager = handler->GetEIManager();
    if (!manager || !manager->IsStarted()) {
        handler->Log(CDebugTool::Attention,
                     QStringLiteral("Reply to %1 not sent: the external interface manager has not "
                                    "started")
                         .arg(number));
        return CEIManager::NotStarted;
    }
    return manager->SubmitJob(header, body);
}
