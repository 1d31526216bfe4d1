#pragma once

#include "tools/medicationentity.h"

#include <QAbstractTableModel>
#include <vector>

class CMedicationManager;

// The records dialog's list: one row per record found, in the order found. The "Date" column
// gives its date-time for sorting; Qt::UserRole holds the row's MedicationRecordID.
class CMedicationListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column
    {
        Date,
        PatientName,
        NRIC,
        Type,
        Description,
        ColumnCount
    };

    explicit CMedicationListModel(QObject *parent = nullptr);

    // The names of the items are taken from the engine now: a list shows what it was given.
    void SetRecords(const std::vector<CMedicationEntity> &records,
                    const CMedicationManager &engine);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    struct Row
    {
        qint32 id;
        QDateTime date;
        QString texts[ColumnCount];
    };
    std::vector<Row> m_rows;
};
