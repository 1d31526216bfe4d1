#pragma once

#include <QDate>
#include <QDialog>
#include <vector>

class CCheckComboBox;
class QDateEdit;

// "Print Appointment Book": the date range, priorities and books the appointment-book printout
// covers. It prints nothing itself; the main view reads the selections after "Print".
class CPrintApptBkDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CPrintApptBkDlg(QWidget *parent = nullptr);

    void OnPrint();

    QDate StartDate() const { return m_startDate; }
    QDate EndDate() const { return m_endDate; }
    const std::vector<int> &BookIDs() const { return m_bookIDs; }
    const std::vector<int> &Priorities() const { return m_priorities; }

private:
    QDate m_startDate;
    QDate m_endDate;
    std::vector<int> m_bookIDs;
    std::vector<int> m_priorities;
    CCheckComboBox *m_books;
    CCheckComboBox *m_priorityList;
    QDateEdit *m_start;
    QDateEdit *m_end;
};
