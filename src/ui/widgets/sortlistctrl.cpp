#include "sortlistctrl.h"

CSortListCtrl::CSortListCtrl(QWidget *parent)
    : QTableView(parent), m_header(new CSortHeaderCtrl(this))
{
    setHorizontalHeader(m_header);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setShowGrid(false);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    connect(m_header, &QHeaderView::sectionClicked, this, &CSortListCtrl::OnColumnClick);
    QTableView::setModel(&m_proxy);
}

void CSortListCtrl::setModel(QAbstractItemModel *model)
{
    m_proxy.setSourceModel(model);
    // The proxy stays the view's model; selection models follow the source's resets.
    if (QTableView::model() != &m_proxy)
        QTableView::setModel(&m_proxy);
}

int CSortListCtrl::SourceRow(int viewRow) const
{
    return m_proxy.mapToSource(m_proxy.index(viewRow, 0)).row();
}

void CSortListCtrl::OnColumnClick(int column)
{
    if (column < 0)
        return;
    // The order applied is ascending while reverse is (still) unset, as the arrow shows.
    const Qt::SortOrder order = m_reverse ? Qt::AscendingOrder : Qt::DescendingOrder;
    m_reverse = !m_reverse;
    m_sortColumn = column;
    const int kind = column < MaxColumns ? ColumnType[size_t(column)] : vexa::ui::SortAsText;
    m_header->SetSortArrow(column, order == Qt::AscendingOrder);
    m_proxy.SortBy(column, kind, order);
}
