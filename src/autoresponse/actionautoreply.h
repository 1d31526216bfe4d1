#pragma once

#include "actionitem.h"

// "Auto Reply to Sender": answers the sender with the entry's text (value 1) as stored, in the
// entry's message type (value 2), under its sender ID (value 3).
class CActionAutoReply : public CActionItem
{
public:
    void Execute(const CAction &entry, SMS_RCV_ITEM &item, const QString &senderNumber) override;
};
