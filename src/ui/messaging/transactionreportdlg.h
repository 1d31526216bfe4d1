#pragma once

#include "transactionreports.h"

#include <QDialog>

class CShadeButton;
class QComboBox;
class QLineEdit;

// "Generate Transaction Report": writes the transaction page's last search, as the page handed
// it over, to a file of the chosen type. The writing runs on a worker thread behind a progress
// window with Cancel; a cancelled or failed report leaves no file, and a failure is shown with
// its reason instead of the success message.
class CTransactionReportDlg : public QDialog
{
    Q_OBJECT
public:
    enum FileType
    {
        HtmlType,
        TextType,
        ExcelType
    };

    explicit CTransactionReportDlg(QWidget *parent = nullptr);

    // The search to report (its query, rows and the two party texts); set before the run.
    void SetInput(vexa::ui::messaging::ReportInput input) { m_input = std::move(input); }
    const vexa::ui::messaging::ReportInput &Input() const { return m_input; }

    void OnBrowse();   // "..."
    void OnGenerate(); // "Generate\n Report"

    QString m_fileName;

private:
    vexa::ui::messaging::ReportInput m_input;
    QLineEdit *m_fileEdit;
    QComboBox *m_type;
    CShadeButton *m_generate;
    CShadeButton *m_cancel;
};
