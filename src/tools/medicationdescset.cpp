/*
 * Maps CMedDescEntity to rows of the MedicationDesc table through the caller's CToolsOperation.
 * Spec gives the three-column layout, ReadAll streams each row into a callback, and Insert,
 * UpdateFirst and DeleteFirst write rows. None of these calls finishes the operation; the caller
 * does that, and CMedicationManager changes its in-memory name list only after the operation has
 * finished Ok.
 */
#include "medicationdescset.h"

#include "toolsoperation.h"

#include <QSqlQuery>

using vexa::platform::ColumnKind;

vexa::platform::TableSpec CMedicationDescSet::Spec()
{
    // The column names and kinds here must match the quoted names in the statements below, since
    // each statement spells its columns out itself.
    return {QString::fromLatin1(Table),
            {{"MedicationID", ColumnKind::Integer},
             {"MedicationType", ColumnKind::SmallInteger},
             {"Description", ColumnKind::Text}},
            {}};
}

bool CMedicationDescSet::ReadAll(CToolsOperation &op,
                                 const std::function<void(CMedDescEntity &&)> &onEntry)
{
    return op.Select(QStringLiteral("SELECT \"MedicationID\", \"MedicationType\", \"Description\" "
                                    "FROM \"MedicationDesc\" ORDER BY ")
                         + CToolsOperation::TableOrder(),
                     {}, [&](const QSqlQuery &row) {
                         CMedDescEntity entry;
                         entry.MedicationID = row.value(0).toInt();
                         // The type is read as unsigned and narrowed to the entity's quint8, the
                         // reverse of the int widening in Insert and UpdateFirst.
                         entry.MedicationType = quint8(row.value(1).toUInt());
                         entry.Description = row.value(2).toString();
                         onEntry(std::move(entry));
                         // Returning true asks Select to go on to the next row.
                         return true;
                     });
}

bool CMedicationDescSet::Insert(CToolsOperation &op, const CMedDescEntity &entry)
{
    return op.Exec(QStringLiteral("INSERT INTO \"MedicationDesc\" (\"MedicationID\", "
                                  "\"MedicationType\", \"Description\") VALUES (?, ?, ?)"),
                   {entry.MedicationID, int(entry.MedicationType), entry.Description});
}

bool CMedicationDescSet::UpdateFirst(CToolsOperation &op, const CMedDescEntity &entry)
{
    // Parameters follow the placeholders: the two SET values first, then the ID bound by the
    // condition FirstRowWhere builds, so only one row changes even when the ID appears twice.
    return op.Exec(QStringLiteral("UPDATE \"MedicationDesc\" SET \"MedicationType\" = ?, "
                                  "\"Description\" = ? WHERE ")
                       + CToolsOperation::FirstRowWhere(Table, "MedicationID"),
                   {int(entry.MedicationType), entry.Description, entry.MedicationID});
}

bool CMedicationDescSet::DeleteFirst(CToolsOperation &op, qint32 medicationID)
{
    return op.Exec(QStringLiteral("DELETE FROM \"MedicationDesc\" WHERE ")
                       + CToolsOperation::FirstRowWhere(Table, "MedicationID"),
                   {medicationID});
}
