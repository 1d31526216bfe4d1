#pragma once

#include "action.h"
#include "addressbook/recipient.h"
#include "msgpattern.h"

#include <QString>
#include <vector>

// One auto-response rule: who may trigger it, the texts that trigger it (alternatives; none means
// every text) and the actions it runs, in order.
class CRule
{
public:
    enum SenderTypes : quint8
    {
        AnySender = 0,
        AddressBookSender = 1,
        ListedSender = 2
    };
    enum StatusValues : quint8
    {
        Active = 0,
        Suspend = 1
    };

    void Clear() { *this = CRule(); }

    long AutoResponseID = 0;
    QString AutoResponseName;
    quint8 SenderType = AnySender;
    quint8 Status = Active;
    std::vector<CRecipient> Senders; // used only when SenderType is ListedSender
    std::vector<CMsgPattern> MsgPatterns;
    std::vector<CAction> Actions;
};
