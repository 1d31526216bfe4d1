/*
 * Builds the dialog shared by backup and restore in code, with a read-only folder box that only
 * the chooser sets. RunCopy runs a SqliteCopy behind a progress window and turns the result into
 * an error box or a true return for the subclass's OnOK. MainDatabaseIsAFile checks whether the
 * main source has a live SQLite file to copy.
 */
#include "dbfolderdlg.h"

#include "platform/database.h"
#include "ui/widgets/backgroundwork.h"
#include "ui/widgets/choosedirdlg.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

using vexa::platform::SqliteCopy;

CDBFolderDlg::CDBFolderDlg(const QString &caption, const QString &label, const QString &okText,
                           QWidget *parent)
    : QDialog(parent), m_folder(new QLineEdit(this)), m_ok(new QPushButton(okText, this))
{
    setWindowTitle(caption);
    auto *text = new QLabel(label, this);
    text->setObjectName(QStringLiteral("folderLabel"));
    m_folder->setObjectName(QStringLiteral("folderEdit"));
    m_folder->setReadOnly(true);
    m_folder->setMinimumWidth(320);
    auto *browse = new QPushButton(QStringLiteral("..."), this);
    browse->setObjectName(QStringLiteral("browseButton"));
    // With autoDefault off on "..." and Cancel, Enter triggers the dialog's own default button.
    browse->setAutoDefault(false);
    // The button is sized to its "..." text plus 24 pixels of padding, so it does not stretch
    // across the row.
    browse->setMaximumWidth(browse->fontMetrics().horizontalAdvance(browse->text()) + 24);
    m_ok->setObjectName(QStringLiteral("okButton"));
    m_ok->setDefault(true);
    // Without a folder the paths would start at the root of the file system.
    m_ok->setEnabled(false);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setAutoDefault(false);

    auto *layout = new QGridLayout(this);
    layout->addWidget(text, 0, 0, 1, 2);
    layout->addWidget(m_folder, 1, 0);
    layout->addWidget(browse, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons, 2, 0, 1, 2);

    connect(browse, &QPushButton::clicked, this, &CDBFolderDlg::OnBrowse);
    // Goes to whichever OnOK override the concrete dialog provides.
    connect(m_ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString CDBFolderDlg::Folder() const
{
    return m_folder->text();
}

void CDBFolderDlg::OnBrowse()
{
    CChooseDirDlg chooser(this);
    if (chooser.exec() != QDialog::Accepted)
        return;
    m_folder->setText(chooser.GetSelectedPath());
    // An empty path from the chooser keeps the dialog's own button disabled.
    m_ok->setEnabled(!Folder().isEmpty());
}

bool CDBFolderDlg::RunCopy(
    const QString &text, const QString &errorCaption,
    const std::function<SqliteCopy::Result(const SqliteCopy::Progress &)> &copy)
{
    SqliteCopy::Result result;
    vexa::ui::RunWithProgress(this, windowTitle(), text, [&](vexa::ui::WorkProgress &progress) {
        // Passes the copy's done and total counts to the progress window; the returned value is
        // false once the user has pressed Cancel.
        result = copy([&progress](int done, int total) {
            progress.SetTotal(total);
            progress.SetDone(done);
            return !progress.Cancelled();
        });
    });
    // A cancelled copy shows no error box; either way false is returned and the dialog stays open.
    if (!result.ok && !result.cancelled)
        QMessageBox::warning(this, errorCaption, result.error);
    return result.ok;
}

namespace vexa::ui {

bool MainDatabaseIsAFile(QWidget *parent, const QString &caption)
{
    // An empty live-file path means the main source is not a file these dialogs can copy.
    if (!SqliteCopy::LiveFile(QString::fromLatin1(platform::Database::MainSource)).isEmpty())
        return true;
    QMessageBox::information(parent, caption,
                             QStringLiteral("The main database is kept on a database server: back "
                                            "it up and restore it with the server's own backup."));
    return false;
}

} // namespace vexa::ui
