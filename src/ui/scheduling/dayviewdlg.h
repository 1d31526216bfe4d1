#pragma once

#include <QDate>
#include <QDialog>

class CCalendar2;

// "Day View": the appointments of one day of one book in a day view, each titled with its times
// and subject and described by its remarks.
class CDayViewDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CDayViewDlg(QWidget *parent = nullptr);

    void SetDate(const QDate &date) { m_date = date; }
    void SetApptBookID(int apptBookID) { m_apptBookID = apptBookID; }
    void FillDayView();
    CCalendar2 *Calendar() const { return m_calendar; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QDate m_date;
    int m_apptBookID = 0;
    bool m_initialised = false;
    CCalendar2 *m_calendar;
};
