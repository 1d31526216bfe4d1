#include "fitcolumns.h"

#include <QAbstractItemModel>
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

} // namespace vexa::ui
