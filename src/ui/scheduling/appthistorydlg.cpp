/*
 * Builds a dialog that picks one address-book contact, asks the appointment book manager for the
 * appointments that concern it, and shows them in a sortable list that can be written to a text
 * report. The constructor fills an editable combo with the contacts the address book manager
 * returns, sorted by their first contact field, and leaves nothing selected. Search checks that
 * the typed text still names a listed item, then fills m_result and m_contactName, sorts them by
 * start and hands a copy to the model. ExportAppointmentHistory reads those two members, so a
 * report shows the last accepted Search, or a blank name and a count of 0 before any.
 */
#include "appthistorydlg.h"

#include "apptlist.h"
#include "pageforms.h"

#include "addressbook/baseaddrbkmanager.h"
#include "core/delimitedtext.h"
#include "core/resourcehandler.h"
#include "platform/clock.h"
#include "platform/filereplace.h"
#include "scheduling/apptbkmanager.h"
#include "ui/addressbook/addressbookui.h"
#include "ui/widgets/shadebutton.h"
#include "ui/widgets/sortlistctrl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QVBoxLayout>
#include <algorithm>

CApptHistoryDlg::CApptHistoryDlg(QWidget *parent)
    : QDialog(parent), m_names(new QComboBox(this)),
      m_inRecipients(new QCheckBox(QStringLiteral("Search in SMS Recipient"), this)),
      m_inSubject(new QCheckBox(QStringLiteral("Search in Appointment's Subject"), this)),
      m_list(new CSortListCtrl(this)), m_model(new vexa::ui::ApptListModel(this))
{
    setWindowTitle(QStringLiteral("View Appointment History"));
    m_names->setObjectName(QStringLiteral("nameCombo"));
    // Editable so a name can be typed, but NoInsert keeps typed text from becoming a new item;
    // this is why Search compares the edit text with the item at the current index.
    m_names->setEditable(true);
    m_names->setInsertPolicy(QComboBox::NoInsert);
    m_inRecipients->setObjectName(QStringLiteral("inRecipientsCheck"));
    m_inSubject->setObjectName(QStringLiteral("inSubjectCheck"));
    m_list->setObjectName(QStringLiteral("apptList"));
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The history list uses a 220-pixel subject column; the other widths and the colour come from
    // the shared set-up.
    vexa::ui::SetUpApptList(m_list, m_model, 220);
    auto *search = new CShadeButton(QStringLiteral("Search"), this);
    search->setObjectName(QStringLiteral("searchButton"));
    auto *exportButton = new CShadeButton(QStringLiteral("Export to File"), this);
    exportButton->setObjectName(QStringLiteral("exportButton"));
    auto *cancel = new CShadeButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Select Name : "), this));
    top->addWidget(m_names, 1);
    top->addWidget(m_inRecipients);
    top->addWidget(m_inSubject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    // The stretch is added first, so the three buttons sit at the right in this order, each styled
    // the same way.
    for (CShadeButton *button : {search, exportButton, cancel}) {
        vexa::ui::StyleShadeButton(button);
        buttons->addWidget(button);
    }
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    resize(700, 420);
    connect(search, &QPushButton::clicked, this, &CApptHistoryDlg::Search);
    connect(exportButton, &QPushButton::clicked, this, &CApptHistoryDlg::ExportAppointmentHistory);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    std::vector<CUser> contacts;
    // When there is no address book manager the combo stays empty, and every Search then warns.
    if (CBaseAddrBkManager *addressBook = CResourceHandler::GetInstance()->GetAddressBookManager())
        addressBook->GetAllContacts(contacts);
    // The comparison ignores case, so "bob" comes before "Carol", whereas a case-sensitive order
    // would put "Carol" first ('C' is 67, 'b' is 98). Names that differ only in case keep the
    // manager's order.
    std::stable_sort(contacts.begin(), contacts.end(), [](const CUser &a, const CUser &b) {
        return a.ContactInfoStr[0].compare(b.ContactInfoStr[0], Qt::CaseInsensitive) < 0;
    });
    for (const CUser &contact : contacts)
        m_names->addItem(contact.ContactInfoStr[0], qlonglong(contact.UserID));
    // With no current item the edit starts empty, and Search refuses until a listed name is
    // chosen.
    m_names->setCurrentIndex(-1);
}

CApptHistoryDlg::~CApptHistoryDlg() = default;

void CApptHistoryDlg::Search()
{
    const int index = m_names->currentIndex();
    // The current index can still point at an earlier item while the edit holds other text, so the
    // text must match that item exactly, case included, before the search is run.
    if (index < 0 || m_names->currentText() != m_names->itemText(index)) {
        QMessageBox::warning(this, QStringLiteral("Error"),
                             QStringLiteral("Please select a valid contact name!"));
        return;
    }
    // The old result is cleared before the lookup, so a missing manager shows an empty list rather
    // than the previous contact's appointments.
    m_result.clear();
    m_contactName = m_names->itemText(index);
    if (CApptBkManager *manager = vexa::ui::ApptBooks())
        manager->FindAppointments(m_contactName, long(m_names->itemData(index).toLongLong()),
                                  m_inRecipients->isChecked(), m_inSubject->isChecked(), m_result);
    // The order of the manager's result is not relied on: the list and the report always run
    // earliest first, with equal starts kept in the order found.
    vexa::ui::SortByStart(m_result);
    // The model takes its own copy, so m_result stays the source for Result() and the export.
    m_model->SetAppointments(m_result);
}

QStringList CApptHistoryDlg::ReportLines(const QDateTime &now, const QString &contactName,
                                         const std::vector<CApptItem> &appts)
{
    // The header is a 50-star rule, the title, the generation time as dd/MM/yyyy HH:mm:ss, the
    // contact name, another rule and a blank line.
    QStringList lines{QString(50, QLatin1Char('*')),
                      QStringLiteral("* Vexa Appointment History"),
                      QStringLiteral("*"),
                      QStringLiteral("* Generation Date: ")
                          + now.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")),
                      QStringLiteral("* Contact Name : ") + contactName,
                      QString(50, QLatin1Char('*')),
                      QString()};
    // One tab-separated line per appointment. "%.2d" pads to two digits, so day 5 and month 3 give
    // "05/03/" followed by the unpadded year, and 9:05 gives "09:05". The book column is empty for
    // a book that no longer exists.
    for (const CApptItem &appt : appts)
        lines << QStringList{QString::asprintf("%.2d/%.2d/%d", appt.ApptDay, appt.ApptMonth,
                                               appt.ApptYr),
                             QString::asprintf("%.2d:%.2d", appt.StartHour, appt.StartMinute),
                             QString::asprintf("%.2d:%.2d", appt.EndHour, appt.EndMinute),
                             vexa::ui::ApptBookName(appt.ApptBookID),
                             appt.ApptName,
                             appt.Subject}
                     .join(QLatin1Char('\t'));
    // Two blank lines, then a 29-star summary giving the number of appointments in appts.
    lines << QString() << QString() << QStringLiteral("Appointment History Summary")
          << QString(29, QLatin1Char('*'))
          << QStringLiteral("Number of Appointment : %1").arg(appts.size());
    return lines;
}

void CApptHistoryDlg::ExportAppointmentHistory()
{
    const QString path = vexa::ui::ChooseFile(
        this, QStringLiteral("Save As"), QStringLiteral("historyFileDialog"),
        {QStringLiteral("Text Document Files (*.txt)"), QStringLiteral("All Files (*)")}, true,
        QStringLiteral("txt"));
    // An empty path ends the export and writes nothing.
    if (path.isEmpty())
        return;
    QString error;
    const QByteArray bytes = vexa::core::delimited::EncodeRows(
        ReportLines(vexa::platform::Clock::Now(), m_contactName, m_result));
    // The lines are encoded as rows and passed to ReplaceFileContents; on failure the text it put
    // in error is shown to the user as is.
    if (!vexa::platform::ReplaceFileContents(path, bytes, {}, &error)) {
        QMessageBox::warning(this, QStringLiteral("Appointment History Report Generation"), error);
        return;
    }
    QMessageBox::information(this, QStringLiteral("Appointment History Report Generation"),
                             QStringLiteral("Appointment History Report generated successfully!"));
}
