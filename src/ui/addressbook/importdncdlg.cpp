/*
 * Imports a do-not-call result file into the address book. Browse puts a chosen path into the
 * read-only edit through SetResultPath, which keeps m_strResultPath and the edit in step. Import
 * checks that the path names a readable file and decodes its bytes as text. It parses the text
 * with the address book's default area code and hands the entries to ImportDNCList under a
 * progress window. The dialog closes after success and after a wrong-format file, and stays open
 * after a refusal or a cancel.
 */
#include "importdncdlg.h"

#include "addressbook/baseaddrbkmanager.h"
#include "addressbookui.h"
#include "core/delimitedtext.h"
#include "dncfiles.h"
#include "ui/widgets/backgroundwork.h"
#include "ui/widgets/shadebutton.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>

namespace {
const QString Caption = QStringLiteral("Import DNC results");
}

CImportDNCDlg::CImportDNCDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("importDNCDlg"));
    setWindowTitle(QStringLiteral("Import DNC Results"));
    m_path = new QLineEdit(this);
    m_path->setObjectName(QStringLiteral("pathEdit"));
    // The path changes only through Browse or SetResultPath, never by typing.
    m_path->setReadOnly(true);
    m_path->setMinimumWidth(280);
    auto *browse = new CShadeButton(QStringLiteral("Browse ..."), this);
    browse->setObjectName(QStringLiteral("browseButton"));
    auto *import = new CShadeButton(QStringLiteral("Import"), this);
    import->setObjectName(QStringLiteral("importButton"));
    import->setDefault(true);
    auto *cancel = new CShadeButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    for (CShadeButton *button : {browse, import, cancel})
        button->SetShade(CShadeButton::HardBump, 8, 10);
    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(new QLabel(QStringLiteral("DNC Result File :"), this));
    pathRow->addWidget(m_path, 1);
    pathRow->addWidget(browse);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(import);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(pathRow);
    layout->addLayout(buttons);
    connect(browse, &QPushButton::clicked, this, &CImportDNCDlg::OnBrowse);
    connect(import, &QPushButton::clicked, this, &CImportDNCDlg::Import);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CImportDNCDlg::SetResultPath(const QString &path)
{
    m_strResultPath = path;
    m_path->setText(path);
}

void CImportDNCDlg::OnBrowse()
{
    const QString path = vexa::ui::ChooseFile(
        this, Caption, QStringLiteral("resultFileDialog"),
        {QStringLiteral("Comma Separated Values Files (*.csv)"), QStringLiteral("All Files (*)")},
        false);
    // An empty path means the chooser was cancelled, so the earlier path is kept.
    if (!path.isEmpty())
        SetResultPath(path);
}

void CImportDNCDlg::Import()
{
    if (m_strResultPath.isEmpty()) {
        QMessageBox::warning(this, Caption,
                             QStringLiteral("Please specify the path of the DNC result file!"));
        return;
    }
    // Read as it is: a missing file is reported, never created.
    QFile file(m_strResultPath);
    // A directory or any other non-file fails here, as does a file that will not open.
    if (!QFileInfo(m_strResultPath).isFile() || !file.open(QIODevice::ReadOnly)) {
        QMessageBox::warning(this, Caption,
                             QStringLiteral("The DNC result file \"%1\" cannot be read: %2")
                                 .arg(m_strResultPath, QFileInfo::exists(m_strResultPath)
                                                           ? file.errorString()
                                                           : QStringLiteral("it does not exist.")));
        return;
    }
    const std::vector<CUser> entries
        = vexa::ui::ParseDncResults(vexa::core::delimited::DecodeText(file.readAll()),
                                    vexa::ui::AddressBook().GetDefaultAreaCode());
    file.close();
    // A file that yields no entries is reported, and the dialog still closes without changing any
    // contact.
    if (entries.empty()) {
        QMessageBox::warning(
            this, Caption,
            QStringLiteral("DNC results is in wrong format! Please check and import again."));
        accept();
        return;
    }
    // Starting from Cancelled means a run that never reaches the engine counts as not imported.
    int result = CBaseAddrBkManager::Cancelled;
    vexa::ui::RunWithProgress(
        this, QStringLiteral("Import DNC Progress"), QStringLiteral("Updating the contacts..."),
        [&](vexa::ui::WorkProgress &work) {
            // The adapter lets the engine report its progress to the dialog's progress window,
            // including a cancel.
            vexa::ui::WorkProgressAdapter progress(work);
            result = vexa::ui::AddressBook().ImportDNCList(entries, &progress);
        });
    if (result != CBaseAddrBkManager::Ok)
        return; // cancelled (nothing changed) or refused (the engine said why): the dialog stays
    QMessageBox::information(this, Caption, QStringLiteral("DNC results imported successfully!"));
    accept();
}
