// The accounts engine's start, settings, default account types and time slots.
#include "accountsmanager.h"

#include "accountsitemset.h"
#include "accountsset.h"
#include "accounttimesettings.h"
#include "companyset.h"
#include "core/configmanager.h"
#include "mcset.h"
#include "platform/leadingint.h"
#include "toolsoperation.h"

#include <algorithm>

using vexa::platform::Schema;

namespace {

const QString GeneralIni = QStringLiteral("General.ini");
const QString AccountsSection = QStringLiteral("Accounts");

} // namespace

// Reads the ini settings and taxes, creates the tables, loads the three lists, raises the ID
// counters from the stored records, then reads the time slots and prepares the password table. It
// returns DatabaseError when table creation, the highest-ID reads, the slot read or the password
// table fails, but a list that cannot be read does not stop it.
int CAccountsManager::Init()
{
    const CConfigManager config(GeneralIni);
    // Defaults used when the key is absent: 100, 0 and "INV".
    m_startXPos = config.Int(AccountsSection, QStringLiteral("StartXPos"), 100);
    m_startYPos = config.Int(AccountsSection, QStringLiteral("StartYPos"), 0);
    m_invHeader
        = config.String(AccountsSection, QStringLiteral("INVHeader"), QStringLiteral("INV"));
    m_defaultAccountTypes
        = ParseDefaultAccountTypes(config.String(AccountsSection, QStringLiteral("DefAcctType")));
    LoadTaxes();

    if (!CreateTables())
        return DatabaseError;

    // A list that cannot be read stays empty; the desk still opens.
    LoadList(CAccountsTypeSet(), m_lastAccountsTypeID,
             [this](CAccountsType &&entry) { m_accountTypes[entry.id] = entry.text; });
    LoadList(CAccountsPaymentTypeSet(), m_lastAccountsPaymentTypeID,
             [this](CAccountsType &&entry) { m_paymentTypes[entry.id] = entry.text; });
    LoadList(CAccountsDescSet(), m_lastAccountsDescID,
             [this](CAccountsType &&entry) { m_descriptions.push_back(std::move(entry)); });

    // The list counters also cover the IDs that records refer to: a type deleted from its list
    // still names the items that have it, and its ID must not come back for another type.
    CToolsOperation op(DatabaseError, CToolsOperation::Reads);
    qint32 highestAccounts = 0, highestPayment = 0, highestItem = 0, highestType = 0;
    std::vector<CAccountTimingItem> slots;
    if (op.Finish(
            op.Highest(CAccountsSet::Table, QStringLiteral("AccountsID"), highestAccounts)
            && op.Highest(CAccountsSet::Table, QStringLiteral("PaymentType"), highestPayment)
            && op.Highest(CAccountsItemSet::Table, QStringLiteral("AccountsItemID"), highestItem)
            && op.Highest(CAccountsItemSet::Table, QStringLiteral("Type"), highestType)
            && CAccountTimeSettings::ReadAll(op, slots))
        != Ok)
        return DatabaseError;
    // max keeps any counter from going back: if the type list's highest ID is 5 but an item still
    // has Type 8, the type counter becomes 8.
    m_lastAccountsID = std::max(m_lastAccountsID, highestAccounts);
    m_lastAccountsItemID = std::max(m_lastAccountsItemID, highestItem);
    m_lastAccountsTypeID = std::max(m_lastAccountsTypeID, highestType);
    m_lastAccountsPaymentTypeID = std::max(m_lastAccountsPaymentTypeID, highestPayment);
    // The slots are appended to any already held.
    m_timingItems.insert(m_timingItems.end(), slots.begin(), slots.end());

    if (!CPasswordManager::CreateTable())
        return DatabaseError;
    m_passwordManager.LoadPasswords(); // an unreadable table leaves every check passing
    return Ok;
}

// Every table statement goes before the index statements, since an index needs its table; the
// seeding runs only when all of them succeeded.
bool CAccountsManager::CreateTables()
{
    CToolsOperation op(DatabaseError, CToolsOperation::Writes);
    const QString source = CToolsOperation::Source();
    QStringList statements;
    for (const auto &tableLayout :
         {CAccountsSet::Spec(), CAccountsItemSet::Spec(), CAccountsTypeSet().Spec(),
          CAccountsPaymentTypeSet().Spec(), CAccountsDescSet().Spec(), CAccountTimeSettings::Spec(),
          CMCSet::Spec(), CCompanyMCSet().Spec(), CCompanySet().Spec()})
        statements << Schema::CreateTable(source, tableLayout);
    statements << CAccountsSet::Indexes() << CAccountsItemSet::Indexes();
    bool ok = true;
    for (const QString &statement : statements)
        ok = ok && op.Exec(statement);
    return op.Finish(ok && CAccountTimeSettings::SeedWhenEmpty(op)
                     && CCompanyMCSet().SeedWhenEmpty(op))
           == Ok;
}

// Entries are gathered first, so a failed read leaves the counter and the cache untouched; on
// success the counter becomes at least the highest ID read.
void CAccountsManager::LoadList(const CAccountsListSet &table, qint32 &lastID,
                                const std::function<void(CAccountsType &&)> &remember)
{
    CToolsOperation op(DatabaseError, CToolsOperation::Reads);
    std::vector<CAccountsType> entries;
    if (op.Finish(
            table.ReadAll(op, [&](CAccountsType &&entry) { entries.push_back(std::move(entry)); }))
        != Ok)
        return;
    for (CAccountsType &entry : entries) {
        lastID = std::max(lastID, entry.id);
        remember(std::move(entry));
    }
}

void CAccountsManager::LoadTaxes()
{
    const CConfigManager config(GeneralIni);
    // Keys are numbered from 1: with NumOfTax 2 it reads TaxName1, TaxPercent1, TaxName2 and
    // TaxPercent2, and percents of 7 and 3 give a total of 10.
    const int count = config.Int(AccountsSection, QStringLiteral("NumOfTax"), 0);
    m_taxes.clear();
    m_totalTaxPercent = 0;
    for (int i = 1; i <= count; ++i) {
        CAcctTaxItem tax;
        tax.name = config.String(QStringLiteral("AccountTax"), QStringLiteral("TaxName%1").arg(i));
        tax.percent
            = config.Int(QStringLiteral("AccountTax"), QStringLiteral("TaxPercent%1").arg(i), 0);
        m_totalTaxPercent += tax.percent;
        m_taxes.push_back(tax);
    }
}

// Each piece before a comma gives its leading integer; the piece after the last comma is used only
// when not empty, so "3,5," and "3,5" both give 3 and 5.
std::vector<qint32> CAccountsManager::ParseDefaultAccountTypes(const QString &text)
{
    std::vector<qint32> ids;
    QString rest = text;
    for (qsizetype comma = rest.indexOf(QLatin1Char(',')); comma >= 0;
         comma = rest.indexOf(QLatin1Char(','))) {
        ids.push_back(qint32(vexa::platform::LeadingInt(rest.left(comma))));
        rest = rest.mid(comma + 1);
    }
    if (!rest.isEmpty())
        ids.push_back(qint32(vexa::platform::LeadingInt(rest)));
    return ids;
}

// Every ID is followed by a comma, so 3 and 5 give "3,5,", which ParseDefaultAccountTypes reads
// back as 3 and 5; no IDs give an empty string.
QString CAccountsManager::FormatDefaultAccountTypes(const std::vector<qint32> &ids)
{
    QString text;
    for (qint32 id : ids)
        text += QString::number(id) + QLatin1Char(',');
    return text;
}

void CAccountsManager::SetDefaultAccountTypes(const std::vector<qint32> &ids)
{
    m_defaultAccountTypes = ids;
    CConfigManager(GeneralIni)
        .WriteString(AccountsSection, QStringLiteral("DefAcctType"),
                     FormatDefaultAccountTypes(ids));
}

// All three slots are written in one operation; the in-memory items change only when it finishes
// Ok, and then every item whose TimeSlotID matches a slot takes that slot's times.
void CAccountsManager::SetTimeSlots(const QDateTime &morningFrom, const QDateTime &morningTo,
                                    const QDateTime &afternoonFrom, const QDateTime &afternoonTo,
                                    const QDateTime &nightFrom, const QDateTime &nightTo)
{
    // The entries hold references to the arguments, so this table is usable only during this call.
    const struct
    {
        qint32 id;
        const QDateTime &from, &to;
    } times[] = {{CAccountTimingItem::Morning, morningFrom, morningTo},
                 {CAccountTimingItem::Afternoon, afternoonFrom, afternoonTo},
                 {CAccountTimingItem::Night, nightFrom, nightTo}};
    CToolsOperation op(DatabaseError, CToolsOperation::Writes);
    bool ok = true;
    for (const auto &slot : times)
        ok = ok && CAccountTimeSettings::SetTimes(op, slot.id, slot.from, slot.to);
    if (op.Finish(ok) != Ok)
        return;
    for (CAccountTimingItem &item : m_timingItems)
        for (const auto &slot : times)
            if (item.TimeSlotID == slot.id) {
                item.FromTime = slot.from;
                item.ToTime = slot.to;
            }
}
