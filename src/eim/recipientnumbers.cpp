#include "recipientnumbers.h"

QStringList RecipientNumbers(const std::vector<CRecipient> &recipients,
                             const std::function<std::vector<QString>(long)> &groupMobiles,
                             const std::function<QString(long)> &contactMobile)
{
    QStringList numbers;
    qsizetype insertAt = 0;
    for (const CRecipient &recipient : recipients) {
        if (recipient.RecipientType == CRecipient::Group) {
            for (const QString &mobile : groupMobiles(recipient.RecipientID))
                numbers << mobile;
            insertAt = numbers.size();
        } else if (recipient.RecipientType == CRecipient::Contact) {
            const QString mobile = contactMobile(recipient.RecipientID);
            if (!mobile.isEmpty())
                numbers.insert(insertAt, mobile);
        }
    }
    QStringList unique;
    for (const QString &number : numbers)
        if (!unique.contains(number, Qt::CaseInsensitive))
            unique << number;
    return unique;
}

QStringList RecipientNumbers(IGatewayContacts &contacts, const std::vector<CRecipient> &recipients)
{
    return RecipientNumbers(
        recipients,
        [&contacts](long grpID) {
            std::vector<QString> mobiles;
            contacts.GetGroupMobiles(grpID, mobiles);
            return mobiles;
        },
        [&contacts](long userID) {
            QString mobile;
            return contacts.GetMobileByUserID(userID, mobile) ? mobile : QString();
        });
}
