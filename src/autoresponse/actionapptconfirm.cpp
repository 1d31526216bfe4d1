/*
 * Turns an SMS into a reply to appointments. It builds one response record from the sender and the
 * rule's value 1. It then collects the IDs of every appointment whose lowercased name occurs in
 * the lowercased message, and stores the response against all of them in one call.
 */
#include "actionapptconfirm.h"

#include "addressbook/baseaddrbkmanager.h"
#include "core/resourcehandler.h"
#include "platform/clock.h"
#include "platform/inifile.h"
#include "scheduling/apptbkmanager.h"

void CActionApptConfirm::Execute(const CAction &entry, SMS_RCV_ITEM &item,
                                 const QString &senderNumber)
{
    CResourceHandler *handler = CResourceHandler::GetInstance();
    const QString text = item.Message.toLower();
    CApptResponseItem response;
    // The lookup's result is not checked, so a sender missing from the address book still gets a
    // response recorded under their number.
    if (CBaseAddrBkManager *addressBook = handler->GetAddressBookManager())
        addressBook->FindUserIDByMobile(response.SenderID, senderNumber);
    response.SenderNumber = senderNumber;
    response.RcvDate = vexa::platform::Clock::Now();
    response.Response = vexa::platform::IniFile::ParseInt(entry.Param(0)) == 0
                            ? CApptResponseItem::Confirm
                            : CApptResponseItem::Cancel;

    CApptBkManager *appts = handler->GetApptBkManager();
    if (!appts)
        return;
    std::vector<CApptItem> all;
    appts->GetAllAppointments(all);
    std::vector<int> named;
    // An empty name stands in every text: it would answer every appointment without a name.
    for (const CApptItem &appt : all)
        if (!appt.ApptName.isEmpty() && text.contains(appt.ApptName.toLower()))
            named.push_back(appt.ApptID);
    // When no name matches, StoreResponses is not called at all.
    if (!named.empty())
        appts->StoreResponses(response, named);
}
