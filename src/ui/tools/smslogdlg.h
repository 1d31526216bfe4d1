#pragma once

#include "tools/surveylog.h"

#include <QDialog>
#include <vector>

class CSortListCtrl;
class CSurveyLogModel;

// The survey SMS sent for one survey, in a list that sorts by any column, with an export to an
// Excel workbook.
class CSMSLogDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CSMSLogDlg(QWidget *parent = nullptr);

    void SetSurveyID(qint32 surveyID) { m_surveyID = surveyID; }
    void FillList();
    void OnExport();
    // Writes the log's records, in their order, to the workbook; false with the reason.
    bool ExportTo(const QString &path, QString &error);

    CSortListCtrl *List() const { return m_list; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    qint32 m_surveyID = 0;
    std::vector<CSurveyLog> m_records;
    CSortListCtrl *m_list;
    CSurveyLogModel *m_model;
    bool m_filled = false;
};
