/*
 * Builds the address-book export dialog and runs the export when Export is pressed. The field list
 * is filled at construction from the layout in use, each field shown by its name, and Browse picks
 * the target file. accept then checks the separator, the path and the ticked fields, in that
 * order. It gathers every contact and a table from group ID to name, and hands them to
 * ExportAddressBook under a progress window. The dialog closes only after a successful write;
 * after a warning or a cancel it stays open with its choices intact.
 */
#include "exportaddrbkdlg.h"

#include "addressbook/baseaddrbkmanager.h"
#include "addressbookexport.h"
#include "addressbookui.h"
#include "ui/widgets/backgroundwork.h"
#include "ui/widgets/mychecklistbox.h"
#include "ui/widgets/shadebutton.h"
#include "ui/widgets/workbookexport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>

namespace {
const QString Caption = QStringLiteral("Export Address Book");
}

CExportAddrBkDlg::CExportAddrBkDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("exportAddrBkDlg"));
    setWindowTitle(Caption);
    m_fields = new CMyCheckListBox(this);
    m_fields->setObjectName(QStringLiteral("fieldList"));
    m_target = new QLineEdit(this);
    m_target->setObjectName(QStringLiteral("targetEdit"));
    m_target->setReadOnly(true);
    auto *browse = new CShadeButton(QStringLiteral("Browse ..."), this);
    browse->setObjectName(QStringLiteral("browseButton"));
    m_includeGroups = new QCheckBox(QStringLiteral("Include contact group information"), this);
    m_includeGroups->setObjectName(QStringLiteral("includeGroupsCheck"));
    m_delimiter = new QComboBox(this);
    m_delimiter->setObjectName(QStringLiteral("delimiterCombo"));
    // The box is editable, so it accepts typing, but accept rejects any text that differs from the
    // chosen item; the item's position (0 Comma, 1 Tab, 2 MS Excel) becomes the export format.
    m_delimiter->setEditable(true);
    m_delimiter->addItems(
        {QStringLiteral("Comma"), QStringLiteral("Tab"), QStringLiteral("MS Excel")});
    m_delimiter->setCurrentIndex(0);
    auto *exportButton = new CShadeButton(QStringLiteral("Export"), this);
    exportButton->setObjectName(QStringLiteral("exportButton"));
    exportButton->setDefault(true);
    auto *cancel = new CShadeButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    for (CShadeButton *button : {exportButton, cancel, browse})
        button->SetShade(CShadeButton::SoftBump, 8, 10);

    auto *fieldsBox = new QGroupBox(QStringLiteral("Contact Fields to export"), this);
    (new QVBoxLayout(fieldsBox))->addWidget(m_fields);
    auto *destination = new QGroupBox(QStringLiteral("Destination "), this);
    auto *destinationLayout = new QVBoxLayout(destination);
    destinationLayout->addWidget(new QLabel(QStringLiteral("Target Export File : "), destination));
    auto *targetRow = new QHBoxLayout;
    targetRow->addWidget(m_target);
    targetRow->addWidget(browse);
    destinationLayout->addLayout(targetRow);
    destinationLayout->addWidget(m_includeGroups);
    auto *delimiterRow = new QHBoxLayout;
    delimiterRow->addWidget(new QLabel(QStringLiteral("Delimeter : "), destination));
    delimiterRow->addWidget(m_delimiter, 1);
    destinationLayout->addLayout(delimiterRow);
    destinationLayout->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(exportButton);
    buttons->addWidget(cancel);
    auto *right = new QVBoxLayout;
    right->addWidget(destination);
    right->addLayout(buttons);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(fieldsBox);
    layout->addLayout(right);

    // Without a layout in use the list stays empty, and accept then finds no field to export.
    if (const CContactInfo *layoutInUse = vexa::ui::AddressBook().ContactInfo.get())
        for (const CContactField &field : layoutInUse->Fields)
            m_fields->AddString(field.Name, field.Column);
    connect(browse, &QPushButton::clicked, this, &CExportAddrBkDlg::OnBrowse);
    connect(exportButton, &QPushButton::clicked, this, &CExportAddrBkDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CExportAddrBkDlg::SetTargetPath(const QString &path)
{
    // The path is kept in the member as well as shown, because accept reads m_strTargetPath, not
    // the read-only edit.
    m_strTargetPath = path;
    m_target->setText(path);
}

void CExportAddrBkDlg::OnBrowse()
{
    const QString path = vexa::ui::ChooseFile(
        this, Caption, QStringLiteral("exportFileDialog"),
        {QStringLiteral("Comma Separated Values Files (*.csv)"),
         QStringLiteral("Tab Delimetered Files (*.txt)"), QStringLiteral("Excel Files (*.xlsx)"),
         QStringLiteral("MS Excel Files (*.xls)"), QStringLiteral("All Files (*)")},
        true, QStringLiteral("csv"));
    if (!path.isEmpty())
        SetTargetPath(path);
}

void CExportAddrBkDlg::accept()
{
    m_bIncludeGroups = m_includeGroups->isChecked();
    const int choice = m_delimiter->currentIndex();
    // Text typed into the box instead of a choice is no separator.
    if (choice < 0 || m_delimiter->currentText() != m_delimiter->itemText(choice)) {
        QMessageBox::warning(this, Caption, QStringLiteral("Please select a valid delimeter!"));
        return;
    }
    // The edit is read-only, so this path stays empty until Browse or SetTargetPath sets one.
    if (m_strTargetPath.isEmpty()) {
        QMessageBox::warning(this, Caption,
                             QStringLiteral("Please specify the path of the export path!"));
        return;
    }
    CBaseAddrBkManager &addrBk = vexa::ui::AddressBook();
    vexa::ui::ExportRequest request;
    request.format = choice;
    request.includeGroups = m_bIncludeGroups;
    request.path = m_strTargetPath;
    // Ticked rows are matched back to layout fields by their shown name, so the fields keep the
    // list's order; a name the layout no longer has is dropped without a message.
    if (const CContactInfo *layout = addrBk.ContactInfo.get())
        for (int row = 0; row < m_fields->GetCount(); ++row)
            if (m_fields->GetCheck(row))
                if (const int index = layout->FindFieldIndex(m_fields->item(row)->text());
                    index >= 0)
                    request.fields << layout->Fields[index];
    // This check comes after the separator and path checks, so only the first failing check shows
    // a warning.
    if (request.fields.isEmpty()) {
        QMessageBox::warning(this, Caption,
                             QStringLiteral("Please select at least one field to export"));
        return;
    }
    std::vector<CUser> contacts;
    // Every contact in the address book is exported; the dialog has no selection of contacts.
    addrBk.GetAllContacts(contacts);
    QHash<long, QString> groupNames;
    std::vector<CUserGrp> groups;
    addrBk.GetAllGroups(groups);
    // When a group ID appears twice, the first name found is kept.
    for (const CUserGrp &group : groups)
        if (!groupNames.contains(group.GrpID))
            groupNames.insert(group.GrpID, group.Name);
    QString written, error;
    bool ok = false;
    // The work fills ok, written and error through its reference captures, and those values decide
    // which message follows.
    vexa::ui::RunWithProgress(this, Caption, QStringLiteral("Exporting contacts..."),
                              [&](vexa::ui::WorkProgress &work) {
                                  vexa::ui::WorkProgressAdapter progress(work);
                                  ok = vexa::ui::ExportAddressBook(request, contacts, groupNames,
                                                                   progress, written, error);
                              });
    if (!ok) {
        if (!error.isEmpty())
            QMessageBox::warning(this, Caption, error);
        return; // cancelled or failed: the old file is kept and the dialog stays open
    }
    QMessageBox::information(
        this, Caption,
        vexa::ui::SavedAsText(QStringLiteral("Address Book exported successfully!"),
                              m_strTargetPath, written));
    // QDialog::accept is called directly, because this class's own accept is the export itself.
    QDialog::accept();
}
