/*
 * Shows an import file's rows in an editable preview so the user can map each column before
 * conversion. exec loads the file once through LoadFile and Read, which read it under a progress
 * window. Read drops a header row after taking its mapping, fills CImportPreviewModel, and opens
 * the mapping editors on the preview's top row. For a CSV file the separator combo reads the file
 * again at the chosen separator. accept turns every row into a CUser with CImportConverter under
 * progress, then keeps the records and the group names still to be created.
 */
#include "importaddrbookdlg.h"

#include "addressbook/baseaddrbkmanager.h"
#include "addressbookui.h"
#include "importconvert.h"
#include "importfile.h"
#include "importpreviewmodel.h"
#include "ui/widgets/backgroundwork.h"
#include "ui/widgets/shadebutton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QTableView>

CImportAddrBookDlg::CImportAddrBookDlg(QWidget *parent)
    : QDialog(parent), m_preview(new CImportPreviewModel(this))
{
    setObjectName(QStringLiteral("importAddrBookDlg"));
    setWindowTitle(QStringLiteral("Import Address Book"));
    resize(760, 480);
    m_status = new QLabel(QStringLiteral("Importing Address Book ....."), this);
    m_status->setObjectName(QStringLiteral("statusLabel"));
    m_status->setWordWrap(true);
    m_separatorLabel = new QLabel(QStringLiteral("Separator: "), this);
    m_separator = new QComboBox(this);
    m_separator->setObjectName(QStringLiteral("separatorCombo"));
    m_separator->addItem(QStringLiteral("Comma (,)"), QStringLiteral(","));
    m_separator->addItem(QStringLiteral("Semicolon (;)"), QStringLiteral(";"));
    m_separatorLabel->setBuddy(m_separator);
    // Read shows or hides both, depending on the file type.
    m_separatorLabel->hide(); // both shown for a CSV file only
    m_separator->hide();
    m_view = new QTableView(this);
    m_view->setObjectName(QStringLiteral("previewGrid"));
    m_view->setModel(m_preview);
    m_view->setItemDelegate(new CImportMappingDelegate(m_view));
    m_view->horizontalHeader()->setDefaultSectionSize(140);
    m_view->horizontalHeader()->hide();
    m_view->verticalHeader()->hide();
    m_view->setStyleSheet(QStringLiteral("QTableView { background: rgb(190, 197, 135); }"));
    m_autoFirstName
        = new QCheckBox(QStringLiteral("Auto-retrieve First Name from Full Name field"), this);
    m_autoFirstName->setObjectName(QStringLiteral("autoFirstNameCheck"));
    auto *import = new CShadeButton(QStringLiteral("Import"), this);
    import->setObjectName(QStringLiteral("importButton"));
    import->setDefault(true);
    import->setEnabled(false);
    auto *cancel = new CShadeButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    for (CShadeButton *button : {import, cancel})
        button->SetShade(CShadeButton::HardBump, 8, 10);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_autoFirstName);
    buttons->addStretch();
    buttons->addWidget(import);
    buttons->addWidget(cancel);
    auto *top = new QHBoxLayout;
    top->addWidget(m_status, 1);
    top->addWidget(m_separatorLabel);
    top->addWidget(m_separator);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_view);
    layout->addLayout(buttons);
    connect(import, &QPushButton::clicked, this, &CImportAddrBookDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_separator, &QComboBox::activated, this, &CImportAddrBookDlg::OnSeparatorChosen);
    // The automatic first name is offered only when the address book uses a first-name field;
    // accept ignores the box while it is hidden.
    m_autoFirstName->setVisible(vexa::ui::AddressBook().GetUseFirstName());
}

CImportAddrBookDlg::~CImportAddrBookDlg() = default;

QStringList CImportAddrBookDlg::MappingChoices() const
{
    QStringList choices;
    // Each layout field's name becomes a choice, in layout order, and "Contact Group" always comes
    // last. Without a layout, only the group choice is offered.
    if (const CContactInfo *layout = vexa::ui::AddressBook().ContactInfo.get())
        for (const CContactField &field : layout->Fields)
            choices << field.Name;
    choices << vexa::ui::CImportConverter::GroupColumn;
    return choices;
}

bool CImportAddrBookDlg::LoadFile()
{
    // The address book's default import type picks the reader; values outside 0 to 2 are pulled to
    // the nearest end, so 5 reads as 2.
    m_fileType = std::clamp(vexa::ui::AddressBook().GetDefImportDelimeter(), 0, 2);
    // An empty separator lets the reader decide. Progress and errors go to the parent because this
    // dialog is not shown yet.
    return Read(QString(), parentWidget());
}

bool CImportAddrBookDlg::Read(const QString &separator, QWidget *progressParent)
{
    const QString sheet = vexa::ui::AddressBook().GetSSName();
    vexa::ui::ImportTable table;
    QString error;
    bool read = false;
    const bool finished = vexa::ui::RunWithProgress(
        progressParent, QStringLiteral("Import Address Book"),
        QStringLiteral("Reading the import file..."), [&](vexa::ui::WorkProgress &) {
            read = vexa::ui::ReadImportFile(m_strFileName, m_fileType, sheet, table, error,
                                            separator);
        });
    // When the work did not finish, no message is shown and the preview keeps its earlier rows.
    if (!finished)
        return false;
    if (!read) {
        QMessageBox::warning(progressParent, QStringLiteral("Import Address Book"), error);
        return false;
    }
    const QStringList choices = MappingChoices();
    // A first row of column names ("Full Name, Mobile Number") is no contact: it sets the
    // mapping and is left out of the rows.
    const std::optional<QStringList> header
        = table.rows.isEmpty() ? std::nullopt
                               : vexa::ui::HeaderMapping(table.rows.front(), choices);
    if (header)
        table.rows.removeFirst();
    // The model takes the rows by move, so table.rows is no longer used after this call.
    m_preview->SetRows(std::move(table.rows), table.columns, choices);
    // The header's names go into the top row, which holds the mapping. Only columns that both the
    // header and the model have are set.
    if (header)
        for (int column = 0; column < header->size() && column < m_preview->columnCount(); ++column)
            m_preview->setData(m_preview->index(0, column), header->at(column), Qt::EditRole);
    // Keeping the delegate's editor open on every mapping cell shows each column's choice without
    // a click.
    for (int column = 0; column < m_preview->columnCount(); ++column)
        m_view->openPersistentEditor(m_preview->index(0, column));
    // A cell wraps its text at the column's width: its row takes the height of its lines, the
    // marks over the first line's capitals included.
    m_view->resizeRowsToContents();
    // The Import button is a local of the constructor and is found by its object name. It stays
    // disabled until a file has been read.
    findChild<QPushButton *>(QStringLiteral("importButton"))->setEnabled(true);
    const bool csv = m_fileType == vexa::ui::ImportCsv;
    m_separatorLabel->setVisible(csv);
    m_separator->setVisible(csv);
    // Remembering the separator the reader actually used lets OnSeparatorChosen skip a choice that
    // would give the same rows.
    m_readSeparator = table.separator;
    if (csv)
        m_separator->setCurrentIndex(m_separator->findData(m_readSeparator));
    QString status = QStringLiteral("Import process completed.");
    if (header)
        status += QStringLiteral(" The first row names the columns: it sets the mapping and is "
                                 "not imported.");
    if (table.separatorUndecided)
        status += QStringLiteral(" The file reads as well at commas as at semicolons: if its "
                                 "columns are cut wrong, choose the separator.");
    m_status->setText(status);
    m_loaded = true;
    return true;
}

void CImportAddrBookDlg::OnSeparatorChosen()
{
    const QString chosen = m_separator->currentData().toString();
    // Choosing the separator the rows were already cut at reads nothing again.
    if (chosen == m_readSeparator)
        return;
    // Progress is shown over this dialog, which is already open at this point. On failure the
    // combo goes back, so it again names the separator of the rows on show.
    if (!Read(chosen, this)) // the file went: the preview stays as it was read
        m_separator->setCurrentIndex(m_separator->findData(m_readSeparator));
}

int CImportAddrBookDlg::exec()
{
    // A caller that already ran LoadFile is not made to read the file twice. When reading fails or
    // is cancelled, the dialog is never shown.
    if (!m_loaded && !LoadFile())
        return QDialog::Rejected;
    return QDialog::exec();
}

void CImportAddrBookDlg::accept()
{
    m_bAutoFirstName = m_autoFirstName->isVisible() && m_autoFirstName->isChecked();
    CBaseAddrBkManager &addrBk = vexa::ui::AddressBook();
    // Without a contact layout there is nothing to map to, so Import does nothing and the dialog
    // stays open.
    if (!addrBk.ContactInfo)
        return;
    vexa::ui::CImportConverter converter(*addrBk.ContactInfo, addrBk, m_preview->Mapping(),
                                         m_bAutoFirstName, m_fileType == vexa::ui::ImportExcel);
    const QList<QStringList> &rows = m_preview->Rows();
    std::vector<CUser> contacts;
    const bool finished = vexa::ui::RunWithProgress(
        this, QStringLiteral("Import Address Book"), QStringLiteral("Converting the rows..."),
        [&](vexa::ui::WorkProgress &progress) {
            progress.SetTotal(int(rows.size()));
            contacts.reserve(size_t(rows.size()));
            for (qsizetype i = 0; i < rows.size(); ++i) {
                // Cancelling stops before the next row; the rows converted so far are dropped,
                // because contacts is only moved out after a finished run.
                if (progress.Cancelled())
                    return;
                contacts.push_back(converter.Convert(rows[i]));
                progress.SetDone(int(i) + 1);
            }
        });
    if (!finished)
        return; // the dialog stays open with its grid
    m_contacts = std::move(contacts);
    // Taken only after all rows are converted, because each row may add names to the converter's
    // list.
    m_newGroups = converter.NewGroups();
    QDialog::accept();
}
