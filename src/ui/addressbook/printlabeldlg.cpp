/*
 * Lets the user pick one contact, a label type and a position, and hands these back in UserID,
 * LabelType and Position. The contact combo is filled from a sorted, case-insensitive copy of
 * every contact's name and carries each UserID as item data. The label types listed are only those
 * the address book's ContactInfo enables. The position controls are created once;
 * ShowPositionControls shows the row edit for the 1035 or 1012 type, or the left and right radios
 * for either 1029 type. accept validates the choices in order and closes only when all pass.
 */
#include "printlabeldlg.h"

#include "addressbook/baseaddrbkmanager.h"
#include "addressbookui.h"

#include <QAbstractListModel>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QSortFilterProxyModel>

namespace {

const QString Type1035 = QStringLiteral("Label No. 1035");
const QString Type1012 = QStringLiteral("Label No. 1012");
const QString Type1029Simple = QStringLiteral("Label No. 1029 (Simple)");
const QString Type1029Full = QStringLiteral("Label No. 1029 (Full)");

// Every contact's name with its UserID, for the sorted contact list.
class ContactNamesModel : public QAbstractListModel
{
public:
    // The address book is read once here; contacts added later do not appear while this model
    // lives.
    explicit ContactNamesModel(QObject *parent) : QAbstractListModel(parent)
    {
        std::vector<CUser> contacts;
        vexa::ui::AddressBook().GetAllContacts(contacts);
        m_names.reserve(qsizetype(contacts.size()));
        for (const CUser &contact : contacts)
            m_names.append({contact.ContactInfoStr[0], contact.UserID});
    }
    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_names.size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid())
            return {};
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return m_names[index.row()].first;
        if (role == Qt::UserRole)
            return qlonglong(m_names[index.row()].second);
        return {};
    }

private:
    QList<QPair<QString, long>> m_names;
};

// The number an edit holds, as a signed whole number; 0 when it holds none.
int RowNumber(QWidget *edit)
{
    const auto *line = qobject_cast<QLineEdit *>(edit);
    // toInt yields 0 for empty or non-numeric text, and a missing or non-edit widget also gives 0,
    // which every row range rejects.
    return line ? line->text().toInt() : 0;
}

} // namespace

CPrintLabelDlg::CPrintLabelDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("printLabelDlg"));
    setWindowTitle(QStringLiteral("Print Label"));
    setFixedSize(330, 200);
    auto *contactLabel = new QLabel(QStringLiteral("Select Contact : "), this);
    contactLabel->setGeometry(10, 12, 100, 20);
    m_contacts = new QComboBox(this);
    m_contacts->setObjectName(QStringLiteral("contactCombo"));
    m_contacts->setGeometry(115, 10, 205, 24);
    auto *names = new QSortFilterProxyModel(this);
    names->setSourceModel(new ContactNamesModel(names));
    names->setSortCaseSensitivity(Qt::CaseInsensitive);
    names->sort(0);
    auto *list = new QListView(m_contacts);
    list->setUniformItemSizes(true);
    m_contacts->setView(list);
    m_contacts->setModel(names);
    // No contact is preselected, so accept refuses until one is chosen.
    m_contacts->setCurrentIndex(-1);
    auto *typeLabel = new QLabel(QStringLiteral("Type of Label : "), this);
    typeLabel->setGeometry(10, 42, 100, 20);
    m_types = new QComboBox(this);
    m_types->setObjectName(QStringLiteral("typeCombo"));
    m_types->setGeometry(115, 40, 205, 24);
    auto *position = new QGroupBox(QStringLiteral("Position in Label "), this);
    position->setGeometry(10, 70, 200, 70);
    // Lowered so the position controls created afterwards are drawn on top of the group box frame.
    position->lower();
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    ok->setGeometry(230, 80, 90, 26);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setGeometry(230, 112, 90, 26);
    connect(ok, &QPushButton::clicked, this, &CPrintLabelDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    const CContactInfo *layout = vexa::ui::AddressBook().ContactInfo.get();
    // Without a contact layout no type is listed, the type combo stays at -1 and accept refuses
    // every attempt.
    if (layout) {
        if (layout->Label1035)
            m_types->addItem(Type1035);
        if (layout->Label1012)
            m_types->addItem(Type1012);
        if (layout->Label1029Simple)
            m_types->addItem(Type1029Simple);
        if (layout->Label1029Full)
            m_types->addItem(Type1029Full);
    }
    // The first enabled type is selected, so the matching position controls show from the start.
    m_types->setCurrentIndex(m_types->count() > 0 ? 0 : -1);
    CreatePositionControls();
    ShowPositionControls();
    // Connected after the first call so that filling the combo above does not trigger it.
    connect(m_types, &QComboBox::currentIndexChanged, this, &CPrintLabelDlg::ShowPositionControls);
}

void CPrintLabelDlg::CreatePositionControls()
{
    // Each control is created with its enum ID; which of them are visible is left to
    // ShowPositionControls.
    m_row1035Label.Create(this, Row1035Label);
    m_row1035Edit.Create(this, Row1035Edit);
    m_left.Create(this, LeftRadio);
    m_right.Create(this, RightRadio);
    m_row1012Label.Create(this, Row1012Label);
    m_row1012Edit.Create(this, Row1012Edit);
    // Left starts checked, so a 1029 label gives position 0 unless Right is chosen.
    if (auto *left = qobject_cast<QRadioButton *>(m_left.Window()))
        left->setChecked(true);
}

void CPrintLabelDlg::ShowPositionControls()
{
    // With no type selected every position control keeps its current visibility.
    if (m_types->currentIndex() < 0)
        return;
    const QString type = m_types->currentText();
    const bool row1035 = type == Type1035, row1012 = type == Type1012;
    const bool side = type == Type1029Simple || type == Type1029Full;
    using Shown = std::pair<CDynamicControl *, bool>;
    for (const auto &[control, shown] :
         {Shown{&m_row1035Label, row1035}, Shown{&m_row1035Edit, row1035},
          Shown{&m_row1012Label, row1012}, Shown{&m_row1012Edit, row1012}, Shown{&m_left, side},
          Shown{&m_right, side}})
        if (QWidget *window = control->Window())
            window->setVisible(shown);
}

void CPrintLabelDlg::accept()
{
    if (m_contacts->currentIndex() < 0) {
        QMessageBox::warning(this, QStringLiteral("Contact selection Error"),
                             QStringLiteral("Please select a valid contact!"));
        return;
    }
    // UserID is stored even if a later check refuses, so a cancelled dialog may still hold the
    // last contact chosen.
    UserID = long(m_contacts->currentData(Qt::UserRole).toLongLong());
    const int typeIndex = m_types->currentIndex();
    // Text typed instead of a choice selects nothing.
    if (typeIndex < 0 || m_types->currentText() != m_types->itemText(typeIndex)) {
        QMessageBox::warning(this, QStringLiteral("Label type selection Error"),
                             QStringLiteral("Please select a valid label type!"));
        return;
    }
    const QString type = m_types->itemText(typeIndex);
    const auto refuse = [this](int last) {
        QMessageBox::warning(
            this, QStringLiteral("Label position selection Error"),
            QStringLiteral("Please select a row number between 1 to %1!").arg(last));
    };
    // Row labels: for instance 3 in the 1035 edit gives LabelType 0 and Position 3, while 12 gives
    // the "1 to 4" warning and the dialog stays open.
    if (type.compare(Type1035, Qt::CaseInsensitive) == 0) {
        LabelType = 0;
        Position = RowNumber(m_row1035Edit.Window());
        if (Position < 1 || Position > 4)
            return refuse(4);
    } else if (type.compare(Type1012, Qt::CaseInsensitive) == 0) {
        LabelType = 1;
        Position = RowNumber(m_row1012Edit.Window());
        if (Position < 1 || Position > 10)
            return refuse(10);
    } else {
        // Any other listed type is one of the two 1029 ones: Simple gives 2 and Full gives 3, and
        // Position is 0 for left and 1 for right.
        LabelType = type.compare(Type1029Simple, Qt::CaseInsensitive) == 0 ? 2 : 3;
        const auto *left = qobject_cast<QRadioButton *>(m_left.Window());
        Position = left && left->isChecked() ? 0 : 1;
    }
    QDialog::accept();
}
