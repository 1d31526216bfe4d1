/*
 * Connects the host monitor to the external interface manager: each alert becomes an SMS job, and
 * the factory pairs the ICMP echo with that submitter.
 */
#include "hostmonitorlinks.h"

#include "eimanager.h"
#include "jobs.h"

#include "core/resourcehandler.h"

bool SubmitHostAlert(const HostAlert &alert)
{
    CResourceHandler *handler = CResourceHandler::GetInstance();
    CEIManager *manager = handler->GetEIManager();
    // A manager that exists but is not started gets no job either, and the caller sees false.
    if (!manager || !handler->IsEIManagerStarted())
        return false;
    JOB_HEADER header;
    header.InterfaceName = alert.InterfaceName;
    header.SubmitTime = alert.SubmitTime;
    header.JobType = alert.JobType;
    SMS_JOB body;
    body.Message = alert.Message;
    body.DCS = alert.Coding;
    // The job always carries exactly the alert's one recipient.
    body.Numbers = {alert.Recipient};
    // The manager's answer does not matter: an interface it lacks is its own to log.
    manager->SubmitJob(header, body);
    return true;
}

std::unique_ptr<CICMP> MakeHostMonitor()
{
    return std::make_unique<CICMP>(std::make_unique<CICMPEcho>(), SubmitHostAlert);
}
