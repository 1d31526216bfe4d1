#pragma once

#include "actionitem.h"

// "Confirm/Cancel Appointment": records the SMS as a reply (value 1: 0 confirms, anything else
// cancels) to every appointment whose name stands in it, case ignored. An appointment without a
// name is never taken as named. Nothing is replied.
class CActionApptConfirm : public CActionItem
{
public:
    void Execute(const CAction &entry, SMS_RCV_ITEM &item, const QString &senderNumber) override;
};
