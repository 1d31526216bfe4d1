#pragma once

#include "sortheaderctrl.h"
#include "sortlistproxy.h"

#include <QTableView>
#include <array>

// A report list that sorts by a column when its header is clicked: the first click after
// creation sorts descending, every further click (on any column) the other way; the header's
// sort indicator shows the order just applied. The view shows any model (the transaction lists
// bring 100,000 rows) through its own sorting proxy: model() is the proxy, SourceModel() the one
// given to setModel.
class CSortListCtrl : public QTableView
{
    Q_OBJECT
public:
    static constexpr int MaxColumns = 255;

    explicit CSortListCtrl(QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model) override;
    QAbstractItemModel *SourceModel() const { return m_proxy.sourceModel(); }
    // The source model's row of a row as shown.
    int SourceRow(int viewRow) const;
    QModelIndex MapToSource(const QModelIndex &viewIndex) const
    {
        return m_proxy.mapToSource(viewIndex);
    }

    // How each column compares (vexa::ui::SortColumnKind); all text until the owning dialog sets
    // its date and number columns. Columns past the table, and unknown kinds, sort as text.
    std::array<int, MaxColumns> ColumnType{};

    // What a click on the column's header does.
    void OnColumnClick(int column);
    int SortColumn() const { return m_sortColumn; }
    bool IsReverse() const { return m_reverse; }
    CSortHeaderCtrl *Header() const { return m_header; }

private:
    CSortHeaderCtrl *m_header;
    vexa::ui::SortListProxy m_proxy;
    bool m_reverse = false;
    int m_sortColumn = -1;
};
