/*
 * Turns medication records, search settings and editor rows into texts, error messages and item
 * lists, apart from any window; only the description summary reaches the medication manager, for
 * item names by ID.
 */
#include "medicationrules.h"

#include "tools/medicationmanager.h"

namespace vexa::ui::medication {

QString TypeText(quint8 type)
{
    switch (type) {
    case CMedDescEntity::Medication:
        return QStringLiteral("Medication");
    case CMedDescEntity::XRay:
        return QStringLiteral("X-Ray");
    default:
        return {};
    }
}

QString DescriptionSummary(const CMedicationEntity &record, const CMedicationManager &engine)
{
    QStringList pieces;
    for (const CMedicationItemEntity &item : record.items) {
        CMedDescEntity name;
        name.MedicationID = item.MedicationItemID;
        // The engine fills the name by MedicationID; an empty Description is taken as a name no
        // longer in the list.
        engine.GetMedicationDesc(name);
        // For an item named Paracetamol with quantity "2" and one whose name was deleted, the
        // summary is "Paracetamol: 2".
        if (!name.Description.isEmpty())
            pieces << QStringLiteral("%1: %2").arg(name.Description, item.Quantity);
    }
    return pieces.join(QStringLiteral(", "));
}

QString SearchCheck(bool customPeriod, const QDateTime &from, const QDateTime &to,
                    bool recordTypeChosen)
{
    // The order matters only for a custom period; for today or this month the dates are not
    // compared.
    if (customPeriod && from > to)
        return QStringLiteral("End date should be greater than Start Date!");
    if (!recordTypeChosen)
        return QStringLiteral("Please select a valid record type!");
    return {};
}

QString NameCheck(const QString &name, bool typeChosen)
{
    if (name.isEmpty())
        return QStringLiteral("Please enter a valid name!");
    if (!typeChosen)
        return QStringLiteral("Please enter a valid type!");
    return {};
}

std::vector<CMedicationItemEntity> ItemsFromRows(const std::vector<ItemRow> &rows,
                                                 const std::function<qint32(const QString &)> &find)
{
    std::vector<CMedicationItemEntity> items;
    for (const ItemRow &row : rows) {
        CMedicationItemEntity item;
        if (row.medicationID)
            item.MedicationItemID = *row.medicationID;
        else if (!row.name.isEmpty())
            item.MedicationItemID = find(row.name);
        // A MedicationID of 0, held by the row or returned by find for an unknown name, drops the
        // row.
        if (item.MedicationItemID == 0)
            continue;
        item.Quantity = row.quantity;
        item.Dosage = row.dosage;
        item.Freq = row.freq;
        item.Timing = row.timing;
        item.ExpiryDate = row.expiryDate;
        items.push_back(item);
    }
    return items;
}

} // namespace vexa::ui::medication
