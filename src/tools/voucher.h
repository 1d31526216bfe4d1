#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// Dates a voucher record holds before it is given any.
inline QDateTime VoucherNullDate()
{
    return QDateTime(QDate(100, 1, 1), QTime(0, 0));
}

// One voucher campaign: how many may be issued, when they can be claimed, how many one number
// may hold, the SMS that carries a voucher and how its serial numbers are made.
struct CVoucher
{
    qint32 VoucherID = 0;
    QString VoucherName;
    quint8 Status = 0; // kept for the dialogs; claims do not test it
    qint32 Quantity = 0;
    QDateTime ValidFrom = VoucherNullDate(); // only the date counts
    QDateTime ValidTill = VoucherNullDate(); // only the date counts
    QString Content;                         // the voucher SMS, with message tags
    quint8 DCS = 0;                          // message type of the voucher SMS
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
    QDateTime DateTime = VoucherNullDate();
};
