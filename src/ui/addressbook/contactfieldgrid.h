#pragma once

#include "addressbook/contactfield.h"
#include "addressbook/user.h"

#include <QList>
#include <QTableWidget>

// The contact page's editor grid: one row per field of the contact-info layout, the field's name
// on the left and an editor for its value on the right, built from whatever layout the address
// book uses. Text values are edited in place (several lines where the field is higher than one
// line), choice values from a drop-down list of the field's choices, dates from a date editor;
// Delete empties a text or date value. Values go to and come from the contact's columns by each
// field's kind and column.
class CContactFieldGrid : public QTableWidget
{
    Q_OBJECT
public:
    static constexpr int RowHeightPerLine = 20;
    static constexpr int DateRowHeight = 25;
    static constexpr int DateRole = Qt::UserRole; // a date row's value, null when unset

    explicit CContactFieldGrid(QWidget *parent = nullptr);

    // One row per field; date values start at the current date and time.
    void SetupFieldGrid(const QList<CContactField> &fields);
    int FieldCount() const { return int(m_fields.size()); }
    const CContactField &Field(int row) const { return m_fields[row]; }

    // Every value cell to the contact's columns, and back.
    void ShowContact(const CUser &contact);
    void ReadContact(CUser &contact) const;
    // Every value empty: empty choices read back as -1, empty dates as unset.
    void ClearValues();

    // The value cell's text (a date as shown).
    QString ValueText(int row) const;
    void SetValueText(int row, const QString &text);
    QDateTime DateValue(int row) const;
    void SetDateValue(int row, const QDateTime &date);

    // How a date value is shown: "%B %d, %Y" in English, e.g. "March 05, 2014".
    static QString DateText(const QDateTime &date);
    // The position of the text among the choices (exact, case-sensitive), -1 when none.
    static long ChoiceIndex(const CContactField &field, const QString &text);

Q_SIGNALS:
    // A person changed a value.
    void ValueEdited(int row);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QTableWidgetItem *ValueItem(int row) const { return item(row, 1); }
    void OnItemChanged(QTableWidgetItem *changed);

    QList<CContactField> m_fields;
    bool m_filling = false;
};
