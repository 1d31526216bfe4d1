/*
 * Holds the medication records window's rows: SetRecords turns each record into its five display
 * texts, its ID and its date once, and data serves those copies, so the model keeps no link to the
 * records or the engine.
 */
#include "medicationlistmodel.h"

#include "accountsrules.h"
#include "medicationrules.h"
#include "ui/widgets/sortlistproxy.h"

CMedicationListModel::CMedicationListModel(QObject *parent) : QAbstractTableModel(parent) {}

void CMedicationListModel::SetRecords(const std::vector<CMedicationEntity> &records,
                                      const CMedicationManager &engine)
{
    // The reset tells the view every old row is gone, so stale indexes are not used.
    beginResetModel();
    m_rows.clear();
    for (const CMedicationEntity &record : records)
        m_rows.push_back({record.MedicationRecordID,
                          record.Date,
                          {vexa::ui::accounts::DateText(record.Date), record.PatientName,
                           record.NRIC, vexa::ui::medication::TypeText(record.MedicationTypeID),
                           vexa::ui::medication::DescriptionSummary(record, engine)}});
    endResetModel();
}

int CMedicationListModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: no index has children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int CMedicationListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant CMedicationListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()) || index.column() >= ColumnCount)
        return {};
    const Row &row = m_rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return row.texts[index.column()];
    case Qt::UserRole:
        return row.id;
    case vexa::ui::SortValueRole:
        // Only the Date column offers a sort value, its QDateTime; other columns give none for
        // this role.
        return index.column() == Date ? QVariant(row.date) : QVariant();
    default:
        return {};
    }
}

QVariant CMedicationListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const char *const headers[ColumnCount]
        = {"Date", "Patient Name", "NRIC", "Type", "Description"};
    // Anything but the horizontal display texts falls back to the base class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0
        || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    return QString::fromLatin1(headers[section]);
}
