/*
 * Hands the claim to the voucher manager with the campaign ID and sender ID from the rule; without
 * a tools manager the SMS is ignored.
 */
#include "actionclaimvoucher.h"

#include "core/resourcehandler.h"
#include "platform/inifile.h"
#include "tools/toolsmanager.h"

void CActionClaimVoucher::Execute(const CAction &entry, SMS_RCV_ITEM &, const QString &senderNumber)
{
    if (CToolsManager *tools = CResourceHandler::GetInstance()->GetToolsManager())
        tools->GetVoucherManager().ClaimVoucher(vexa::platform::IniFile::ParseInt(entry.Param(0)),
                                                senderNumber, entry.Param(1));
}
