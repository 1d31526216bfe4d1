// The accounts engine's reference lists: account types, payment types and item descriptions.
#include "accountsmanager.h"
#include "toolsoperation.h"

#include <QSqlQuery>
#include <QVariant>
#include <algorithm>

namespace {

// Only the first entry with the ID is returned; end() when none has it.
std::vector<CAccountsType>::iterator FirstWithID(std::vector<CAccountsType> &list, qint32 id)
{
    return std::find_if(list.begin(), list.end(),
                        [id](const CAccountsType &entry) { return entry.id == id; });
}

} // namespace

// Takes a new ID from NextID, given the table, its key column and the counter, and inserts the row
// within the same write operation; Finish turns the combined success into the result code. The
// counter and the in-memory list change only when the result is Ok, so a failed write leaves both
// as they were.
int CAccountsManager::AddToList(const CAccountsListSet &table, qint32 &lastID, const QString &text,
                                const std::function<void(qint32)> &remember)
{
    CToolsOperation op(DatabaseError, CToolsOperation::Writes);
    qint32 id = 0;
    const int result = op.Finish(op.NextID(table.TableName(), table.KeyColumn(), lastID, id)
                                 && table.Insert(op, id, text));
    if (result == Ok) {
        lastID = id;
        remember(id);
    }
    return result;
}

int CAccountsManager::UpdateInList(const CAccountsListSet &table, qint32 id, const QString &text,
                                   const std::function<void()> &remember)
{
    CToolsOperation op(DatabaseError, CToolsOperation::Writes);
    // UpdateFirst changes only the first row in table order with the ID; the cache follows only on
    // success.
    const int result = op.Finish(table.UpdateFirst(op, id, text));
    if (result == Ok)
        remember();
    return result;
}

int CAccountsManager::DeleteFromList(const CAccountsListSet &table, qint32 id,
                                     const std::function<void()> &forget)
{
    CToolsOperation op(DatabaseError, CToolsOperation::Writes);
    // As with updates, only the first matching row goes, and the cache is cleared only on Ok.
    const int result = op.Finish(table.DeleteFirst(op, id));
    if (result == Ok)
        forget();
    return result;
}

int CAccountsManager::AddAccountsType(const QString &text)
{
    return AddToList(CAccountsTypeSet(), m_lastAccountsTypeID, text,
                     [&](qint32 id) { m_accountTypes[id] = text; });
}

int CAccountsManager::UpdateAccountsType(qint32 id, const QString &text)
{
    return UpdateInList(CAccountsTypeSet(), id, text, [&] { m_accountTypes[id] = text; });
}

int CAccountsManager::DeleteAccountsType(qint32 id)
{
    return DeleteFromList(CAccountsTypeSet(), id, [&] { m_accountTypes.erase(id); });
}

int CAccountsManager::AddPaymentType(const QString &text)
{
    return AddToList(CAccountsPaymentTypeSet(), m_lastAccountsPaymentTypeID, text,
                     [&](qint32 id) { m_paymentTypes[id] = text; });
}

int CAccountsManager::UpdatePaymentType(qint32 id, const QString &text)
{
    return UpdateInList(CAccountsPaymentTypeSet(), id, text, [&] { m_paymentTypes[id] = text; });
}

int CAccountsManager::DeletePaymentType(qint32 id)
{
    return DeleteFromList(CAccountsPaymentTypeSet(), id, [&] { m_paymentTypes.erase(id); });
}

int CAccountsManager::AddAccountsDesc(const QString &text)
{
    return AddToList(CAccountsDescSet(), m_lastAccountsDescID, text, [&](qint32 id) {
        // Descriptions keep table order in a vector, unlike the two maps, so a new one goes at the
        // end.
        m_descriptions.push_back({id, text});
    });
}

int CAccountsManager::UpdateAccountsDesc(qint32 id, const QString &text)
{
    return UpdateInList(CAccountsDescSet(), id, text, [&] {
        const auto entry = FirstWithID(m_descriptions, id);
        if (entry != m_descriptions.end())
            entry->text = text;
    });
}

// Returns the number of records that use the entry, -1 when the count cannot be read, and 0
// without any query for a description ID not held in memory.
int CAccountsManager::CountRecordsUsing(ReferenceList list, qint32 id)
{
    QString sql;
    QVariant key = id;
    switch (list) {
    case ReferenceList::AccountTypes:
        // DISTINCT counts a record once, so a receipt with three items of the type adds 1.
        sql = QStringLiteral("SELECT COUNT(DISTINCT \"AccountsID\") FROM \"AccountsItem\" "
                             "WHERE \"Type\" = ?");
        break;
    case ReferenceList::PaymentTypes:
        sql = QStringLiteral("SELECT COUNT(*) FROM \"Accounts\" WHERE \"PaymentType\" = ?");
        break;
    case ReferenceList::Descriptions: {
        // Items keep the description's text, not its ID.
        const auto entry = FirstWithID(m_descriptions, id);
        if (entry == m_descriptions.end())
            return 0;
        sql = QStringLiteral("SELECT COUNT(DISTINCT \"AccountsID\") FROM \"AccountsItem\" "
                             "WHERE \"Description\" = ?");
        // The query compares each item's Description with this text, so after a description's text
        // is changed, items saved under the old text no longer count.
        key = entry->text;
        break;
    }
    }
    CToolsOperation op(DatabaseError, CToolsOperation::Reads);
    int count = 0;
    const bool read = op.Select(sql, {key}, [&](const QSqlQuery &row) {
        count = row.value(0).toInt();
        return true;
    });
    return op.Finish(read) == Ok ? count : -1;
}

int CAccountsManager::DeleteAccountsDesc(qint32 id)
{
    return DeleteFromList(CAccountsDescSet(), id, [&] {
        const auto entry = FirstWithID(m_descriptions, id);
        if (entry != m_descriptions.end())
            m_descriptions.erase(entry);
    });
}
