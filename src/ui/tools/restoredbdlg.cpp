/*
 * Implements the restore dialog on top of the shared folder dialog: OnOK builds the path of
 * VexaMain.db in the chosen folder, refuses the live database itself, then through RunCopy checks
 * the file for the required tables and copies it to the main database's staged path.
 */
#include "restoredbdlg.h"

#include "platform/database.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

using vexa::platform::SqliteCopy;

namespace {

const QString ErrorCaption = QStringLiteral("Error in Restore DB");

} // namespace

CRestoreDBDlg::CRestoreDBDlg(QWidget *parent)
    : CDBFolderDlg(QStringLiteral("Restore Database"),
                   QStringLiteral("Select folder containing the database to restore : "),
                   QStringLiteral("Restore"), parent)
{
}

QStringList CRestoreDBDlg::RequiredTables()
{
    return {QStringLiteral("User"), QStringLiteral("UserGrp"), QStringLiteral("UserGrpMembers")};
}

void CRestoreDBDlg::OnOK()
{
    const QString main = QString::fromLatin1(vexa::platform::Database::MainSource);
    const QString source = QDir(Folder()).filePath(QStringLiteral("VexaMain.db"));
    // Canonical paths resolve links and relative parts; a file that does not exist gives an empty
    // path, so the comparison is skipped when the live one is missing.
    const QString live = QFileInfo(SqliteCopy::LiveFile(main)).canonicalFilePath();
    if (!live.isEmpty() && QFileInfo(source).canonicalFilePath() == live) {
        QMessageBox::warning(this, ErrorCaption,
                             QStringLiteral("%1 is the database in use: choose the folder of a "
                                            "backup.")
                                 .arg(source));
        return;
    }
    const QString staged = SqliteCopy::StagedFile(main);
    if (!RunCopy(QStringLiteral("Checking and copying the database to restore..."), ErrorCaption,
                 [&](const SqliteCopy::Progress &progress) {
                     SqliteCopy::Result refused;
                     // A refused check becomes a Result carrying only its error, so RunCopy
                     // reports it like a failed copy and nothing is staged.
                     refused.error = SqliteCopy::Check(source, RequiredTables());
                     return refused.error.isEmpty() ? SqliteCopy::Copy(source, staged, progress)
                                                    : refused;
                 }))
        return;
    QMessageBox::information(this, QStringLiteral("Success in Restore DB"),
                             QStringLiteral("Database restored successfully! Please restart "
                                            "application to load the new database."));
    accept();
}
