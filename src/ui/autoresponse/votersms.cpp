/*
 * Submits one SMS job of a message to a list of numbers as a user job. A failed send is reported
 * with the name of the interface that the message type routes to in the current operating mode.
 */
#include "votersms.h"

#include "core/resourcehandler.h"
#include "eim/interfaceroute.h"
#include "eim/jobs.h"

namespace vexa::ui::votes {

int SubmitSms(const QString &message, int messageType, int priority, int ignoreSubscription,
              const QStringList &numbers)
{
    SMS_JOB body;
    // A new job carries ID 0. The message type fills both the job's DCS byte and the header.
    body.JobID = 0;
    body.Message = message;
    body.DCS = quint8(messageType);
    body.Priority = priority;
    body.Numbers = numbers;
    return SubmitUserJob(UserJobHeader(SMSJobType, messageType, ignoreSubscription, QString()),
                         body);
}

void ShowSendFailure(QWidget *parent, int code, int messageType)
{
    vexa::ui::ShowSendFailure(
        parent, code, RouteInterfaceName(CResourceHandler::GetInstance()->GetMode(), messageType));
}

} // namespace vexa::ui::votes
