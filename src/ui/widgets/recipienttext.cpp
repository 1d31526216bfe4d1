/*
 * Builds the read-only recipients text by asking the address book for each recipient's name. Both
 * public overloads hand their container to one template, so a vector and a list take the same
 * path. Groups and contacts are gathered into two separate strings that are joined only at the
 * end.
 */
#include "recipienttext.h"

#include "addressbook/baseaddrbkmanager.h"
#include "core/resourcehandler.h"

namespace vexa::ui {

namespace {

template <class Recipients> QString Compose(const Recipients &recipients)
{
    // With no address book manager, the result is empty for any input.
    CBaseAddrBkManager *addressBook = CResourceHandler::GetInstance()->GetAddressBookManager();
    if (!addressBook)
        return {};
    QString groups;
    QString contacts;
    for (const CRecipient &recipient : recipients) {
        QString name;
        if (recipient.RecipientType == CRecipient::Group) {
            QString description;
            if (addressBook->GetGroupInfo(recipient.RecipientID, name, description))
                groups += QLatin1Char('#') + name + QLatin1Char(';');
        } else if (recipient.RecipientType == CRecipient::Contact) {
            if (addressBook->GetNameByUserID(recipient.RecipientID, name))
                contacts += name + QLatin1Char(';');
        }
    }
    // The strings are joined only here, so groups lead whatever their order in the list.
    return groups + contacts;
}

} // namespace

QString RecipientText(const std::vector<CRecipient> &recipients)
{
    return Compose(recipients);
}

QString RecipientText(const std::list<CRecipient> &recipients)
{
    return Compose(recipients);
}

} // namespace vexa::ui
