/*
 * Builds the list of mobile numbers a set of recipients reaches, in a fixed order and without
 * duplicates. The three-argument overload does the ordering and the removal of duplicates, taking
 * its group and contact lookups as callbacks. The one-argument overload only wraps the address
 * book's group and user lookups as those callbacks.
 */
#include "recipientnumbers.h"

#include "addressbook/baseaddrbkmanager.h"
#include "core/resourcehandler.h"

QStringList RecipientJobNumbers(const std::vector<CRecipient> &recipients,
                                const std::function<std::vector<QString>(long)> &groupMobiles,
                                const std::function<QString(long)> &contactMobile)
{
    QStringList numbers;
    // Worked order for [contact A, contact B, group G (x, y), contact C]: A goes in at 0, then B
    // at 0 gives [B, A]. G then gives [B, A, x, y] and moves insertAt to 4, so C gives [B, A, x,
    // y, C].
    qsizetype insertAt = 0;
    for (const CRecipient &recipient : recipients) {
        if (recipient.RecipientType == CRecipient::Group) {
            for (const QString &mobile : groupMobiles(recipient.RecipientID)) {
                if (!mobile.isEmpty())
                    numbers << mobile;
            }
            insertAt = numbers.size();
        } else if (recipient.RecipientType == CRecipient::Contact) {
            const QString mobile = contactMobile(recipient.RecipientID);
            if (!mobile.isEmpty())
                numbers.insert(insertAt, mobile);
        }
    }
    // A linear contains per number makes this quadratic in the count, and the first occurrence
    // keeps its place.
    QStringList unique;
    for (const QString &number : numbers) {
        if (!unique.contains(number, Qt::CaseInsensitive))
            unique << number;
    }
    return unique;
}

QStringList RecipientJobNumbers(const std::vector<CRecipient> &recipients)
{
    CBaseAddrBkManager *book = CResourceHandler::GetInstance()->GetAddressBookManager();
    if (!book)
        return {};
    return RecipientJobNumbers(
        recipients,
        [book](long grpID) {
            std::vector<QString> mobiles;
            book->GetGroupMobiles(grpID, mobiles);
            return mobiles;
        },
        [book](long userID) {
            QString mobile;
            return book->GetMobileByUserID(userID, mobile) ? mobile : QString();
        });
}
