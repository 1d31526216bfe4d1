/*
 * Stores and reads medication records, without their items, in the Medication table through the
 * caller's CToolsOperation. RecordColumns and RecordValues fix one order for the six columns
 * besides the key. Insert places these after the key and UpdateFirst places them before it, so the
 * placeholders line up in both. Exists and SelectDated read through Select callbacks, and Indexes
 * adds one index on the key and one on Date for the date-range select.
 */
#include "medicationset.h"

#include "toolsoperation.h"

#include <QSqlQuery>

using vexa::platform::ColumnKind;
using vexa::platform::Database;
using vexa::platform::Schema;

namespace {

// Every column but the key, in the order of the statements below.
const char *const RecordColumns
    = "\"MedicationTypeID\", \"Date\", \"PatientID\", \"PatientName\", \"NRIC\", \"ApptBookID\"";

// The date is converted to local time before it goes to the database; the manager's period bounds
// come from QDate::startOfDay, which also gives local midnights.
QVariantList RecordValues(const CMedicationEntity &r)
{
    return {int(r.MedicationTypeID),
            Database::ToDb(r.Date.toLocalTime()),
            r.PatientID,
            r.PatientName,
            r.NRIC,
            r.ApptBookID};
}

} // namespace

vexa::platform::TableSpec CMedicationSet::Spec()
{
    return {QString::fromLatin1(Table),
            {{"MedicationRecordID", ColumnKind::Integer},
             {"MedicationTypeID", ColumnKind::SmallInteger},
             {"Date", ColumnKind::DateTime},
             {"PatientID", ColumnKind::Integer},
             {"PatientName", ColumnKind::Text},
             {"NRIC", ColumnKind::Text},
             {"ApptBookID", ColumnKind::Integer}},
            {}};
}

QStringList CMedicationSet::Indexes()
{
    return {Schema::CreateIndex(Table, "MedicationByID", {"MedicationRecordID"}),
            Schema::CreateIndex(Table, "MedicationByDate", {"Date"})};
}

bool CMedicationSet::Insert(CToolsOperation &op, const CMedicationEntity &record)
{
    // The key comes first, then RecordValues: seven values for seven placeholders.
    return op.Exec(QStringLiteral("INSERT INTO \"Medication\" (\"MedicationRecordID\", %1) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?)")
                       .arg(QLatin1String(RecordColumns)),
                   QVariantList{record.MedicationRecordID} + RecordValues(record));
}

bool CMedicationSet::UpdateFirst(CToolsOperation &op, const CMedicationEntity &record)
{
    // Here the key comes last, after the six SET values, bound to the condition that FirstRowWhere
    // builds.
    return op.Exec(QStringLiteral("UPDATE \"Medication\" SET \"MedicationTypeID\" = ?, "
                                  "\"Date\" = ?, \"PatientID\" = ?, \"PatientName\" = ?, "
                                  "\"NRIC\" = ?, \"ApptBookID\" = ? WHERE ")
                       + CToolsOperation::FirstRowWhere(Table, "MedicationRecordID"),
                   RecordValues(record) + QVariantList{record.MedicationRecordID});
}

bool CMedicationSet::DeleteFirst(CToolsOperation &op, qint32 recordID)
{
    return op.Exec(QStringLiteral("DELETE FROM \"Medication\" WHERE ")
                       + CToolsOperation::FirstRowWhere(Table, "MedicationRecordID"),
                   {recordID});
}

bool CMedicationSet::Exists(CToolsOperation &op, qint32 recordID, bool &exists)
{
    // exists is cleared first, so a query with no row leaves it false; the callback returns false
    // to stop Select after the first row.
    exists = false;
    return op.Select(QStringLiteral("SELECT 1 FROM \"Medication\" WHERE \"MedicationRecordID\" = ? "
                                    "LIMIT 1"),
                     {recordID}, [&](const QSqlQuery &) {
                         exists = true;
                         return false;
                     });
}

bool CMedicationSet::SelectDated(CToolsOperation &op, const QDateTime &from, const QDateTime &until,
                                 const std::function<void(CMedicationEntity &&)> &onRecord)
{
    // The range is half-open: a record stamped exactly at `until` belongs to the next period, so
    // adjacent periods never share a record.
    return op.Select(QStringLiteral("SELECT \"MedicationRecordID\", %1 FROM \"Medication\" "
                                    "WHERE \"Date\" >= ? AND \"Date\" < ? "
                                    "ORDER BY \"MedicationRecordID\", ")
                             .arg(QLatin1String(RecordColumns))
                         + CToolsOperation::TableOrder(),
                     {Database::ToDb(from), Database::ToDb(until)}, [&](const QSqlQuery &row) {
                         CMedicationEntity r;
                         r.MedicationRecordID = row.value(0).toInt();
                         // The type is narrowed back to quint8, the reverse of the int widening in
                         // RecordValues.
                         r.MedicationTypeID = quint8(row.value(1).toUInt());
                         // DateFromDb reads back the value that Database::ToDb stored in
                         // RecordValues.
                         r.Date = Database::DateFromDb(row.value(2));
                         r.PatientID = row.value(3).toInt();
                         r.PatientName = row.value(4).toString();
                         r.NRIC = row.value(5).toString();
                         r.ApptBookID = row.value(6).toInt();
                         onRecord(std::move(r));
                         return true;
                     });
}
