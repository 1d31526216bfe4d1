/*
 * Collects what an appointment-book printout should cover: a date range, the checked priority
 * levels and the checked books. The constructor fills the book combo from BooksByName, with each
 * book's ID as item data, and fills the priority combo from PriorityTable in that table's order.
 * OnPrint runs on Print and copies the controls into the members. It accepts only when the range
 * is in order and at least one priority and one book are checked; the caller then reads the
 * members through the accessors.
 */
#include "printapptbkdlg.h"

#include "apptlist.h"
#include "pageforms.h"

#include "platform/clock.h"
#include "scheduling/apptbkmanager.h"
#include "ui/widgets/checkcombobox.h"
#include "ui/widgets/colorpickercb.h"
#include "ui/widgets/shadebutton.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QVBoxLayout>
#include <algorithm>

// Both dates start at today's date from the platform clock, so an untouched dialog covers a single
// day.
CPrintApptBkDlg::CPrintApptBkDlg(QWidget *parent)
    : QDialog(parent), m_startDate(vexa::platform::Clock::Now().date()), m_endDate(m_startDate),
      m_books(new CCheckComboBox(this)), m_priorityList(new CCheckComboBox(this)),
      m_start(new QDateEdit(m_startDate, this)), m_end(new QDateEdit(m_endDate, this))
{
    setWindowTitle(QStringLiteral("Print Appointment Book"));
    m_books->setObjectName(QStringLiteral("bookCombo"));
    m_priorityList->setObjectName(QStringLiteral("priorityCombo"));
    m_start->setObjectName(QStringLiteral("startDateEdit"));
    m_end->setObjectName(QStringLiteral("endDateEdit"));
    for (QDateEdit *date : {m_start, m_end})
        date->setCalendarPopup(true);
    auto *print = new CShadeButton(QStringLiteral("Print"), this);
    print->setObjectName(QStringLiteral("printButton"));
    auto *cancel = new CShadeButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Starting Date : "), m_start);
    form->addRow(QStringLiteral("Ending Date : "), m_end);
    form->addRow(QStringLiteral("Priority Level : "), m_priorityList);
    form->addRow(QStringLiteral("Appointment Book Name : "), m_books);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (CShadeButton *button : {print, cancel}) {
        vexa::ui::StyleShadeButton(button);
        buttons->addWidget(button);
    }
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    m_books->setMinimumWidth(220);
    connect(print, &QPushButton::clicked, this, &CPrintApptBkDlg::OnPrint);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    const std::vector<CApptBookItem> books = vexa::ui::BooksByName();
    // Each entry carries its book's ID: two books of one name are two entries that each print.
    for (const CApptBookItem &book : books)
        m_books->AddString(book.ApptBookName, book.ApptBookID);
    for (const vexa::ui::PriorityColour &priority : vexa::ui::PriorityTable())
        m_priorityList->AddString(priority.name);
}

void CPrintApptBkDlg::OnPrint()
{
    m_startDate = m_start->date();
    m_endDate = m_end->date();
    // The lists are emptied before any check, so after a refused Print the accessors return empty
    // lists while the dates already hold the new values.
    m_bookIDs.clear();
    m_priorities.clear();
    // The checks run in this order and the first failure keeps the dialog open with its warning;
    // equal start and end dates pass.
    if (m_startDate > m_endDate) {
        QMessageBox::warning(this, QStringLiteral("Error"),
                             QStringLiteral("End Date should not be earlier than Start Date!"));
        return;
    }
    // Priorities are kept as combo indexes, which follow the order of PriorityTable because the
    // constructor added them in that order.
    for (const int index : m_priorityList->CheckedIndexes())
        m_priorities.push_back(index);
    if (m_priorities.empty()) {
        QMessageBox::warning(this, QStringLiteral("Error"),
                             QStringLiteral("Please select at least one priority level!"));
        return;
    }
    for (const int index : m_books->CheckedIndexes())
        m_bookIDs.push_back(m_books->itemData(index).toInt());
    if (m_bookIDs.empty()) {
        QMessageBox::warning(this, QStringLiteral("Error"),
                             QStringLiteral("Please select at least one Appointment Book!"));
        return;
    }
    accept();
}
