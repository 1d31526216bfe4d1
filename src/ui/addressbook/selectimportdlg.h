#pragma once

#include <QDialog>

class CShadeButton;
class QComboBox;
class QLineEdit;

// "Select Import File": the file to import, its type and, for a workbook, the sheet. "Import"
// stores the type and the sheet name as the address book's defaults and ends with OK.
class CSelectImportDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CSelectImportDlg(QWidget *parent = nullptr);

    QString GetFileName() const { return m_strFileName; }
    void SetFileName(const QString &path); // what "..." does once a file is chosen
    void OnBrowse();                       // "..."
    void OnImport();                       // "Import"

    QString m_strFileName;
    QString m_strSSName;

private:
    QLineEdit *m_fileEdit;
    QComboBox *m_fileType;
    QLineEdit *m_sheetEdit;
};
