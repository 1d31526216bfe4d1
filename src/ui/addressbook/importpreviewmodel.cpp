/*
 * Backs the import preview grid. Row 0 of the view is the mapping row, and view row r above 0 is
 * m_rows[r - 1], so every row index is shifted by one. SetRows replaces the data, the column count
 * and the allowed choices together and clears the mapping to one empty entry per column.
 * CImportMappingDelegate gives the mapping cells a combo box of those choices. setData accepts
 * only an empty text or a listed choice for a mapping cell, while data cells take any text.
 */
#include "importpreviewmodel.h"

#include <QBrush>
#include <QColor>
#include <QComboBox>

CImportPreviewModel::CImportPreviewModel(QObject *parent) : QAbstractTableModel(parent) {}

void CImportPreviewModel::SetRows(QList<QStringList> rows, int columns, const QStringList &choices)
{
    beginResetModel();
    m_rows = std::move(rows);
    m_columns = columns;
    m_choices = choices;
    // Mapping is sized to the new column count here, so a mapping from the previous file never
    // carries over.
    m_mapping = QStringList(columns, QString());
    endResetModel();
}

int CImportPreviewModel::rowCount(const QModelIndex &parent) const
{
    // One more than the data rows for the mapping row, so even an empty file shows a single row.
    return parent.isValid() ? 0 : int(m_rows.size()) + 1;
}

int CImportPreviewModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant CImportPreviewModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const int row = index.row(), column = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // value() returns an empty string past the end, so short rows and unset mappings display
        // blank instead of failing.
        return row == 0 ? m_mapping.value(column) : m_rows[row - 1].value(column);
    case Qt::BackgroundRole:
        return QBrush(row == 0 ? QColor(180, 180, 250) : QColor(250, 250, 150));
    default:
        return {};
    }
}

bool CImportPreviewModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    const int row = index.row(), column = index.column();
    const QString text = value.toString();
    if (row == 0) {
        if (!text.isEmpty() && !m_choices.contains(text))
            return false; // the mapping is chosen from the list only
        m_mapping[column] = text;
    } else {
        QStringList &cells = m_rows[row - 1];
        // A data row shorter than the edited column is padded with empty cells first: editing
        // column 4 of a 2-cell row makes it 5 cells.
        while (cells.size() <= column)
            cells.append(QString());
        cells[column] = text;
    }
    Q_EMIT dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

Qt::ItemFlags CImportPreviewModel::flags(const QModelIndex &index) const
{
    // Every cell, mapping row included, is editable; which editor appears is decided by the
    // delegate.
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

QWidget *CImportMappingDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                              const QModelIndex &index) const
{
    const auto *model = qobject_cast<const CImportPreviewModel *>(index.model());
    // Data rows, or a model of another type, keep the default text editor.
    if (index.row() != 0 || !model)
        return QStyledItemDelegate::createEditor(parent, option, index);
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QStringLiteral("mappingCombo%1").arg(index.column()));
    // The leading empty item lets a column be mapped to nothing, which setData accepts.
    combo->addItem(QString());
    combo->addItems(model->Choices());
    // Committing on activation stores a choice as soon as it is picked, without waiting for the
    // editor to lose focus.
    connect(combo, &QComboBox::activated, this, [this, combo] {
        Q_EMIT const_cast<CImportMappingDelegate *>(this)->commitData(combo);
    });
    return combo;
}

void CImportMappingDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *combo = qobject_cast<QComboBox *>(editor); combo && index.row() == 0)
        combo->setCurrentIndex(std::max(0, combo->findText(index.data().toString())));
    else
        QStyledItemDelegate::setEditorData(editor, index);
}

void CImportMappingDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                          const QModelIndex &index) const
{
    if (auto *combo = qobject_cast<QComboBox *>(editor); combo && index.row() == 0)
        model->setData(index, combo->currentText());
    else
        QStyledItemDelegate::setModelData(editor, model, index);
}
