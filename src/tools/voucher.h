#pragma once

#include "recorddate.h"

#include <QString>

// One voucher campaign: how many may be issued, when they can be claimed, how many one number
// may hold, the SMS that carries a voucher and how its serial numbers are made.
struct CVoucher
{
    qint32 VoucherID = 0;
    QString VoucherName;
    quint8 Status = 0; // kept for the dialogs; claims do not test it
    qint32 Quantity = 0;
    QDateTime ValidFrom = RecordNullDate(); // only the date counts
    QDateTime ValidTill = RecordNullDate(); // only the date counts
    QString Content;                        // the voucher SMS, with message tags
    quint8 DCS = 0;                         // message type of the voucher SMS
    qint32 MaxVoucherPerMobile = 0;
    QString SerialPrefix;
    qint32 CurNum = 1; // serial value of the next voucher
};

// One issued voucher.
struct CVoucherItem
{
    qint32 VoucherItemID = 0;
    QString SerialNum;
    QString MobileNum;
    QDateTime DateTime = RecordNullDate();
};
