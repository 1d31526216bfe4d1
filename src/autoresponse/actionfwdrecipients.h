#pragma once

#include "actionitem.h"
#include "addressbook/recipient.h"

#include <vector>

// "Forward to selected Recipients": passes the SMS on to groups and contacts as one recipient
// job. The text is the header (value 1), a line break when there is one, and the SMS; message tag
// 3 takes the sender contact's name and tag 4 the sender's number. Value 2 is the sender ID,
// values 3 and 4 the group and contact IDs ("%ld;" lists), value 5 the message type.
class CActionFwdRecipients : public CActionItem
{
public:
    static constexpr int SenderNameLimit = 50;

    void Execute(const CAction &entry, SMS_RCV_ITEM &item, const QString &senderNumber) override;

    // The groups, then the contacts, each in the order written; an item not ended by ";" is left
    // out, as the rule store's sender lists read.
    static void BuildRecipients(const QString &groupIDs, const QString &contactIDs,
                                std::vector<CRecipient> &recipients);

private:
    const QString m_lineBreak = QStringLiteral("\r\n");
};
