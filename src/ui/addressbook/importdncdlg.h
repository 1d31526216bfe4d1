#pragma once

#include <QDialog>

class QLineEdit;

// "Import DNC Results": reads the register's result file and sets the "SMS Subscription" of the
// contacts whose mobile ends with each listed number, "NO" for a "DNC" line, else "YES".
class CImportDNCDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CImportDNCDlg(QWidget *parent = nullptr);

    void SetResultPath(const QString &path); // what "Browse ..." does once a file is chosen
    void OnBrowse();                         // "Browse ..."
    void Import();                           // "Import"

    QString m_strResultPath;

private:
    QLineEdit *m_path;
};
