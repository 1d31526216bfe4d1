/*
 * Sets the subscription of the contacts holding the sender's number; an SMS is ignored when there
 * is no address book manager.
 */
#include "actionsmssubscribe.h"

#include "addressbook/baseaddrbkmanager.h"
#include "core/resourcehandler.h"
#include "platform/inifile.h"

void CActionSMSSubscribe::Execute(const CAction &entry, SMS_RCV_ITEM &, const QString &senderNumber)
{
    if (CBaseAddrBkManager *addressBook = CResourceHandler::GetInstance()->GetAddressBookManager())
        addressBook->SetSubscriptionByMobile(
            senderNumber, vexa::platform::IniFile::ParseInt(entry.Param(0)) == 0);
}
