#pragma once

#include "platform/sqlitecopy.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

// What the backup and restore dialogs share: a label, a read-only folder box that only the "..."
// folder chooser fills, the dialog's own button (enabled once a folder is chosen) and Cancel; and
// the copy itself, off the user-interface thread behind a progress window with Cancel.
class CDBFolderDlg : public QDialog
{
    Q_OBJECT
public:
    QString Folder() const;

protected:
    CDBFolderDlg(const QString &caption, const QString &label, const QString &okText,
                 QWidget *parent);
    virtual void OnOK() = 0;

    // Runs the copy; a failure is told in an error box with the caption and the dialog stays
    // open. True when the copy is done.
    bool RunCopy(const QString &text, const QString &errorCaption,
                 const std::function<vexa::platform::SqliteCopy::Result(
                     const vexa::platform::SqliteCopy::Progress &)> &copy);

private:
    void OnBrowse();

    QLineEdit *m_folder;
    QPushButton *m_ok;
};

namespace vexa::ui {

// Whether the main data source is an SQLite file that these dialogs can copy. Otherwise the
// user is told that the database server's own backup applies, under the caption.
bool MainDatabaseIsAFile(QWidget *parent, const QString &caption);

} // namespace vexa::ui
