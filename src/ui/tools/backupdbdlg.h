#pragma once

#include "dbfolderdlg.h"

// "Backup Database": copies the main database, as it stands at that moment, into
// "Vexa Database Archive YYYY-MM-DD" under the chosen folder (the day's folder reused, its copy
// replaced) while the engines go on working.
class CBackupDBDlg : public CDBFolderDlg
{
    Q_OBJECT
public:
    explicit CBackupDBDlg(QWidget *parent = nullptr);

    // "<folder>/Vexa Database Archive 2026-03-12" for that day.
    static QString ArchiveFolder(const QString &folder, const QDate &day);

private:
    void OnOK() override;
};
