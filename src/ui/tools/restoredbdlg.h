#pragma once

#include "dbfolderdlg.h"

// "Restore Database": checks the chosen folder's VexaMain.db (a sound SQLite database with the
// main database's tables) and copies it beside the live database, where the next start of the
// program puts it in place. The running program and its database are not touched.
class CRestoreDBDlg : public CDBFolderDlg
{
    Q_OBJECT
public:
    explicit CRestoreDBDlg(QWidget *parent = nullptr);

    // The tables every main database has: the address book's, made at its first start.
    static QStringList RequiredTables();

private:
    void OnOK() override;
};
