/*
 * Keeps a list of text-and-ID lines sorted by case-folded text, with one tick per line, for a list
 * view to show. Fill sorts the given entries through an index order and moves them into m_entries.
 * It then clears every tick and rebuilds m_firstRow, all inside one model reset, so views redraw
 * once. m_entries and m_checked stay the same length, and each tick change emits dataChanged for
 * CheckStateRole. CheckToggled comes only from setData, which is the view's path.
 */
#include "checklistmodel.h"

#include <algorithm>
#include <numeric>

namespace vexa::ui {

CheckListModel::CheckListModel(QObject *parent) : QAbstractListModel(parent) {}

// Returns a permutation rather than sorted texts, so Fill can move whole entries by it. For
// example "b", "A", "a" fold to "b", "a", "a" and give the order 1, 2, 0: the stable sort keeps
// "A" ahead of "a" because their keys are equal.
std::vector<int> CheckListModel::SortedOrder(const std::vector<QString> &texts)
{
    // Case folded once per text, not once per comparison.
    std::vector<QString> keys;
    keys.reserve(texts.size());
    for (const QString &text : texts)
        keys.push_back(text.toCaseFolded());
    std::vector<int> order(texts.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&keys](int a, int b) { return keys[size_t(a)] < keys[size_t(b)]; });
    return order;
}

void CheckListModel::Fill(std::vector<CheckListEntry> entries)
{
    std::vector<QString> texts;
    texts.reserve(entries.size());
    for (const CheckListEntry &entry : entries)
        texts.push_back(entry.text);
    const std::vector<int> order = SortedOrder(texts);
    beginResetModel();
    m_entries.clear();
    m_entries.reserve(entries.size());
    // Entries are moved out, so the vector that was passed in is left with moved-from texts.
    for (int position : order)
        m_entries.push_back(std::move(entries[size_t(position)]));
    // Every tick starts cleared, even for an ID that was ticked before the refill.
    m_checked.assign(m_entries.size(), 0);
    m_firstRow.clear();
    m_firstRow.reserve(qsizetype(m_entries.size()));
    // Walking from the bottom up lets each insert overwrite a later row, so an ID ends mapped to
    // its topmost row: an ID at rows 2 and 5 maps to 2.
    for (int row = int(m_entries.size()) - 1; row >= 0; --row)
        m_firstRow.insert(m_entries[size_t(row)].id, row);
    endResetModel();
}

int CheckListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : Count();
}

QVariant CheckListModel::data(const QModelIndex &index, int role) const
{
    // An index past the end gives an empty value instead of reading beyond the vectors.
    if (!index.isValid() || index.row() >= Count())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return Text(index.row());
    case Qt::CheckStateRole:
        return Checked(index.row()) ? Qt::Checked : Qt::Unchecked;
    case IDRole:
        return qint64(ItemData(index.row()));
    default:
        return {};
    }
}

bool CheckListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid() || index.row() >= Count())
        return false;
    // Anything but Qt::Checked, Qt::PartiallyChecked included, counts as unticked.
    const bool checked = value.toInt() == Qt::Checked;
    SetChecked(index.row(), checked);
    // Emitted even when the tick was already in that state, because SetChecked's early return is
    // not reported back.
    Q_EMIT CheckToggled(index.row(), checked);
    return true;
}

Qt::ItemFlags CheckListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
}

void CheckListModel::SetChecked(int row, bool checked)
{
    // Out-of-range rows and unchanged ticks return without a dataChanged signal.
    if (row < 0 || row >= Count() || Checked(row) == checked)
        return;
    m_checked[size_t(row)] = checked ? 1 : 0;
    const QModelIndex at = index(row);
    Q_EMIT dataChanged(at, at, {Qt::CheckStateRole});
}

void CheckListModel::SetAllChecked(bool checked)
{
    // Without this guard, index(Count() - 1) would be index(-1).
    if (m_checked.empty())
        return;
    std::fill(m_checked.begin(), m_checked.end(), checked ? 1 : 0);
    Q_EMIT dataChanged(index(0), index(Count() - 1), {Qt::CheckStateRole});
}

void CheckListModel::SetChecksByID(const std::function<bool(long id)> &ticked)
{
    if (m_entries.empty())
        return;
    for (size_t row = 0; row < m_entries.size(); ++row)
        m_checked[row] = ticked(m_entries[row].id) ? 1 : 0;
    // One dataChanged over rows 0 to Count() - 1 stands in for a signal per line.
    Q_EMIT dataChanged(index(0), index(Count() - 1), {Qt::CheckStateRole});
}

int CheckListModel::FindItemData(long id) const
{
    return m_firstRow.value(id, -1);
}

std::vector<long> CheckListModel::CheckedIDs() const
{
    std::vector<long> ids;
    for (size_t row = 0; row < m_entries.size(); ++row)
        if (m_checked[row])
            ids.push_back(m_entries[row].id);
    return ids;
}

} // namespace vexa::ui
