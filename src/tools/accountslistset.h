#pragma once

#include "accountstype.h"
#include "platform/schema.h"

#include <functional>

class CToolsOperation;

// A reference-list table of the accounts: an ID column and a text column. The three lists are
// handled alike and differ only in their names. Every call runs inside the caller's operation;
// "first" means first in the order of the table.
class CAccountsListSet
{
public:
    CAccountsListSet(const char *table, const char *keyColumn, const char *textColumn)
        : m_table(table), m_keyColumn(keyColumn), m_textColumn(textColumn)
    {
    }

    QString TableName() const { return QString::fromLatin1(m_table); }
    QString KeyColumn() const { return QString::fromLatin1(m_keyColumn); }
    vexa::platform::TableSpec Spec() const;

    // Every row in table order.
    bool ReadAll(CToolsOperation &op, const std::function<void(CAccountsType &&)> &onEntry) const;
    bool Insert(CToolsOperation &op, qint32 id, const QString &text) const;
    bool UpdateFirst(CToolsOperation &op, qint32 id, const QString &text) const;
    bool DeleteFirst(CToolsOperation &op, qint32 id) const;

private:
    QString Key() const; // quoted
    QString Text() const;

    const char *m_table;
    const char *m_keyColumn;
    const char *m_textColumn;
};

// [AccountsType]: what an item is for.
class CAccountsTypeSet : public CAccountsListSet
{
public:
    CAccountsTypeSet() : CAccountsListSet("AccountsType", "AccountsTypeID", "AccountsType") {}
};

// [AccountsPaymentType]: how a record was paid.
class CAccountsPaymentTypeSet : public CAccountsListSet
{
public:
    CAccountsPaymentTypeSet()
        : CAccountsListSet("AccountsPaymentType", "AccountsPaymentTypeID", "PaymentType")
    {
    }
};

// [AccountsDesc]: canned item descriptions.
class CAccountsDescSet : public CAccountsListSet
{
public:
    CAccountsDescSet() : CAccountsListSet("AccountsDesc", "AccountsDescID", "AccountsDesc") {}
};
