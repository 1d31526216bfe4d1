/*
 * Edits the date, start and end times, and book of one appointment as a modal form. The caller
 * presets values through SetTimes, SetDate and SetApptBookID before showing the dialog. The first
 * showEvent copies those values into the editors and fills the book list. accept copies the
 * editors back into the same fields, which the caller reads after the dialog closes. Cancel leaves
 * the preset values as they were.
 */
#include "changeapptdatedlg.h"

#include "apptlist.h"

#include "scheduling/apptbkmanager.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <algorithm>

CChangeApptDateDlg::CChangeApptDateDlg(QWidget *parent)
    : QDialog(parent), m_start(new QTimeEdit(this)), m_end(new QTimeEdit(this)),
      m_date(new QDateEdit(this)), m_books(new QComboBox(this))
{
    setWindowTitle(QStringLiteral("Change Appointment Date"));
    m_start->setObjectName(QStringLiteral("startTimeEdit"));
    m_end->setObjectName(QStringLiteral("endTimeEdit"));
    m_date->setObjectName(QStringLiteral("dateEdit"));
    m_date->setCalendarPopup(true);
    m_books->setObjectName(QStringLiteral("bookCombo"));
    // Both time editors show only hours and minutes, matching the separate hour and minute fields
    // kept here.
    for (QTimeEdit *time : {m_start, m_end})
        time->setDisplayFormat(QStringLiteral("HH:mm"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("New Appointment Date : "), m_date);
    form->addRow(QStringLiteral("Start Time : "), m_start);
    form->addRow(QStringLiteral("End Time : "), m_end);
    form->addRow(QStringLiteral("Appointment Book Name : "), m_books);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CChangeApptDateDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CChangeApptDateDlg::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

// Only stores the values. The editors receive them on the first show, so calls made after that
// change the getters but not what is displayed.
void CChangeApptDateDlg::SetTimes(quint8 startHour, quint8 startMinute, quint8 endHour,
                                  quint8 endMinute)
{
    m_startHour = startHour;
    m_startMinute = startMinute;
    m_endHour = endHour;
    m_endMinute = endMinute;
}

void CChangeApptDateDlg::SetDate(int year, quint8 month, quint8 day)
{
    m_year = year;
    m_month = month;
    m_day = day;
}

void CChangeApptDateDlg::FillBookList()
{
    m_books->clear();
    // Books are listed in the order BooksByName returns them, and each item carries its book ID as
    // item data.
    const std::vector<CApptBookItem> books = vexa::ui::BooksByName();
    for (const CApptBookItem &book : books)
        m_books->addItem(book.ApptBookName, book.ApptBookID);
    // findData gives -1 when the preset ID is not among the books, which leaves no book selected.
    m_books->setCurrentIndex(m_books->findData(m_apptBookID));
}

void CChangeApptDateDlg::showEvent(QShowEvent *event)
{
    // Runs once, so showing the dialog again keeps the user's edits instead of resetting the
    // editors to the presets.
    if (!m_initialised) {
        m_initialised = true;
        FillBookList();
        m_start->setTime(QTime(m_startHour, m_startMinute));
        m_end->setTime(QTime(m_endHour, m_endMinute));
        m_date->setDate(QDate(m_year, m_month, m_day));
    }
    QDialog::showEvent(event);
}

void CChangeApptDateDlg::accept()
{
    // The time editors keep hours within 0..23 and minutes within 0..59, so narrowing to quint8
    // keeps each value unchanged.
    m_startHour = quint8(m_start->time().hour());
    m_startMinute = quint8(m_start->time().minute());
    m_endHour = quint8(m_end->time().hour());
    m_endMinute = quint8(m_end->time().minute());
    m_year = m_date->date().year();
    m_month = quint8(m_date->date().month());
    m_day = quint8(m_date->date().day());
    // With no book selected (index -1), the preset book ID is kept and returned.
    if (m_books->currentIndex() >= 0)
        m_apptBookID = m_books->currentData().toInt();
    QDialog::accept();
}
