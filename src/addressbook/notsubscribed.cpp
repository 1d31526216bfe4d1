/*
 * Walks the numbers in order and trims each. It keeps those whose contact has SMS subscription
 * off, paired with the contact's name, or with the number when the name lookup fails or is empty.
 */
#include "notsubscribed.h"

#include "baseaddrbkmanager.h"

namespace vexa::addressbook {

std::vector<NotSubscribedNumber> NotSubscribed(CBaseAddrBkManager &book, const QStringList &numbers)
{
    std::vector<NotSubscribedNumber> left;
    for (const QString &given : numbers) {
        const QString number = given.trimmed();
        long userID = 0;
        // A repeated number is listed once for each time it occurs.
        if (!book.FindUserIDByMobile(userID, number) || book.IsSMSSubscribed(userID))
            continue;
        QString name;
        left.push_back(
            {number, book.GetNameByUserID(userID, name) && !name.isEmpty() ? name : number});
    }
    return left;
}

} // namespace vexa::addressbook
