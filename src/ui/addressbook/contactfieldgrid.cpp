/*
 * A two-column table of a contact's fields: names in column 0, read-only, and values in column 1.
 * Values are edited through FieldEditDelegate, which picks a combo box, a date edit, a plain text
 * edit or the default editor by the field's kind. SetupFieldGrid must run first, because it stores
 * the field list that Field, ShowContact, ReadContact and the delegate all index by row. A date
 * lives twice, as a QDateTime under DateRole and as text in DateFormat; DateValue uses the role
 * only while the text is not empty. m_filling keeps code-made changes from reaching ValueEdited.
 */
#include "contactfieldgrid.h"

#include "addressbook/contactinfo.h"
#include "platform/clock.h"
#include "ui/widgets/fitcolumns.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QPlainTextEdit>
#include <QStyledItemDelegate>

namespace {

const QColor NameBackground(138, 146, 196);
const QColor ValueBackground(186, 223, 224);
const QColor GridBackground(190, 197, 135);
constexpr int NameColumnWidth = 125;
constexpr int ValueColumnWidth = 225;
// "dd" always gives two digits, so the third day of a month shows as 03.
const QString DateFormat = QStringLiteral("MMMM dd, yyyy");

// Edits a value cell by its field's kind.
class FieldEditDelegate : public QStyledItemDelegate
{
public:
    explicit FieldEditDelegate(CContactFieldGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        const CContactField &field = m_grid->Field(index.row());
        switch (field.Type) {
        case FieldChoice: {
            auto *combo = new QComboBox(parent); // a drop-down list: only listed texts
            combo->addItems(field.Choices);
            return combo;
        }
        case FieldDate: {
            auto *edit = new QDateEdit(parent);
            // The editor uses the same English locale and format as DateText, so it reads and
            // shows month names the way the cell does.
            edit->setLocale(QLocale(QLocale::English));
            edit->setDisplayFormat(DateFormat);
            edit->setCalendarPopup(true);
            return edit;
        }
        default:
            // Fields of more than one line get a plain text editor that takes line breaks; the
            // rest fall back to the default line edit.
            if (field.Lines > 1)
                return new QPlainTextEdit(parent);
            return QStyledItemDelegate::createEditor(parent, option, index);
        }
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            // A text that is not among the choices makes findText give -1, which leaves the combo
            // with no current item.
            combo->setCurrentIndex(combo->findText(index.data().toString(), Qt::MatchExactly));
        } else if (auto *date = qobject_cast<QDateEdit *>(editor)) {
            const QDateTime value = index.data(CContactFieldGrid::DateRole).toDateTime();
            // An empty date opens the editor at today's date.
            date->setDate(value.isValid() ? value.date() : vexa::platform::Clock::Now().date());
        } else if (auto *text = qobject_cast<QPlainTextEdit *>(editor)) {
            text->setPlainText(index.data().toString());
        } else {
            QStyledItemDelegate::setEditorData(editor, index);
        }
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override
    {
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            // With no current item nothing is written, so the cell keeps its old text.
            if (combo->currentIndex() >= 0)
                model->setData(index, combo->currentText());
        } else if (auto *date = qobject_cast<QDateEdit *>(editor)) {
            // The time of day the value had stays; a new value starts at midnight.
            const QDateTime old = index.data(CContactFieldGrid::DateRole).toDateTime();
            const QDateTime value(date->date(), old.isValid() ? old.time() : QTime(0, 0));
            // Goes through SetDateValue rather than setData, so DateRole and the shown text change
            // together.
            m_grid->SetDateValue(index.row(), value);
        } else if (auto *text = qobject_cast<QPlainTextEdit *>(editor)) {
            model->setData(index, text->toPlainText());
        } else {
            QStyledItemDelegate::setModelData(editor, model, index);
        }
    }

private:
    CContactFieldGrid *m_grid;
};

} // namespace

CContactFieldGrid::CContactFieldGrid(QWidget *parent) : QTableWidget(parent)
{
    setColumnCount(2);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setShowGrid(true);
    setWordWrap(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Any key press on a value cell starts an edit, so typing replaces the value straight away.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                    | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    // The delegate serves only the value column; the name column has no editor because its items
    // are not editable.
    setItemDelegateForColumn(1, new FieldEditDelegate(this));
    QPalette colours = palette();
    colours.setColor(QPalette::Base, GridBackground);
    setPalette(colours);
    connect(this, &QTableWidget::itemChanged, this, &CContactFieldGrid::OnItemChanged);
}

QString CContactFieldGrid::DateText(const QDateTime &date)
{
    return date.isValid() ? QLocale(QLocale::English).toString(date.date(), DateFormat) : QString();
}

long CContactFieldGrid::ChoiceIndex(const CContactField &field, const QString &text)
{
    return long(field.Choices.indexOf(text));
}

void CContactFieldGrid::SetupFieldGrid(const QList<CContactField> &fields)
{
    // Set for the whole fill, so itemChanged from the new and changed items does not emit
    // ValueEdited.
    m_filling = true;
    m_fields = fields;
    clearContents();
    setRowCount(int(m_fields.size()));
    setColumnWidth(0, NameColumnWidth);
    setColumnWidth(1, ValueColumnWidth);
    const QDateTime now = vexa::platform::Clock::Now();
    for (int row = 0; row < rowCount(); ++row) {
        const CContactField &field = m_fields[row];
        auto *name = new QTableWidgetItem(field.Name);
        // Having only ItemIsEnabled, the name cell can be neither edited nor selected.
        name->setFlags(Qt::ItemIsEnabled); // read-only
        name->setBackground(NameBackground);
        setItem(row, 0, name);
        auto *value = new QTableWidgetItem;
        value->setBackground(ValueBackground);
        value->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        setItem(row, 1, value);
        switch (field.Type) {
        case FieldDate:
            setRowHeight(row, DateRowHeight);
            // A new date row shows the current time instead of a blank, so ReadContact without an
            // edit stores the current time.
            SetDateValue(row, now);
            break;
        case FieldChoice:
            setRowHeight(row, verticalHeader()->defaultSectionSize());
            break;
        default:
            // Fields with fewer than one line still get one line's height; 3 lines give 3 *
            // RowHeightPerLine.
            setRowHeight(row, std::max(1, field.Lines) * RowHeightPerLine);
            break;
        }
    }
    // A long field name shows whole.
    vexa::ui::FitColumnsToContents(this, {NameColumnWidth, ValueColumnWidth});
    m_filling = false;
}

QString CContactFieldGrid::ValueText(int row) const
{
    const QTableWidgetItem *value = ValueItem(row);
    return value ? value->text() : QString();
}

void CContactFieldGrid::SetValueText(int row, const QString &text)
{
    if (QTableWidgetItem *value = ValueItem(row)) {
        // Clearing DateRole keeps an old date from outliving the text; DateValue then returns an
        // invalid QDateTime for any text.
        if (m_fields[row].Type == FieldDate)
            value->setData(DateRole, QDateTime());
        value->setText(text);
    }
}

QDateTime CContactFieldGrid::DateValue(int row) const
{
    const QTableWidgetItem *value = ValueItem(row);
    // Empty text means no date, whatever DateRole holds.
    return value && !value->text().isEmpty() ? value->data(DateRole).toDateTime() : QDateTime();
}

void CContactFieldGrid::SetDateValue(int row, const QDateTime &date)
{
    if (QTableWidgetItem *value = ValueItem(row)) {
        // An invalid date is stored as a default QDateTime and shows as empty text through
        // DateText.
        value->setData(DateRole, date.isValid() ? date : QDateTime());
        value->setText(DateText(date));
    }
}

void CContactFieldGrid::ShowContact(const CUser &contact)
{
    m_filling = true;
    for (int row = 0; row < rowCount(); ++row) {
        const CContactField &field = m_fields[row];
        const unsigned column = unsigned(field.Column);
        switch (field.Type) {
        case FieldChoice:
            // The stored integer becomes the choice's text through CContactInfo::ChoiceText.
            SetValueText(row, CContactInfo::ChoiceText(field, contact.GetIntColumn(column)));
            break;
        case FieldDate:
            SetDateValue(row, contact.GetDateColumn(column));
            break;
        default:
            SetValueText(row, contact.GetStrColumn(column));
            break;
        }
    }
    m_filling = false;
}

void CContactFieldGrid::ReadContact(CUser &contact) const
{
    for (int row = 0; row < rowCount(); ++row) {
        const CContactField &field = m_fields[row];
        const unsigned column = unsigned(field.Column);
        switch (field.Type) {
        case FieldChoice:
            // ChoiceIndex gives -1 for text not among the choices, empty text included; with
            // choices "A", "B" the text "B" stores 1.
            contact.SetIntColumn(ChoiceIndex(field, ValueText(row)), column);
            break;
        case FieldDate: {
            const QDateTime date = DateValue(row);
            // An empty date cell passes an invalid QDateTime.
            contact.SetDateColumn(&date, column);
            break;
        }
        default:
            contact.SetStrColumn(ValueText(row), column);
            break;
        }
    }
}

void CContactFieldGrid::ClearValues()
{
    m_filling = true;
    for (int row = 0; row < rowCount(); ++row)
        SetValueText(row, QString());
    m_filling = false;
}

void CContactFieldGrid::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex at = currentIndex();
    // Delete and Backspace clear a value cell only when no editor is open. Choice rows are left
    // out, so a listed text cannot be blanked this way.
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) && at.isValid()
        && at.column() == 1 && state() != QAbstractItemView::EditingState
        && m_fields[at.row()].Type != FieldChoice) {
        SetValueText(at.row(), QString()); // itemChanged tells the listeners
        return;
    }
    QTableWidget::keyPressEvent(event);
}

void CContactFieldGrid::OnItemChanged(QTableWidgetItem *changed)
{
    // Only value-column changes made outside a fill reach listeners; name cells cannot be edited
    // by the user anyway.
    if (!m_filling && changed->column() == 1)
        Q_EMIT ValueEdited(changed->row());
}
