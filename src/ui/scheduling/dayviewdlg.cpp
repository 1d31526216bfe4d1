/*
 * Shows one book's appointments for one date in a CCalendar2. The date and book ID must be set
 * before the first show, because showEvent fills the calendar only once. The window title uses the
 * book's name when the manager finds the book, and otherwise just the date.
 */
#include "dayviewdlg.h"

#include "apptlist.h"
#include "calendar2.h"

#include "scheduling/apptbkmanager.h"

#include <QLocale>
#include <QVBoxLayout>

CDayViewDlg::CDayViewDlg(QWidget *parent) : QDialog(parent), m_calendar(new CCalendar2(this))
{
    setWindowTitle(QStringLiteral("Day View"));
    m_calendar->setObjectName(QStringLiteral("dayView"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_calendar);
}

void CDayViewDlg::showEvent(QShowEvent *event)
{
    if (!m_initialised) {
        m_initialised = true;
        FillDayView();
    }
    QDialog::showEvent(event);
}

void CDayViewDlg::FillDayView()
{
    const QString date
        = QLocale(QLocale::English).toString(m_date, QStringLiteral("MMMM dd, yyyy"));
    CApptBkManager *manager = vexa::ui::ApptBooks();
    CApptBookItem book;
    if (manager && manager->GetApptBook(m_apptBookID, book))
        setWindowTitle(book.ApptBookName + QStringLiteral(" Appointment Day View for ") + date);
    else
        setWindowTitle(QStringLiteral("Appointment Day View for ") + date);
    if (!manager)
        return;
    std::vector<CApptItem> appts;
    // Fetches the appointments of every book on the date; the loop below keeps only those of
    // m_apptBookID.
    manager->GetAppointmentsByDate(m_date, appts);
    vexa::ui::SortByStart(appts);
    bool first = true;
    for (const CApptItem &appt : appts) {
        if (appt.ApptBookID != m_apptBookID)
            continue;
        // Times are placed on m_date, so every entry passes the calendar's same-day filter.
        const QDateTime start(m_date, QTime(appt.StartHour, appt.StartMinute));
        const QDateTime end(m_date, QTime(appt.EndHour, appt.EndMinute));
        m_calendar->AddEntry(start, end,
                             QString::asprintf("[%02d:%02d to %02d:%02d]     ", appt.StartHour,
                                               appt.StartMinute, appt.EndHour, appt.EndMinute)
                                 + appt.Subject,
                             appt.Remarks);
        // Only the earliest kept appointment scrolls the view; a 09:30 start makes the view begin
        // at 09:00. When no appointment is kept, GoToDate is never called and the calendar header
        // shows no date.
        if (first)
            m_calendar->GoToDate(start);
        first = false;
    }
}
