#pragma once

#include <QDialog>

class QComboBox;
class QDateEdit;
class QTimeEdit;

// "Change Appointment Date": another day, other times and another book for one appointment. The
// editor presets it and, after OK, reads the new values; the dialog writes nothing itself.
class CChangeApptDateDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CChangeApptDateDlg(QWidget *parent = nullptr);

    void SetTimes(quint8 startHour, quint8 startMinute, quint8 endHour, quint8 endMinute);
    void SetDate(int year, quint8 month, quint8 day);
    void SetApptBookID(int apptBookID) { m_apptBookID = apptBookID; }

    quint8 StartHour() const { return m_startHour; }
    quint8 StartMinute() const { return m_startMinute; }
    quint8 EndHour() const { return m_endHour; }
    quint8 EndMinute() const { return m_endMinute; }
    int Year() const { return m_year; }
    quint8 Month() const { return m_month; }
    quint8 Day() const { return m_day; }
    int ApptBookID() const { return m_apptBookID; }

    void FillBookList();
    void accept() override; // takes the values; the book stays the preset one when none is chosen

protected:
    void showEvent(QShowEvent *event) override;

private:
    quint8 m_startHour = 0;
    quint8 m_startMinute = 0;
    quint8 m_endHour = 0;
    quint8 m_endMinute = 0;
    int m_year = 0;
    quint8 m_month = 1;
    quint8 m_day = 1;
    int m_apptBookID = 0;
    bool m_initialised = false;
    QTimeEdit *m_start;
    QTimeEdit *m_end;
    QDateEdit *m_date;
    QComboBox *m_books;
};
