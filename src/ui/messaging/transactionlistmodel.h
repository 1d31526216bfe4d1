#pragma once

#include "transactionlines.h"

#include <QAbstractTableModel>
#include <vector>

// The rows of one transaction list (InBox or OutBox) as the last search found them. Qt::UserRole
// gives a row's TransactionID; the date column gives its date-time for sorting.
class CTransactionListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column
    {
        Party,
        Message,
        DateTime,
        Status,
        Route,
        Terminal,
        ColumnCount
    };

    explicit CTransactionListModel(vexa::ui::messaging::Direction direction,
                                   QObject *parent = nullptr);

    void SetLines(std::vector<vexa::ui::messaging::TransactionLine> lines);
    const vexa::ui::messaging::TransactionLine &Line(int row) const { return m_lines[size_t(row)]; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    vexa::ui::messaging::Direction m_direction;
    std::vector<vexa::ui::messaging::TransactionLine> m_lines;
};
