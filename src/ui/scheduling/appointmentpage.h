#pragma once

#include <QList>
#include <QPixmap>
#include <QWidget>

class CShadeButton;
class CWMDateCtrl;
class QCalendarWidget;
class QComboBox;
class QRadioButton;
struct DATECTRL_NOTIFY;

// The "Appointment Book" page of the main work sheet: one book's appointments in the day and
// week view, a mini calendar to move to another date, the book to show, and the ways into the
// appointment editor (a double click on a day or an appointment), the history and the import.
// It keeps no appointment data: every refresh reads the appointment book manager afresh.
class CAppointmentPage : public QWidget
{
    Q_OBJECT
public:
    explicit CAppointmentPage(QWidget *parent = nullptr);
    ~CAppointmentPage() override;

    void FillBookList();
    // The current book's appointments of the days on view, in start order, coloured by priority.
    void RefreshView();
    void OnDblClkView(const DATECTRL_NOTIFY &notify);
    void OnMonthlyView();
    void OnWeeklyView();
    void OnMiniCalendarClick();
    void OnBookChange();
    void OnViewHistory();
    void OnImportAppointment();

    int CurrentBook() const { return m_currentBook; }
    CWMDateCtrl *View() const { return m_view; }

private:
    CWMDateCtrl *m_view;
    QCalendarWidget *m_calendar;
    QRadioButton *m_monthly;
    QRadioButton *m_weekly;
    QComboBox *m_books;
    CShadeButton *m_history;
    CShadeButton *m_import;
    QList<QPixmap> m_images;
    int m_currentBook = 0;
};
