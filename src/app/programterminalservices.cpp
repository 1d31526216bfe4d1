#include "programterminalservices.h"

#include "autoresponse/autoresponsemanager.h"
#include "core/resourcehandler.h"

namespace {

CAutoResponseManager *RunningResponder()
{
    CAutoResponseManager *responder = CResourceHandler::GetInstance()->GetAutoResponseManager();
    return responder && responder->IsRunning() ? responder : nullptr;
}

} // namespace

GSMTerminalServices ProgramTerminalServices()
{
    GSMTerminalServices s = GSMTerminalServices::Standard();
    s.postReceived = [](const SMS_RCV_ITEM &item) {
        if (CAutoResponseManager *responder
            = CResourceHandler::GetInstance()->GetAutoResponseManager())
            responder->PostReceivedSms(item);
    };
    s.replyToCaller = [](const QString &callerNumber) {
        const CAutoResponseManager *responder = RunningResponder();
        if (responder && responder->GetReplyCallerActive())
            responder->SendReply(callerNumber, responder->GetReplyCallerMessage(),
                                 responder->GetReplyCallerMsgType());
    };
    return s;
}
