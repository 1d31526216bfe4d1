/*
 * Builds the modem services the program gives its drivers by starting from the standard set and
 * replacing three hooks, so that received SMS, recorded rows and hung-up voice calls reach the
 * auto-response manager. Each hook fetches that manager from the resource handler singleton when
 * it runs. The receive and record hooks only need the manager to exist, while the caller reply
 * also needs it running with its reply active. The record hook writes the rules' pending mark
 * together with the row and posts the SMS only after that write succeeds.
 */
#include "programterminalservices.h"

#include "autoresponse/autoresponsemanager.h"
#include "autoresponse/rulespending.h"
#include "core/resourcehandler.h"

namespace {

// Null unless the manager exists and runs; only the caller reply uses it.
CAutoResponseManager *RunningResponder()
{
    CAutoResponseManager *responder = CResourceHandler::GetInstance()->GetAutoResponseManager();
    return responder && responder->IsRunning() ? responder : nullptr;
}

} // namespace

GSMTerminalServices ProgramTerminalServices()
{
    GSMTerminalServices s = GSMTerminalServices::Standard();
    // With no manager the received item is simply not passed on.
    s.postReceived = [](const SMS_RCV_ITEM &item) {
        if (CAutoResponseManager *responder
            = CResourceHandler::GetInstance()->GetAutoResponseManager())
            responder->PostReceivedSms(item);
    };
    // The row, the ledger entry and the mark that the rules still have to run are one write, so a
    // kill between them neither loses the rules' run nor runs them twice.
    s.recordReceived = [](const GSM_TRANSACTION &row, const SMS_RCV_ITEM &item,
                          const std::function<vexa::platform::SqlResult()> &alongside) {
        CAutoResponseManager *responder
            = CResourceHandler::GetInstance()->GetAutoResponseManager();
        // Stays 0 unless RecordReceivedRow calls markForRules, which keeps the id it is given.
        long mark = 0;
        const auto markForRules = [&](long id) {
            mark = id;
            return CRulesPending::Add(id, item);
        };
        // Without a manager an empty function goes in, so no pending mark is written; a failed
        // write returns false before anything is posted.
        if (!GSMTerminalServices::RecordReceivedRow(
                row, alongside,
                responder ? std::function<vexa::platform::SqlResult(long)>(markForRules)
                          : std::function<vexa::platform::SqlResult(long)>()))
            return false;
        // Posted only after the write succeeded, with the id markForRules kept.
        if (responder)
            responder->PostRecordedSms(item, mark);
        return true;
    };
    s.replyToCaller = [](const QString &callerNumber) {
        const CAutoResponseManager *responder = RunningResponder();
        // Nothing is sent unless the engine runs and the reply is active.
        if (responder && responder->GetReplyCallerActive())
            responder->SendReply(callerNumber, responder->GetReplyCallerMessage(),
                                 responder->GetReplyCallerMsgType());
    };
    return s;
}
