#pragma once

#include "scheduling/apptitem.h"

#include <QDialog>
#include <memory>
#include <vector>

class CNSChartCtrl;
class CSortListCtrl;
class QMenu;
class QStandardItemModel;

// "Response from Appointment Recipients": every recipient's answer to one appointment's
// reminders (confirm, cancel or none yet) with their distribution as a pie; the user may answer
// a recipient, record an answer on their behalf, and save the whole as an HTML report with the
// chart beside it as a JPEG picture.
class CResponseDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CResponseDlg(QWidget *parent = nullptr);
    ~CResponseDlg() override;

    void SetApptID(int apptID) { m_apptID = apptID; }

    // The appointment's stored answers, then a "No Response" row for every recipient number
    // (a group's members' too) without one. Numbers match as the address book matches them,
    // so one contact written "+6591234567" and "91234567" is one row.
    static void BuildResponseList(const CApptItem &appt, std::vector<CApptResponseItem> &rows);
    void FillResponseList();
    // The reply menu for the list row under the pointer; null for no row.
    std::unique_ptr<QMenu> CreateReplyMenu(const QModelIndex &viewIndex);
    void OnReplyToSender();
    void RecordResponse(bool confirm);
    void GenerateHtmlReport();

    long Confirmed() const { return m_confirm; }
    long Cancelled() const { return m_cancel; }
    long NotAnswered() const { return m_noResponse; }
    CSortListCtrl *List() const { return m_list; }
    CNSChartCtrl *Chart() const { return m_chart; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void UpdateChart();
    // Writes the report to the path, its picture beside it; false when the page could not be
    // begun.
    bool WriteReport(const QString &path);

    int m_apptID = 0;
    long m_confirm = 0;
    long m_cancel = 0;
    long m_noResponse = 0;
    QString m_chosenNumber;
    std::vector<CApptResponseItem> m_rows;
    bool m_initialised = false;
    CSortListCtrl *m_list;
    QStandardItemModel *m_model;
    CNSChartCtrl *m_chart;
};
