#pragma once

#include <QDialog>

class CDirectoryTree;
class CDriveCombo;
class QLineEdit;

// "Choose Directory": the modal folder picker of the backup, restore, import and rule-editor
// windows. It starts at the folder given, else where every picker starts (the folder last chosen
// in this run, else the home folder), and from then on keeps its own path; it never changes the
// working directory. Read GetSelectedPath after OK.
class CChooseDirDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CChooseDirDlg(QWidget *parent = nullptr, const QString &startFolder = {});

    QString GetSelectedPath() const;
    CDirectoryTree *Tree() const { return m_tree; }
    CDriveCombo *Drives() const { return m_drives; }

private:
    void OnDriveChosen(int index);
    void ShowPath();

    QLineEdit *m_path;
    CDirectoryTree *m_tree;
    CDriveCombo *m_drives;
    QString m_driveRoot; // the volume of the folder shown
};
