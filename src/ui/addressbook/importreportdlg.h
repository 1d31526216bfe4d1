#pragma once

#include "addressbook/user.h"

#include <QDateTime>
#include <QDialog>
#include <vector>

class QLabel;

// "Import Result": the records that passed and those that failed validation (with the reason in
// their GrpIDList text), before anything is stored. "Proceed" ends with OK; "Save Result" writes
// the import report and leaves the dialog open.
class CImportReportDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CImportReportDlg(QWidget *parent = nullptr);

    void SetPassedContacts(const std::vector<CUser> &contacts);
    void SetFailedContacts(const std::vector<CUser> &contacts);

    // The report's text for the lists at that moment.
    static QString ReportText(const std::vector<CUser> &passed, const std::vector<CUser> &failed,
                              const QDateTime &when);
    // Writes the report (UTF-16LE with a byte-order mark, CR LF) to the file, replacing it whole.
    // False with the reason when it cannot be written.
    bool SaveReportTo(const QString &path, QString &error) const;
    void SaveReport(); // "Save Result": asks for the file, then writes it

    std::vector<CUser> m_passed;
    std::vector<CUser> m_failed;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void OnInitDialog();
    bool m_initialised = false;
};
