#pragma once

#include "actionitem.h"

// "Claim eVoucher": claims a voucher of the campaign with the ID of value 1 for the sender; the
// voucher manager checks the claim and sends the voucher under the sender ID of value 2.
class CActionClaimVoucher : public CActionItem
{
public:
    void Execute(const CAction &entry, SMS_RCV_ITEM &item, const QString &senderNumber) override;
};
