#pragma once

#include <QDialog>

class CMyCheckListBox;
class QCheckBox;
class QComboBox;
class QLineEdit;

// "Export Address Book": the ticked fields of every contact, and optionally the group names, to
// comma- or tab-separated text or an Excel workbook. Ends with OK only after the file was written.
class CExportAddrBkDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CExportAddrBkDlg(QWidget *parent = nullptr);

    void SetTargetPath(const QString &path); // what "Browse ..." does once a file is chosen
    void OnBrowse();                         // "Browse ..."
    void accept() override;                  // "Export"

    QString m_strTargetPath;
    bool m_bIncludeGroups = false;

private:
    CMyCheckListBox *m_fields;
    QLineEdit *m_target;
    QCheckBox *m_includeGroups;
    QComboBox *m_delimiter;
};
