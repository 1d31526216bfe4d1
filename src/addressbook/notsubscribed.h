#pragma once

#include <QString>
#include <QStringList>
#include <vector>

class CBaseAddrBkManager;

namespace vexa::addressbook {

// A number the send paths leave out because its contact does not want SMS, with the contact's
// name (the number itself when the contact has none).
struct NotSubscribedNumber
{
    QString number;
    QString name;
};

// Of the numbers, those of contacts whose SMS subscription is off, in order: what the modems,
// the gateway and the agent side skip unless a job ignores subscriptions. A number no contact
// holds is never left out.
std::vector<NotSubscribedNumber> NotSubscribed(CBaseAddrBkManager &book,
                                               const QStringList &numbers);

} // namespace vexa::addressbook
