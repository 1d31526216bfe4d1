/*
 * Sends the rule's stored text straight back to the sender as one reply job; the received message
 * itself plays no part in it.
 */
#include "actionautoreply.h"

#include "core/resourcehandler.h"
#include "platform/inifile.h"
#include "replyjob.h"

void CActionAutoReply::Execute(const CAction &entry, SMS_RCV_ITEM &, const QString &senderNumber)
{
    CResourceHandler::GetInstance()->Log(CDebugTool::Note,
                                         QStringLiteral("Triggering Auto reply action!"));
    SubmitReplyJob(senderNumber, entry.Param(0), vexa::platform::IniFile::ParseInt(entry.Param(1)),
                   entry.Param(2));
}
