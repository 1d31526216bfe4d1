/*
 * Supplies a Qt table model built from two vectors, one of columns and one of contacts. Each
 * vector is replaced whole between beginResetModel and endResetModel, so attached views drop every
 * cached row and header. Cells are formatted only when data asks for them: FieldText reads the
 * contact's column by the field's kind, turning a choice into its choice text and a date into the
 * grid's date text. Every cell offers the contact's ID on UserIDRole. Date columns also give their
 * raw date on SortValueRole, so a sorting proxy can order them by date rather than by the shown
 * text.
 */
#include "contacttablemodel.h"

#include "addressbook/contactinfo.h"
#include "contactfieldgrid.h"
#include "ui/widgets/sortlistproxy.h"

namespace vexa::ui {

ContactTableModel::ContactTableModel(QObject *parent) : QAbstractTableModel(parent) {}

void ContactTableModel::SetColumns(std::vector<Column> columns)
{
    beginResetModel();
    m_columns = std::move(columns);
    endResetModel();
}

// Builds one column per field, in the given order, each headed by the field's name; an empty list
// leaves the model with no columns.
void ContactTableModel::SetFieldColumns(const QList<CContactField> &fields)
{
    std::vector<Column> columns;
    for (const CContactField &field : fields)
        columns.push_back({field.Name, field});
    SetColumns(std::move(columns));
}

void ContactTableModel::Fill(std::vector<CUser> contacts)
{
    beginResetModel();
    m_contacts = std::move(contacts);
    endResetModel();
}

int ContactTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_contacts.size());
}

int ContactTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QString ContactTableModel::FieldText(const CContactField &field, const CUser &contact)
{
    const unsigned column = unsigned(field.Column);
    switch (field.Type) {
    case FieldChoice:
        return CContactInfo::ChoiceText(field, contact.GetIntColumn(column));
    case FieldDate:
        return CContactFieldGrid::DateText(contact.GetDateColumn(column));
    default:
        return contact.GetStrColumn(column);
    }
}

QVariant ContactTableModel::data(const QModelIndex &index, int role) const
{
    // An index out of range gets an empty variant instead of a read past the vectors, for example
    // a view asking for row 5 after Fill left 3 contacts.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const CUser &contact = m_contacts[size_t(index.row())];
    const Column &column = m_columns[size_t(index.column())];
    switch (role) {
    case Qt::DisplayRole:
        return column.field ? FieldText(*column.field, contact) : QString();
    case UserIDRole:
        return qint64(contact.UserID);
    case SortValueRole:
        // Only date columns give a sort value; every other column returns an empty variant here.
        if (column.field && column.field->Type == FieldDate)
            return contact.GetDateColumn(unsigned(column.field->Column));
        return {};
    default:
        return {};
    }
}

QVariant ContactTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    if (role == Qt::DisplayRole)
        return m_columns[size_t(section)].header;
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

} // namespace vexa::ui
