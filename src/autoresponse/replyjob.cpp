#include "replyjob.h"

#include "core/resourcehandler.h"
#include "eim/eimanager.h"
#include "eim/interfaceroute.h"
#include "platform/clock.h"

bool SubmitReplyJob(const QString &number, const QString &message, int msgType,
                    const QString &senderID)
{
    CResourceHandler *handler = CResourceHandler::GetInstance();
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

    if (!handler->IsEIManagerStarted())
        return false;
    CEIManager *eim = handler->GetEIManager();
    return eim && eim->SubmitJob(header, body) == 0;
}
