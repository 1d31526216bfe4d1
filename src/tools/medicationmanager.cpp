// The medication engine's tables, names and records.
#include "medicationmanager.h"

#include "attachitems.h"
#include "medicationdescset.h"
#include "medicationitemset.h"
#include "medicationset.h"
#include "platform/clock.h"
#include "toolsoperation.h"

#include <algorithm>

using vexa::platform::Schema;

namespace {

// The next ID of the table's key: one above the counter and the table's highest ID. The counter
// takes it whether or not the write that follows succeeds, so no ID is issued twice in a run.
bool IssueID(CToolsOperation &op, const char *table, const char *keyColumn, qint32 &counter,
             qint32 &id)
{
    // Example: counter 41 and table highest 45 give ID 46, and the counter becomes 46; on failure
    // the ID is 42 and the counter becomes 42.
    const bool ok
        = op.NextID(QString::fromLatin1(table), QString::fromLatin1(keyColumn), counter, id);
    if (!ok)
        id = counter + 1;
    counter = id;
    return ok;
}

// The first moment of the query's period and the first moment after it.
std::pair<QDateTime, QDateTime> Period(const CMedicationQuery &query, const QDate &today)
{
    // Today and CurrentMonth are taken from today's date. Every other QueryType uses FromDate and
    // ToDate, with the end moved to the next midnight so that ToDate's own day counts;
    // CurrentMonth runs from the first of this month to the first of the next, so the month's
    // length is never needed.
    switch (query.QueryType) {
    case CMedicationQuery::Today:
        return {today.startOfDay(), today.addDays(1).startOfDay()};
    case CMedicationQuery::CurrentMonth: {
        const QDate first(today.year(), today.month(), 1);
        return {first.startOfDay(), first.addMonths(1).startOfDay()};
    }
    default:
        return {query.FromDate.date().startOfDay(), query.ToDate.date().addDays(1).startOfDay()};
    }
}

bool Matches(const CMedicationQuery &query, const CMedicationEntity &record)
{
    // RecordType 1 keeps only type 0 records, 2 keeps every other type, and any other value keeps
    // all of them.
    const bool typeMatches = query.RecordType == CMedicationQuery::MedicationOnly
                                 ? record.MedicationTypeID == CMedDescEntity::Medication
                             : query.RecordType == CMedicationQuery::XRayOnly
                                 ? record.MedicationTypeID != CMedDescEntity::Medication
                                 : true;
    // By the contact's ID, not the name: a namesake's records stay out and a renamed patient
    // keeps the history.
    return typeMatches && (query.PatientID < 1 || record.PatientID == query.PatientID);
}

} // namespace

int CMedicationManager::Init()
{
    // The tables are made first, so the reads below find them even in a new database.
    if (!CreateTables())
        return DatabaseError;
    // The name counter also covers the IDs items refer to: a name deleted from the list still
    // names the items that have it, and its ID must not come back for another name.
    CToolsOperation op(DatabaseError, CToolsOperation::Reads);
    qint32 records = 0, items = 0, names = 0, namedByItems = 0;
    std::vector<CMedDescEntity> list;
    // All five reads share one read operation; any failure returns DatabaseError and leaves the
    // counters and the list as they were.
    if (op.Finish(op.Highest(CMedicationSet::Table, QStringLiteral("MedicationRecordID"), records)
                  && op.Highest(CMedicationItemSet::Table, QStringLiteral("MedicationItemRecordID"),
                                items)
                  && op.Highest(CMedicationDescSet::Table, QStringLiteral("MedicationID"), names)
                  && op.Highest(CMedicationItemSet::Table, QStringLiteral("MedicationItemID"),
                                namedByItems)
                  && CMedicationDescSet::ReadAll(
                      op, [&](CMedDescEntity &&entry) { list.push_back(std::move(entry)); }))
        != Ok)
        return DatabaseError;
    // std::max keeps a counter that is already higher, so calling Init again never lowers it and
    // never reissues an ID.
    m_lastMedicationRecordID = std::max(m_lastMedicationRecordID, records);
    m_lastMedicationItemRecordID = std::max(m_lastMedicationItemRecordID, items);
    // Example: highest name ID 10, with items still naming a deleted name 12, gives counter 12, so
    // the next new name gets 13.
    m_lastMedicationID = std::max({m_lastMedicationID, names, namedByItems});
    m_descriptions = std::move(list);
    return Ok;
}

bool CMedicationManager::CreateTables()
{
    CToolsOperation op(DatabaseError, CToolsOperation::Writes);
    const QString source = CToolsOperation::Source();
    QStringList statements;
    // The tables are listed before the indexes, since each index statement needs its table.
    for (const auto &tableLayout :
         {CMedicationSet::Spec(), CMedicationItemSet::Spec(), CMedicationDescSet::Spec()})
        statements << Schema::CreateTable(source, tableLayout);
    statements << CMedicationSet::Indexes() << CMedicationItemSet::Indexes();
    bool ok = true;
    for (const QString &statement : statements)
        ok = ok && op.Exec(statement);
    return op.Finish(ok) == Ok;
}

int CMedicationManager::AddMedicationDesc(CMedDescEntity &entry)
{
    CToolsOperation op(DatabaseError, CToolsOperation::Writes);
    const bool issued = IssueID(op, CMedicationDescSet::Table, "MedicationID", m_lastMedicationID,
                                entry.MedicationID);
    // The list grows only when Finish reports Ok; entry.MedicationID has already been set by
    // IssueID even when the result is an error.
    const int result = op.Finish(issued && CMedicationDescSet::Insert(op, entry));
    if (result == Ok)
        m_descriptions.push_back(entry);
    return result;
}

int CMedicationManager::UpdateMedicationDesc(const CMedDescEntity &entry)
{
    CToolsOperation op(DatabaseError, CToolsOperation::Writes);
    // An ID with no row leads to a list search that finds nothing, and the result stays Ok.
    const int result = op.Finish(CMedicationDescSet::UpdateFirst(op, entry));
    if (result != Ok)
        return result;
    const auto found
        = std::find_if(m_descriptions.begin(), m_descriptions.end(), [&](const CMedDescEntity &e) {
              return e.MedicationID == entry.MedicationID;
          });
    if (found != m_descriptions.end()) {
        found->MedicationType = entry.MedicationType;
        found->Description = entry.Description;
    }
    return Ok;
}

int CMedicationManager::DeleteMedicationDesc(qint32 medicationID)
{
    CToolsOperation op(DatabaseError, CToolsOperation::Writes);
    // As with updates, an unknown ID removes nothing from the table or the list and the result
    // stays Ok.
    const int result = op.Finish(CMedicationDescSet::DeleteFirst(op, medicationID));
    if (result != Ok)
        return result;
    const auto found
        = std::find_if(m_descriptions.begin(), m_descriptions.end(),
                       [&](const CMedDescEntity &e) { return e.MedicationID == medicationID; });
    if (found != m_descriptions.end())
        m_descriptions.erase(found);
    return Ok;
}

void CMedicationManager::GetMedicationDesc(CMedDescEntity &entry) const
{
    // This is a linear search of the in-memory list, and the first match wins, so among entries
    // with the same ID the earliest is used.
    for (const CMedDescEntity &known : m_descriptions)
        if (known.MedicationID == entry.MedicationID) {
            entry.MedicationType = known.MedicationType;
            entry.Description = known.Description;
            return;
        }
}

qint32 CMedicationManager::FindMedicationID(const QString &name) const
{
    // The comparison ignores letter case, and among equal texts the earliest entry wins; 0 means
    // no match, since issued IDs start above a counter that is at least 0.
    for (const CMedDescEntity &known : m_descriptions)
        if (known.Description.compare(name, Qt::CaseInsensitive) == 0)
            return known.MedicationID;
    return 0;
}

bool CMedicationManager::InsertItems(CToolsOperation &op, qint32 recordID,
                                     const std::vector<CMedicationItemEntity> &items)
{
    // With no items, no ID is issued and the counter does not move.
    if (items.empty())
        return true;
    // A single IssueID gives the first ID, and the rest are counted up locally. Example: counter
    // 20 and three items give the IDs 21, 22 and 23, and the counter ends at 23.
    qint32 next = 0;
    if (!IssueID(op, CMedicationItemSet::Table, "MedicationItemRecordID",
                 m_lastMedicationItemRecordID, next))
        return false;
    // The rest follow the first one; the counter keeps up with every ID handed out.
    for (CMedicationItemEntity item : items) {
        item.MedicationItemRecordID = next;
        // The counter moves before each insert, so if an insert fails partway, the IDs handed out
        // so far are still never reused.
        m_lastMedicationItemRecordID = std::max(m_lastMedicationItemRecordID, next);
        ++next;
        if (!CMedicationItemSet::Insert(op, recordID, item))
            return false;
    }
    return true;
}

int CMedicationManager::AddMedication(CMedicationEntity &record)
{
    CToolsOperation op(DatabaseError, CToolsOperation::Writes);
    // The record row, then its items, all in one write operation; a failure at any step makes
    // Finish report an error, yet the caller's record keeps the issued ID.
    const bool issued = IssueID(op, CMedicationSet::Table, "MedicationRecordID",
                                m_lastMedicationRecordID, record.MedicationRecordID);
    return op.Finish(issued && CMedicationSet::Insert(op, record)
                     && InsertItems(op, record.MedicationRecordID, record.items));
}

int CMedicationManager::UpdateMedication(const CMedicationEntity &record)
{
    CToolsOperation op(DatabaseError, CToolsOperation::Writes);
    // Without its record, items would be orphans no query ever shows: nothing is written.
    bool exists = false;
    // Exists is checked first because an UPDATE of a missing row does not fail, and the items
    // would still be inserted. The old items are deleted before the new ones are written with
    // fresh IDs.
    const bool ok = CMedicationSet::Exists(op, record.MedicationRecordID, exists)
                    && (!exists
                        || (CMedicationSet::UpdateFirst(op, record)
                            && CMedicationItemSet::DeleteOfRecord(op, record.MedicationRecordID)
                            && InsertItems(op, record.MedicationRecordID, record.items)));
    return op.Finish(ok);
}

int CMedicationManager::DeleteMedication(qint32 recordID)
{
    CToolsOperation op(DatabaseError, CToolsOperation::Writes);
    // The items are deleted by record ID whether or not a record row matched.
    return op.Finish(CMedicationSet::DeleteFirst(op, recordID)
                     && CMedicationItemSet::DeleteOfRecord(op, recordID));
}

int CMedicationManager::QueryMedications(const CMedicationQuery &query,
                                         std::vector<CMedicationEntity> &records)
{
    CToolsOperation op(DatabaseError, CToolsOperation::Reads);
    // The database picks the period's rows by an index; the type and patient are tested here.
    const auto [from, until] = Period(query, vexa::platform::Clock::Now().date());
    std::vector<CMedicationEntity> found;
    std::vector<std::pair<qint32, CMedicationItemEntity>> items;
    // Both selects use the same range; the items of records that Matches drops are still read and
    // are skipped when attached.
    const bool ok = CMedicationSet::SelectDated(op, from, until,
                                                [&](CMedicationEntity &&record) {
                                                    if (Matches(query, record))
                                                        found.push_back(std::move(record));
                                                })
                    && CMedicationItemSet::SelectDated(
                        op, from, until, [&](qint32 recordID, CMedicationItemEntity &&item) {
                            items.emplace_back(recordID, std::move(item));
                        });
    const int result = op.Finish(ok);
    if (result != Ok)
        return result;
    // Both lists are in MedicationRecordID order; items of records that did not match are
    // passed over.
    vexa::tools::AttachInKeyOrder(
        found, items, [](const CMedicationEntity &r) { return r.MedicationRecordID; },
        [](CMedicationEntity & r) -> auto & { return r.items; });
    // The records are appended rather than replacing the vector, so records already in the
    // caller's vector stay ahead of these.
    records.insert(records.end(), std::make_move_iterator(found.begin()),
                   std::make_move_iterator(found.end()));
    return Ok;
}
