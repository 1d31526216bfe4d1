// The accounts engine's records: add, rewrite, read, void, delete items and search.
#include "accountsitemset.h"
#include "accountsmanager.h"
#include "accountsset.h"
#include "attachitems.h"
#include "platform/clock.h"
#include "toolsoperation.h"

#include <algorithm>

namespace {

// The first moment of the query's period and the first moment after it.
std::pair<QDateTime, QDateTime> Period(const CAccountsQuery &query, const QDate &today)
{
    // Each period is half-open. Today runs from midnight today to midnight tomorrow. CurrentMonth
    // runs from the 1st of this month to the 1st of the next, whatever day it is now.
    switch (query.QueryType) {
    case CAccountsQuery::Today:
        return {today.startOfDay(), today.addDays(1).startOfDay()};
    case CAccountsQuery::CurrentMonth: {
        const QDate first(today.year(), today.month(), 1);
        return {first.startOfDay(), first.addMonths(1).startOfDay()};
    }
    default:
        // Customized, and any other value: until is the start of the day after EndDate, so the end
        // date counts in full. A StartDate and EndDate on the same day give exactly that day.
        return {query.StartDate.date().startOfDay(), query.EndDate.date().addDays(1).startOfDay()};
    }
}

bool Matches(const CAccountsQuery &query, const CAccountsItem &record)
{
    // Each test has a wildcard: book -1, payment type 0, empty customer name. The name must match
    // whole, apart from case.
    return (query.ApptBookID == -1 || query.ApptBookID == record.ApptBookID)
           && (query.PaymentType == 0 || query.PaymentType == record.PaymentType)
           && (query.CustomerName.isEmpty()
               || query.CustomerName.compare(record.CustomerName, Qt::CaseInsensitive) == 0);
}

} // namespace

bool CAccountsManager::InsertItems(CToolsOperation &op, qint32 accountsID,
                                   const std::vector<CAccountsSubItem> &items, qint32 &lastItemID)
{
    // With no items, no ID is fetched and lastItemID stays as it was.
    if (items.empty())
        return true;
    qint32 next = 0;
    // Items take consecutive IDs from the one NextID gives. With next 41 and three items they get
    // 41, 42 and 43, and lastItemID ends at 43.
    if (!op.NextID(CAccountsItemSet::Table, QStringLiteral("AccountsItemID"), lastItemID, next))
        return false;
    // Taken by value, so the caller's items keep their own IDs.
    for (CAccountsSubItem item : items) {
        item.AccountsItemID = next;
        if (!CAccountsItemSet::Insert(op, accountsID, item))
            return false;
        lastItemID = next++;
    }
    return true;
}

int CAccountsManager::AddAccount(CAccountsItem &record)
{
    CToolsOperation op(DatabaseError, CToolsOperation::Writes);
    // Works on a copy. The caller's record and both counters change only when Finish returns Ok;
    // otherwise record.AccountsID stays as passed.
    CAccountsItem stored = record;
    qint32 lastItemID = m_lastAccountsItemID;
    const bool ok = op.NextID(CAccountsSet::Table, QStringLiteral("AccountsID"), m_lastAccountsID,
                              stored.AccountsID)
                    && CAccountsSet::Insert(op, stored)
                    && InsertItems(op, stored.AccountsID, stored.items, lastItemID);
    const int result = op.Finish(ok);
    if (result == Ok) {
        m_lastAccountsID = stored.AccountsID;
        // std::max never lowers the item counter.
        m_lastAccountsItemID = std::max(m_lastAccountsItemID, lastItemID);
        record.AccountsID = stored.AccountsID;
    }
    return result;
}

int CAccountsManager::UpdateAccount(const CAccountsItem &record)
{
    CToolsOperation op(DatabaseError, CToolsOperation::Writes);
    CAccountsItem existing;
    bool found = false;
    qint32 lastItemID = m_lastAccountsItemID;
    // Without its record, items would be orphans no query ever shows: nothing is written.
    const bool ok = CAccountsSet::FindFirst(op, record.AccountsID, existing, found)
                    && (!found
                        || (CAccountsSet::UpdateFirst(op, record)
                            && CAccountsItemSet::DeleteOfAccount(op, record.AccountsID)
                            && InsertItems(op, record.AccountsID, record.items, lastItemID)));
    const int result = op.Finish(ok);
    if (result == Ok)
        m_lastAccountsItemID = std::max(m_lastAccountsItemID, lastItemID);
    return result;
}

int CAccountsManager::GetAccount(qint32 accountsID, CAccountsItem &record)
{
    CToolsOperation op(DatabaseError, CToolsOperation::Reads);
    // found starts as a copy of the caller's record, so read items are appended after any it
    // already holds. The caller's record is replaced only when both reads succeed.
    CAccountsItem found = record;
    bool exists = false;
    if (op.Finish(CAccountsSet::FindFirst(op, accountsID, found, exists)
                  && CAccountsItemSet::ReadOfAccount(op, accountsID, found.items))
        == Ok)
        record = std::move(found);
    return Ok;
}

int CAccountsManager::DeleteAccountsItem(qint32 accountsItemID)
{
    CToolsOperation op(DatabaseError, CToolsOperation::Writes);
    return op.Finish(CAccountsItemSet::DeleteFirst(op, accountsItemID));
}

int CAccountsManager::VoidAccount(qint32 accountsItemID)
{
    CToolsOperation op(DatabaseError, CToolsOperation::Writes);
    qint32 accountsID = 0;
    CAccountsItem record;
    bool found = false;
    bool ok = CAccountsItemSet::FindAccountsID(op, accountsItemID, accountsID)
              && CAccountsSet::FindFirst(op, accountsID, record, found);
    // The contains test makes voiding once only: a reference number already holding "[Void]" is
    // not written again.
    if (ok && found && !record.ReferenceNum.contains(QStringLiteral("[Void]")))
        ok = CAccountsSet::SetReferenceNumFirst(op, accountsID,
                                                record.ReferenceNum + QStringLiteral(" [Void]"));
    return op.Finish(ok);
}

qint32 CAccountsManager::GetAccountsIDByItemID(qint32 accountsItemID)
{
    CToolsOperation op(DatabaseError, CToolsOperation::Reads);
    qint32 accountsID = 0;
    return op.Finish(CAccountsItemSet::FindAccountsID(op, accountsItemID, accountsID)) == Ok
               ? accountsID
               : 0;
}

qint32 CAccountsManager::GetAccountsIDByRefNum(const QString &referenceNum)
{
    CToolsOperation op(DatabaseError, CToolsOperation::Reads);
    qint32 accountsID = 0;
    return op.Finish(CAccountsSet::FindIDByReferenceNum(op, referenceNum, accountsID)) == Ok
               ? accountsID
               : 0;
}

int CAccountsManager::QueryAccounts(const CAccountsQuery &query,
                                    std::vector<CAccountsItem> &records)
{
    CToolsOperation op(DatabaseError, CToolsOperation::Reads);
    // The database picks the period's rows by an index; the other tests are made here, where
    // letter case is compared the same way on every driver.
    const auto [from, until] = Period(query, vexa::platform::Clock::Now().date());
    std::vector<CAccountsItem> found;
    std::vector<std::pair<qint32, CAccountsSubItem>> items;
    // Items are kept only when their type is in AccountTypes. An empty AccountTypes keeps no
    // items, yet the matching records still come back, without items.
    const bool ok
        = CAccountsSet::SelectDated(op, from, until,
                                    [&](CAccountsItem &&record) {
                                        if (Matches(query, record))
                                            found.push_back(std::move(record));
                                    })
          && CAccountsItemSet::SelectDated(
              op, from, until, [&](qint32 accountsID, CAccountsSubItem &&item) {
                  if (std::find(query.AccountTypes.begin(), query.AccountTypes.end(), item.Type)
                      != query.AccountTypes.end())
                      items.emplace_back(accountsID, std::move(item));
              });
    const int result = op.Finish(ok);
    if (result != Ok)
        return result;
    // Both lists are in AccountsID order.
    vexa::tools::AttachInKeyOrder(
        found, items, [](const CAccountsItem &r) { return r.AccountsID; },
        [](CAccountsItem & r) -> auto & { return r.items; });
    // Nothing is appended unless both reads succeed. A failure returns DatabaseError with records
    // untouched.
    records.insert(records.end(), std::make_move_iterator(found.begin()),
                   std::make_move_iterator(found.end()));
    return Ok;
}
