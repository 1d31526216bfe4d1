#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <QStyledItemDelegate>

// The import preview: row 0 is the mapping row (the field each column feeds, chosen from a list),
// the rows below are the file's data rows, editable in place. Holds the cells; the view shows
// any number of rows.
class CImportPreviewModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit CImportPreviewModel(QObject *parent = nullptr);

    void SetRows(QList<QStringList> rows, int columns, const QStringList &choices);
    const QList<QStringList> &Rows() const { return m_rows; }
    const QStringList &Mapping() const { return m_mapping; }
    const QStringList &Choices() const { return m_choices; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QList<QStringList> m_rows;
    QStringList m_mapping;
    QStringList m_choices;
    int m_columns = 0;
};

// The drop-down list of the mapping row's cells.
class CImportMappingDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;
};
