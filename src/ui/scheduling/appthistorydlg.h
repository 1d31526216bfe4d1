#pragma once

#include "scheduling/apptitem.h"

#include <QDateTime>
#include <QDialog>
#include <vector>

class CShadeButton;
class CSortListCtrl;
class QCheckBox;
class QComboBox;

namespace vexa::ui {
class ApptListModel;
}

// "View Appointment History": the appointments that concern one contact, as a recipient
// (directly or through a group) or by name in their subject, listed and written to a text report.
class CApptHistoryDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CApptHistoryDlg(QWidget *parent = nullptr);
    ~CApptHistoryDlg() override;

    void Search();
    void ExportAppointmentHistory();
    // The report of a search, line by line, in the search's order.
    static QStringList ReportLines(const QDateTime &now, const QString &contactName,
                                   const std::vector<CApptItem> &appts);

    const std::vector<CApptItem> &Result() const { return m_result; }
    CSortListCtrl *List() const { return m_list; }

private:
    QComboBox *m_names;
    QCheckBox *m_inRecipients;
    QCheckBox *m_inSubject;
    CSortListCtrl *m_list;
    vexa::ui::ApptListModel *m_model;
    QString m_contactName;
    std::vector<CApptItem> m_result;
};
