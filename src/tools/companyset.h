#pragma once

#include "platform/schema.h"

class CToolsOperation;

// A company table: CompanyID, CompanyName and CurInvNum. [CompanyMC] holds, in its first row,
// the number the next medical certificate or time chit carries; [Company] has the same layout
// and nothing uses it. Every call runs inside the caller's operation; "first" means first in the
// order of the table.
class CCompanySet
{
public:
    explicit CCompanySet(const char *table = "Company") : m_table(table) {}

    QString TableName() const { return QString::fromLatin1(m_table); }
    vexa::platform::TableSpec Spec() const;

    // A table without rows gets one: CompanyID 1, no name, the counter at 1.
    bool SeedWhenEmpty(CToolsOperation &op) const;
    // found tells whether the table has a row; the outputs are set only then.
    bool ReadFirst(CToolsOperation &op, QString &companyName, qint32 &curInvNum, bool &found) const;
    // CurInvNum of the first row goes up by 1; an empty table stays empty.
    bool IncrementFirst(CToolsOperation &op) const;

private:
    QString Quoted() const;
    // A WHERE condition that picks the first row in table order.
    QString FirstRow() const;

    const char *m_table;
};

class CCompanyMCSet : public CCompanySet
{
public:
    CCompanyMCSet() : CCompanySet("CompanyMC") {}
};
