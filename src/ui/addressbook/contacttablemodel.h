#pragma once

#include "addressbook/contactfield.h"
#include "addressbook/user.h"

#include <QAbstractTableModel>
#include <optional>
#include <vector>

namespace vexa::ui {

// Found contacts as a report list: one row per contact, one column per layout field. Values are
// formatted when shown, so a search that finds the whole address book lists it at once; a date
// column also gives its date for sorting.
class ContactTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int UserIDRole = Qt::UserRole;

    struct Column
    {
        QString header;
        std::optional<CContactField> field; // none: an empty column
    };

    explicit ContactTableModel(QObject *parent = nullptr);

    void SetColumns(std::vector<Column> columns);
    // The layout's fields, each headed by its name.
    void SetFieldColumns(const QList<CContactField> &fields);
    void Fill(std::vector<CUser> contacts);
    void Clear() { Fill({}); }

    const CUser &Contact(int row) const { return m_contacts[size_t(row)]; }
    long UserID(int row) const { return m_contacts[size_t(row)].UserID; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // A field's value as the lists show it: the text, the choice's text (empty when unset or
    // outside the choices), the date as "%B %d, %Y" in English (empty when unset).
    static QString FieldText(const CContactField &field, const CUser &contact);

private:
    std::vector<Column> m_columns;
    std::vector<CUser> m_contacts;
};

} // namespace vexa::ui
