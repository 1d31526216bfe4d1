#include "fitcolumns.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QTableView>
#include <QTreeView>
#include <algorithm>

namespace vexa::ui {

namespace {

template <class View> void Fit(View *view, const std::vector<int> &minimums, int atMost)
{
    if (!view->model())
        return;
    for (int column = 0; column < view->model()->columnCount(); ++column) {
        const int least
            = column < int(minimums.size()) ? minimums[size_t(column)] : view->columnWidth(column);
        view->resizeColumnToContents(column); // the header's text and the rows shown
        view->setColumnWidth(column,
                             std::clamp(view->columnWidth(column), least, std::max(least, atMost)));
    }
}

} // namespace

void FitColumnsToContents(QTableView *view, const std::vector<int> &minimums, int atMost)
{
    Fit(view, minimums, atMost);
}

void FitColumnsToContents(QTreeView *view, const std::vector<int> &minimums, int atMost)
{
    Fit(view, minimums, atMost);
}

void SetColumnWidths(QTableView *view, const std::vector<int> &widths)
{
    QHeaderView *header = view->horizontalHeader();
    // The header measures a section with room for the arrow only while arrows are shown; a click
    // may show one on any column.
    const bool arrows = header->isSortIndicatorShown();
    header->setSortIndicatorShown(true);
    for (int column = 0; column < int(widths.size()); ++column)
        view->setColumnWidth(column,
                             std::max(widths[size_t(column)], header->sectionSizeHint(column)));
    header->setSortIndicatorShown(arrows);
}

} // namespace vexa::ui
