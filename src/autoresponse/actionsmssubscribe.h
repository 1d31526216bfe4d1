#pragma once

#include "actionitem.h"

// "SMS Subscription": subscribes (value 1 reads 0) or unsubscribes every contact holding the
// sender's number. Nothing is replied.
class CActionSMSSubscribe : public CActionItem
{
public:
    void Execute(const CAction &entry, SMS_RCV_ITEM &item, const QString &senderNumber) override;
};
