/*
 * A list view over its own CheckListModel member that reports selection moves as SelectionChanged.
 * SetCurSel moves the selection in code without that signal. With extended selection,
 * OnCheckToggled copies a user's tick on a selected line to every selected line, and m_spreading
 * shuts out re-entry while it copies.
 */
#include "contactchecklist.h"

#include <QSignalBlocker>

CContactCheckList::CContactCheckList(QWidget *parent) : QListView(parent)
{
    setModel(&m_model);
    // Every line is taken to be as tall as the first.
    setUniformItemSizes(true); // lays out 100,000 lines without measuring each
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(&m_model, &vexa::ui::CheckListModel::CheckToggled, this,
            &CContactCheckList::OnCheckToggled);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { Q_EMIT SelectionChanged(); });
}

int CContactCheckList::GetCurSel() const
{
    const QModelIndexList selected = selectionModel()->selectedRows();
    return selected.isEmpty() ? -1 : selected.front().row();
}

void CContactCheckList::SetCurSel(int row)
{
    // Blocking this view's own signals keeps the lambda's SelectionChanged from firing; the
    // selection model's signals still go out.
    const QSignalBlocker quiet(this);
    if (row < 0 || row >= m_model.Count()) {
        selectionModel()->clear();
        return;
    }
    const QModelIndex at = m_model.index(row);
    selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect);
    scrollTo(at);
}

void CContactCheckList::OnCheckToggled(int row, bool checked)
{
    // Acts only when the toggled line is itself part of an extended selection; otherwise the tick
    // stays on that one line.
    if (m_spreading || selectionMode() != QAbstractItemView::ExtendedSelection
        || !selectionModel()->isRowSelected(row, {}))
        return;
    m_spreading = true;
    for (const QModelIndex &selected : selectionModel()->selectedRows())
        m_model.SetChecked(selected.row(), checked);
    m_spreading = false;
}
