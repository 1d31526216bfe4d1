/*
 * Builds the "Select Import File" form in code and seeds the file type and sheet name from the
 * address book's stored defaults. "..." fills the read-only path through SetFileName. "Import"
 * copies the path and sheet name into the public members, writes the type and sheet name back as
 * the new defaults and accepts, after which callers read GetFileName.
 */
#include "selectimportdlg.h"

#include "addressbook/baseaddrbkmanager.h"
#include "addressbookui.h"
#include "importfile.h"
#include "ui/widgets/shadebutton.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>

CSelectImportDlg::CSelectImportDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("selectImportDlg"));
    setWindowTitle(QStringLiteral("Select Import File"));
    m_fileEdit = new QLineEdit(this);
    m_fileEdit->setObjectName(QStringLiteral("fileEdit"));
    // Read-only, so the path changes only through "..." or SetFileName.
    m_fileEdit->setReadOnly(true);
    m_fileEdit->setMinimumWidth(280);
    auto *browse = new CShadeButton(QStringLiteral("..."), this);
    browse->setObjectName(QStringLiteral("browseButton"));
    m_fileType = new QComboBox(this);
    m_fileType->setObjectName(QStringLiteral("fileTypeCombo"));
    m_fileType->addItems({QStringLiteral("CSV (Comma-Delimited)"), QStringLiteral("Tab-Delimited"),
                          QStringLiteral("MS Excel")});
    m_sheetEdit = new QLineEdit(this);
    m_sheetEdit->setObjectName(QStringLiteral("sheetNameEdit"));
    auto *import = new CShadeButton(QStringLiteral("Import"), this);
    import->setObjectName(QStringLiteral("importButton"));
    import->setDefault(true);
    auto *cancel = new CShadeButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    for (CShadeButton *button : {browse, import, cancel})
        button->SetShade(CShadeButton::HardBump, 8, 10);

    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(m_fileEdit);
    fileRow->addWidget(browse);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("File to import: "), fileRow);
    form->addRow(QStringLiteral("File type: "), m_fileType);
    form->addRow(QStringLiteral("SpreadSheet name: "), m_sheetEdit);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(import);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    CBaseAddrBkManager &addrBk = vexa::ui::AddressBook();
    // The stored default is clamped to the combo's three entries: 5 becomes 2, MS Excel, and -1
    // becomes 0, CSV.
    m_fileType->setCurrentIndex(std::clamp(addrBk.GetDefImportDelimeter(), 0, 2));
    m_strSSName = addrBk.GetSSName();
    m_sheetEdit->setText(m_strSSName);
    connect(browse, &QPushButton::clicked, this, &CSelectImportDlg::OnBrowse);
    connect(import, &QPushButton::clicked, this, &CSelectImportDlg::OnImport);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CSelectImportDlg::SetFileName(const QString &path)
{
    m_strFileName = path;
    m_fileEdit->setText(path);
}

void CSelectImportDlg::OnBrowse()
{
    const QString path = vexa::ui::ChooseFile(
        this, windowTitle(), QStringLiteral("importFileDialog"),
        vexa::ui::ImportFileFilters(m_fileType->currentIndex()), false);
    // An empty path leaves the current file as it was.
    if (!path.isEmpty())
        SetFileName(path);
}

void CSelectImportDlg::OnImport()
{
    // Read from the edit, which holds what SetFileName last wrote.
    m_strFileName = m_fileEdit->text();
    m_strSSName = m_sheetEdit->text();
    CBaseAddrBkManager &addrBk = vexa::ui::AddressBook();
    addrBk.SetSSName(m_strSSName);
    // An empty combo reports -1, which is stored as 0.
    addrBk.SetDefImportDelimeter(std::max(0, m_fileType->currentIndex()));
    accept();
}
