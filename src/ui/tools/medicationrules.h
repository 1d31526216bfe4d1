#pragma once

#include "tools/medicationentity.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class CMedicationManager;

// The rules of the medication windows, apart from the windows so that they can be tested
// without them.
namespace vexa::ui::medication {

// How the record list names a record type: "Medication" for 0, "X-Ray" for 1, nothing else.
QString TypeText(quint8 type);

// The record list's "Description": "name: quantity" of each item whose name is still in the
// list, joined by ", ". Items whose name was deleted are left out.
QString DescriptionSummary(const CMedicationEntity &record, const CMedicationManager &engine);

// The records dialog's search check: the first failing check's text, empty when it passes.
QString SearchCheck(bool customPeriod, const QDateTime &from, const QDateTime &to,
                    bool recordTypeChosen);

// The name list dialog's check for Add and Update.
QString NameCheck(const QString &name, bool typeChosen);

// One item row of the record editor as it stands: the name shown, the MedicationID the row holds
// (the name chosen from the list, or the one the row was loaded with, kept even when that name
// was deleted since and shows no text), and the five texts.
struct ItemRow
{
    QString name;
    std::optional<qint32> medicationID;
    QString quantity;
    QString dosage;
    QString freq;
    QString timing;
    QString expiryDate;
};

// The items the editor saves or prints, in row order: a row with a MedicationID keeps it; any
// other row's name is looked up (FindMedicationID), and a row without a name or with a name no
// entry has is left out without a word.
std::vector<CMedicationItemEntity>
ItemsFromRows(const std::vector<ItemRow> &rows, const std::function<qint32(const QString &)> &find);

} // namespace vexa::ui::medication
