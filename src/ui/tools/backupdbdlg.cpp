/*
 * Backs up the main SQLite database into a per-day archive folder under the folder the user chose.
 * The copy goes through the shared folder dialog's RunCopy, which shows progress and reports
 * errors, and the dialog closes only after a successful copy.
 */
#include "backupdbdlg.h"

#include "platform/clock.h"
#include "platform/database.h"

#include <QDir>
#include <QMessageBox>

using vexa::platform::SqliteCopy;

namespace {

const QString ErrorCaption = QStringLiteral("Error in Backup DB");

} // namespace

CBackupDBDlg::CBackupDBDlg(QWidget *parent)
    : CDBFolderDlg(QStringLiteral("Backup Database"),
                   QStringLiteral("Select destination folder : "), QStringLiteral("Backup"), parent)
{
}

QString CBackupDBDlg::ArchiveFolder(const QString &folder, const QDate &day)
{
    // %04d and %02d zero-pad the year, month and day, so a single-digit month or day still gives a
    // fixed-width name, and every backup made on the same day goes to the same folder.
    return QDir(folder).filePath(QString::asprintf("Vexa Database Archive %04d-%02d-%02d",
                                                   day.year(), day.month(), day.day()));
}

void CBackupDBDlg::OnOK()
{
    // mkpath also succeeds when the folder already exists, so a second backup on the same day
    // reuses it.
    const QString archive = ArchiveFolder(Folder(), vexa::platform::Clock::Now().date());
    if (!QDir().mkpath(archive)) {
        QMessageBox::warning(this, ErrorCaption,
                             QStringLiteral("Unable to create archive folder!"));
        return;
    }
    const QString live
        = SqliteCopy::LiveFile(QString::fromLatin1(vexa::platform::Database::MainSource));
    const QString target = QDir(archive).filePath(QStringLiteral("VexaMain.db"));
    // On failure or cancel, RunCopy has already said what the user needs to know, so the dialog
    // just stays open for another try.
    if (!RunCopy(QStringLiteral("Backing up the database..."), ErrorCaption,
                 [&](const SqliteCopy::Progress &progress) {
                     return SqliteCopy::Copy(live, target, progress);
                 }))
        return;
    QMessageBox::information(this, QStringLiteral("Success in Backup DB"),
                             QStringLiteral("Database backup successfully!"));
    accept();
}
