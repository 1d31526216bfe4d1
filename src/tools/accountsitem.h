#pragma once

#include "recorddate.h"

#include <QString>
#include <vector>

// One line item of an accounts record. Type is an AccountsTypeID: 32 bits, like the IDs the
// account-type list issues, so no type is ever mistaken for another.
struct CAccountsSubItem
{
    qint32 AccountsItemID = 0;
    QString Description;
    qint32 Type = 0;
    double AmountPaid = 0.0;

    // Receipts list a record's items by type.
    bool operator<(const CAccountsSubItem &other) const { return Type < other.Type; }
};

// One accounts record (a receipt) with its items. PaymentType is an AccountsPaymentTypeID.
struct CAccountsItem
{
    qint32 AccountsID = 0;
    qint32 ApptBookID = 0;
    QString CustomerName;
    QString AssistantName;
    QDateTime DateTime = RecordNullDate();
    qint32 PaymentType = 0;
    QString ReferenceNum; // ends in " [Void]" once voided
    QString Remarks;
    QDateTime LastModified = RecordNullDate();
    std::vector<CAccountsSubItem> items;

    // The reports list records by their date.
    bool operator<(const CAccountsItem &other) const { return DateTime < other.DateTime; }
};
