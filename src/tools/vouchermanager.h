#pragma once

#include "voucher.h"

#include <vector>

// E-voucher campaigns claimed by SMS. Keeps nothing in memory: every operation works on the
// [eVoucher] and [eVoucherItem] tables of the main database under the global database lock. The
// database numbers both tables' rows itself. Lists are appended to, never emptied first.
class CVoucherManager
{
public:
    enum Result
    {
        Ok = 0,
        DatabaseError = 906
    };

    // Creates the two tables when missing.
    int Init();
    void Stop() {}

    int AddVoucher(const CVoucher &voucher);
    // Every field but VoucherID and CurNum; no row with the ID is no error.
    int UpdateVoucher(const CVoucher &voucher);
    // The definition and every voucher issued from it.
    int DeleteVoucher(qint32 voucherID);
    // No row with the ID leaves the record as it is and returns Ok.
    int GetVoucher(qint32 voucherID, CVoucher &voucher);
    int GetAllVouchers(std::vector<CVoucher> &vouchers);
    int GetVoucherItems(qint32 voucherID, std::vector<CVoucherItem> &items);

    // Issues the next voucher to the number when the campaign allows it: serial number taken,
    // CurNum raised and the issue recorded in one transaction, then the voucher SMS submitted.
    // A claim whose SMS cannot be submitted (no interface manager running, the number not a phone
    // number, the job refused) is taken back and refused. Earlier claims of the number count by
    // the address book's rule (the same mobile with or without its country code). Ok also when
    // the claim is refused (nothing is then sent or written).
    int ClaimVoucher(qint32 voucherID, const QString &mobile, const QString &senderID);

    // "<prefix><value, at least six digits>": EV + 7 -> EV000007.
    static QString SerialNumber(const QString &prefix, qint32 value);
};
