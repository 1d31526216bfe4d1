/*
 * Checks that a job's body holds the variant alternative its job type takes.
 */
#include "jobs.h"

bool BodyFitsJobType(int jobType, const JOB_BODY &body)
{
    switch (jobType) {
    case RecipientJobType:
    case PersonalisedJobType:
        return std::holds_alternative<RECIPIENT_JOB>(body);
    case DeleteSIMJobType:
    case SignalJobType:
        return std::holds_alternative<TERMINAL_JOB>(body);
    case SMSJobType:
        return std::holds_alternative<SMS_JOB>(body);
    case AgentRouteJobType:
        return std::holds_alternative<AGENT_ROUTE_JOB>(body);
    case SendReportJobType:
        return std::holds_alternative<SEND_REPORT_JOB>(body);
    // Any other type, 4 among them, accepts any body, including std::monostate.
    default:
        return true;
    }
}
