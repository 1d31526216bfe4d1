#pragma once

#include "accountsfill.h"

#include <QStyledItemDelegate>

// A grid cell edited in a combo box of the given entries, sorted unless asked to keep their
// order. Choose-only: the cell takes the chosen entry's text and keeps its data under
// Qt::UserRole; closing the list without a choice leaves the cell as it was. Type-or-choose: the
// cell takes whatever text the box holds.
class CGridComboDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    CGridComboDelegate(std::vector<vexa::ui::accounts::ListEntry> entries, bool editable,
                       QObject *parent = nullptr, bool sorted = true);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;

private:
    std::vector<vexa::ui::accounts::ListEntry> m_entries;
    bool m_editable;
    bool m_sorted;
};
