#pragma once

#include "tools/mcitem.h"

#include <QAbstractTableModel>
#include <vector>

// The certificate search's list: one row per document found, in the order found. The date
// columns give their date-times for sorting; Qt::UserRole holds the row's MCId.
class CMCListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column
    {
        RefNo,
        Date,
        PatientName,
        Type,
        NumOfDays,
        StartDate,
        EndDate,
        StartTime,
        EndTime,
        ColumnCount
    };

    explicit CMCListModel(QObject *parent = nullptr);

    void SetItems(std::vector<CMCItem> items);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    std::vector<CMCItem> m_items;
};
