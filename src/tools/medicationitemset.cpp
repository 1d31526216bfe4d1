/*
 * Stores and reads the items of medication records in the MedicationItem table, each row carrying
 * the MedicationRecordID of its record beside the item's own fields. Insert writes one item under
 * a given record ID, DeleteOfRecord removes every item of a record, and SelectDated reads the
 * items of the records dated in a range by asking the Medication table which record IDs fall in
 * it. The shared ItemColumns list keeps the column order of the INSERT and the SELECT in step with
 * the value positions the reader expects.
 */
#include "medicationitemset.h"

#include "toolsoperation.h"

#include <QSqlQuery>

using vexa::platform::ColumnKind;
using vexa::platform::Database;
using vexa::platform::Schema;

namespace {

// Every column but the record's ID, in the order of the statements below.
const char *const ItemColumns = "\"MedicationItemRecordID\", \"MedicationItemID\", \"Quantity\", "
                                "\"Dosage\", \"Freq\", \"Timing\", \"ExpiryDate\"";

} // namespace

vexa::platform::TableSpec CMedicationItemSet::Spec()
{
    return {QString::fromLatin1(Table),
            {{"MedicationRecordID", ColumnKind::Integer},
             {"MedicationItemRecordID", ColumnKind::Integer},
             {"MedicationItemID", ColumnKind::Integer},
             {"Quantity", ColumnKind::Text},
             {"Dosage", ColumnKind::Text},
             {"Freq", ColumnKind::Text},
             {"Timing", ColumnKind::Text},
             {"ExpiryDate", ColumnKind::Text}},
            {}};
}

QStringList CMedicationItemSet::Indexes()
{
    // The index on MedicationRecordID serves both the DeleteOfRecord condition and the IN lookup
    // in SelectDated.
    return {Schema::CreateIndex(Table, "MedicationItemByRecordID", {"MedicationRecordID"})};
}

bool CMedicationItemSet::Insert(CToolsOperation &op, qint32 recordID,
                                const CMedicationItemEntity &item)
{
    // The record ID comes first, then the seven ItemColumns, matching the eight placeholders in
    // that order.
    return op.Exec(QStringLiteral("INSERT INTO \"MedicationItem\" (\"MedicationRecordID\", %1) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
                       .arg(QLatin1String(ItemColumns)),
                   {recordID, item.MedicationItemRecordID, item.MedicationItemID, item.Quantity,
                    item.Dosage, item.Freq, item.Timing, item.ExpiryDate});
}

bool CMedicationItemSet::DeleteOfRecord(CToolsOperation &op, qint32 recordID)
{
    return op.Exec(
        QStringLiteral("DELETE FROM \"MedicationItem\" WHERE \"MedicationRecordID\" = ?"),
        {recordID});
}

bool CMedicationItemSet::SelectDated(
    CToolsOperation &op, const QDateTime &from, const QDateTime &until,
    const std::function<void(qint32, CMedicationItemEntity &&)> &onItem)
{
    // The date test runs on the Medication table, so item rows need no date of their own; ordering
    // by record ID first lets the manager attach items to their records in a single pass.
    return op.Select(QStringLiteral("SELECT \"MedicationRecordID\", %1 FROM \"MedicationItem\" "
                                    "WHERE \"MedicationRecordID\" IN (SELECT "
                                    "\"MedicationRecordID\" FROM \"Medication\" WHERE "
                                    "\"Date\" >= ? AND \"Date\" < ?) "
                                    "ORDER BY \"MedicationRecordID\", ")
                             .arg(QLatin1String(ItemColumns))
                         + CToolsOperation::TableOrder(),
                     {Database::ToDb(from), Database::ToDb(until)}, [&](const QSqlQuery &row) {
                         CMedicationItemEntity item;
                         // Column 0 is the record ID, passed to the callback beside the item, so
                         // values 1 to 7 follow the ItemColumns order.
                         item.MedicationItemRecordID = row.value(1).toInt();
                         item.MedicationItemID = row.value(2).toInt();
                         item.Quantity = row.value(3).toString();
                         item.Dosage = row.value(4).toString();
                         item.Freq = row.value(5).toString();
                         item.Timing = row.value(6).toString();
                         item.ExpiryDate = row.value(7).toString();
                         onItem(row.value(0).toInt(), std::move(item));
                         return true;
                     });
}
