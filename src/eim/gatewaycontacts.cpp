/*
 * Forwards every contact query to the address book manager the resource handler holds at that
 * moment, fetching it anew for each call. When there is none, each query falls back to an empty
 * answer: lookups return false, group lists are left as passed in, the area code is empty and the
 * remarks are cleared. IsSMSSubscribed is the one exception, answering true, so no one is treated
 * as unsubscribed.
 */
#include "gatewaycontacts.h"

#include "addressbook/baseaddrbkmanager.h"
#include "core/resourcehandler.h"

namespace {

// Not cached: the pointer may be null and may differ from one call to the next.
CBaseAddrBkManager *AddressBook()
{
    return CResourceHandler::GetInstance()->GetAddressBookManager();
}

} // namespace

bool CResourceHandlerGatewayContacts::FindUserIDByMobile(long &userID, const QString &mobile)
{
    CBaseAddrBkManager *book = AddressBook();
    return book && book->FindUserIDByMobile(userID, mobile);
}

bool CResourceHandlerGatewayContacts::IsSMSSubscribed(long userID)
{
    CBaseAddrBkManager *book = AddressBook();
    // Without an address book every user counts as subscribed, so a send goes ahead rather than
    // being left out.
    return !book || book->IsSMSSubscribed(userID);
}

bool CResourceHandlerGatewayContacts::GetUseFirstName()
{
    CBaseAddrBkManager *book = AddressBook();
    // Without a book first names are not used.
    return book && book->GetUseFirstName();
}

bool CResourceHandlerGatewayContacts::GetFirstNameByUserID(long userID, QString &firstName)
{
    CBaseAddrBkManager *book = AddressBook();
    return book && book->GetFirstNameByUserID(userID, firstName);
}

bool CResourceHandlerGatewayContacts::GetNameByUserID(long userID, QString &name)
{
    CBaseAddrBkManager *book = AddressBook();
    return book && book->GetNameByUserID(userID, name);
}

void CResourceHandlerGatewayContacts::ReplaceContactTags(QString &message, long userID)
{
    if (CBaseAddrBkManager *book = AddressBook())
        book->ReplaceContactTags(message, userID);
}

QString CResourceHandlerGatewayContacts::GetDefaultAreaCode()
{
    CBaseAddrBkManager *book = AddressBook();
    return book ? book->GetDefaultAreaCode() : QString();
}

void CResourceHandlerGatewayContacts::GetGroupMobiles(long grpID, std::vector<QString> &mobiles)
{
    // Without a book the vector is left exactly as the caller passed it; nothing clears it here.
    if (CBaseAddrBkManager *book = AddressBook())
        book->GetGroupMobiles(grpID, mobiles);
}

void CResourceHandlerGatewayContacts::GetGroupMemberIDs(long grpID, std::vector<long> &userIDs)
{
    if (CBaseAddrBkManager *book = AddressBook())
        book->GetGroupMemberIDs(grpID, userIDs);
}

bool CResourceHandlerGatewayContacts::GetMobileByUserID(long userID, QString &mobile)
{
    CBaseAddrBkManager *book = AddressBook();
    return book && book->GetMobileByUserID(userID, mobile);
}

void CResourceHandlerGatewayContacts::GetContactRemarks(long userID, QString (&remarks)[5])
{
    // Cleared first, so that without a book the caller gets five empty strings rather than
    // whatever the array held.
    for (QString &remark : remarks)
        remark.clear();
    if (CBaseAddrBkManager *book = AddressBook())
        book->GetContactRemarks(userID, remarks[0], remarks[1], remarks[2], remarks[3], remarks[4]);
}
