/*
 * Implements the combo-box cell editor. createEditor builds and fills a new combo from the stored
 * entries each time a cell is edited, setEditorData selects the cell's current text in it, and
 * setModelData writes the choice back to the model.
 */
#include "accountsgriddelegate.h"

#include <QComboBox>

CGridComboDelegate::CGridComboDelegate(std::vector<vexa::ui::accounts::ListEntry> entries,
                                       bool editable, QObject *parent, bool sorted)
    : QStyledItemDelegate(parent), m_entries(std::move(entries)), m_editable(editable),
      m_sorted(sorted)
{
}

QWidget *CGridComboDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                          const QModelIndex &) const
{
    auto *combo = new QComboBox(parent);
    combo->setEditable(m_editable);
    // NoInsert keeps typed text from being added to the list as a new item.
    combo->setInsertPolicy(QComboBox::NoInsert);
    if (m_sorted)
        vexa::ui::accounts::FillSorted(*combo, m_entries);
    else
        for (const auto &entry : m_entries)
            combo->addItem(entry.text, entry.data);
    return combo;
}

void CGridComboDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *combo = static_cast<QComboBox *>(editor);
    const QString text = index.data(Qt::DisplayRole).toString();
    // MatchFixedString matches without regard to case. When no item matches, findText gives -1 and
    // nothing is selected; an editable box still shows the cell's own text through setEditText.
    combo->setCurrentIndex(combo->findText(text, Qt::MatchFixedString));
    if (m_editable)
        combo->setEditText(text);
}

void CGridComboDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                      const QModelIndex &index) const
{
    auto *combo = static_cast<QComboBox *>(editor);
    if (m_editable) {
        model->setData(index, combo->currentText(), Qt::DisplayRole);
        return;
    }
    // An index below zero means no entry was chosen, so the cell's text and its UserRole data stay
    // as they were.
    if (combo->currentIndex() < 0)
        return;
    model->setData(index, combo->currentText(), Qt::DisplayRole);
    model->setData(index, combo->currentData(), Qt::UserRole);
}
