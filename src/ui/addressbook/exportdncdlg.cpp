/*
 * Builds the dialog that writes mobile numbers for a do-not-call check, and runs that export. The
 * selection is a list of recipients chosen through CRecipientDlg and kept in m_selection, shown as
 * text with groups first. An empty selection is passed on as it is, which the group box's title
 * describes as exporting the whole database. Export turns the matching mobiles into file bytes
 * with MakeDncExport and replaces the target file's contents under a progress window. The dialog
 * closes with OK only when that write succeeded.
 */
#include "exportdncdlg.h"

#include "addressbook/baseaddrbkmanager.h"
#include "addressbookui.h"
#include "dncfiles.h"
#include "platform/filereplace.h"
#include "recipientdlg.h"
#include "ui/widgets/backgroundwork.h"
#include "ui/widgets/shadebutton.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>

namespace {
const QString Caption = QStringLiteral("Export for DNC checks");
}

CExportDNCDlg::CExportDNCDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("exportDNCDlg"));
    setWindowTitle(QStringLiteral("Export Address Book for DNC checks"));
    m_target = new QLineEdit(this);
    m_target->setObjectName(QStringLiteral("targetEdit"));
    m_target->setReadOnly(true);
    auto *browse = new CShadeButton(QStringLiteral("Browse ..."), this);
    browse->setObjectName(QStringLiteral("browseButton"));
    auto *contacts = new CShadeButton(QStringLiteral("Contacts ..."), this);
    contacts->setObjectName(QStringLiteral("contactsButton"));
    m_selectionText = new QPlainTextEdit(this);
    m_selectionText->setObjectName(QStringLiteral("selectionText"));
    m_selectionText->setReadOnly(true);
    m_onlyAccepting
        = new QCheckBox(QStringLiteral("Export only contacts who currently accept SMS"), this);
    m_onlyAccepting->setObjectName(QStringLiteral("onlyAcceptingCheck"));
    // The box starts ticked; its state is passed as the last argument to GetRecipientMobiles on
    // each Export.
    m_onlyAccepting->setChecked(true);
    auto *exportButton = new CShadeButton(QStringLiteral("Export"), this);
    exportButton->setObjectName(QStringLiteral("exportButton"));
    exportButton->setDefault(true);
    auto *cancel = new CShadeButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    for (CShadeButton *button : {browse, contacts, exportButton, cancel})
        button->SetShade(CShadeButton::HardBump, 8, 10);

    auto *destination = new QGroupBox(QStringLiteral("Destination "), this);
    auto *destinationRow = new QHBoxLayout(destination);
    destinationRow->addWidget(new QLabel(QStringLiteral("Export File Path : "), destination));
    destinationRow->addWidget(m_target, 1);
    destinationRow->addWidget(browse);
    auto *selection = new QGroupBox(
        QStringLiteral("Contacts / Groups to be exported (Leave blank to export entire database)"),
        this);
    auto *selectionRow = new QHBoxLayout(selection);
    selectionRow->addWidget(contacts, 0, Qt::AlignTop);
    selectionRow->addWidget(m_selectionText, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_onlyAccepting);
    buttons->addStretch();
    buttons->addWidget(exportButton);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(destination);
    layout->addWidget(selection);
    layout->addLayout(buttons);
    connect(browse, &QPushButton::clicked, this, &CExportDNCDlg::OnBrowse);
    connect(contacts, &QPushButton::clicked, this, &CExportDNCDlg::ChooseContacts);
    connect(exportButton, &QPushButton::clicked, this, &CExportDNCDlg::Export);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CExportDNCDlg::SetTargetPath(const QString &path)
{
    m_strTargetPath = path;
    m_target->setText(path);
}

void CExportDNCDlg::OnBrowse()
{
    const QString path = vexa::ui::ChooseFile(
        this, Caption, QStringLiteral("exportFileDialog"),
        {QStringLiteral("Comma Separated Values Files (*.csv)"), QStringLiteral("All Files (*)")},
        true, QStringLiteral("csv"));
    if (!path.isEmpty())
        SetTargetPath(path);
}

void CExportDNCDlg::SetSelection(const std::vector<CRecipient> &selection)
{
    // The list is stored before it is formatted, so reopening the picker starts from it, including
    // recipients whose name lookup fails and who are therefore missing from the text.
    m_selection = selection;
    CBaseAddrBkManager &addrBk = vexa::ui::AddressBook();
    QString groups, contacts;
    for (const CRecipient &recipient : m_selection) {
        QString name, description;
        // Groups are marked with '#' and collected apart from contacts, so group Staff and contact
        // Ann give "#Staff;Ann;" whatever their order in the list.
        if (recipient.RecipientType == CRecipient::Group) {
            if (addrBk.GetGroupInfo(recipient.RecipientID, name, description))
                groups += QLatin1Char('#') + name + QLatin1Char(';');
        } else if (addrBk.GetNameByUserID(recipient.RecipientID, name)) {
            contacts += name + QLatin1Char(';');
        }
    }
    m_strSelection = groups + contacts;
    m_selectionText->setPlainText(m_strSelection);
}

void CExportDNCDlg::ChooseContacts()
{
    CRecipientDlg picker(this);
    // The picker is seeded with the current selection so that it edits it; on Cancel the selection
    // is left unchanged.
    picker.SetRecipients(m_selection);
    if (picker.exec() == QDialog::Accepted)
        SetSelection(picker.m_recipients);
}

void CExportDNCDlg::Export()
{
    // The path edit is read-only, so the path comes only from Browse or SetTargetPath.
    if (m_strTargetPath.isEmpty()) {
        QMessageBox::warning(this, Caption,
                             QStringLiteral("Please specify the path of the export path!"));
        return;
    }
    std::vector<QString> mobiles;
    vexa::ui::AddressBook().GetRecipientMobiles(mobiles, m_selection, m_onlyAccepting->isChecked());
    // The same area code feeds both MakeDncExport and the message, so the message names the code
    // the numbers were judged by.
    const QString areaCode = vexa::ui::AddressBook().GetDefaultAreaCode();
    // The bytes are built before the progress window opens, so only the file write runs under it
    // and sees the cancel check.
    const vexa::ui::DncExport file = vexa::ui::MakeDncExport(mobiles, areaCode);
    QString error;
    bool written = false;
    vexa::ui::RunWithProgress(this, Caption, QStringLiteral("Exporting mobile numbers..."),
                              [&](vexa::ui::WorkProgress &progress) {
                                  written = vexa::platform::ReplaceFileContents(
                                      m_strTargetPath, file.bytes,
                                      [&] { return !progress.Cancelled(); }, &error);
                              });
    // A failure with an empty error shows no warning, and in either case the dialog stays open for
    // another try.
    if (!written) {
        if (!error.isEmpty())
            QMessageBox::warning(this, Caption, error);
        return;
    }
    QMessageBox::information(this, Caption, vexa::ui::DncExportMessage(file, areaCode));
    // The dialog closes with OK only after the modal success message has been dismissed.
    accept();
}
