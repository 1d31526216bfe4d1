/*
 * The appointment book page shows a week or month view of one book's appointments beside a mini
 * calendar, a book list and buttons for history and CSV import. m_currentBook holds the chosen
 * book's ID. RefreshView clears the view and adds back that book's appointments within the
 * displayed date range. Each action that changes the date, view mode, book or stored data calls
 * RefreshView afterwards. The book list is refilled each time it drops down, through BookCombo's
 * DroppingDown hook.
 */
#include "appointmentpage.h"

#include "apptbkdlg.h"
#include "appthistorydlg.h"
#include "apptimport.h"
#include "apptlist.h"
#include "importapptdlg.h"
#include "pageforms.h"

#include "platform/clock.h"
#include "scheduling/apptbkmanager.h"
#include "ui/addressbook/addressbookui.h"
#include "ui/widgets/colorpickercb.h"
#include "ui/widgets/controlid.h"
#include "ui/widgets/shadebutton.h"
#include "ui/widgets/wmdatectrl.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

namespace {

// The book list empties its selection when it drops down, as it is refilled then.
class BookCombo : public QComboBox
{
public:
    using QComboBox::QComboBox;
    // Runs before the popup opens; when empty, the combo behaves as a plain QComboBox.
    std::function<void()> DroppingDown;
    void showPopup() override
    {
        if (DroppingDown)
            DroppingDown();
        QComboBox::showPopup();
    }
};

// The 16 x 16 picture in front of every appointment: a small clock face.
QPixmap AppointmentPicture()
{
    QPixmap picture(16, 16);
    // The transparent fill leaves only the clock face visible on the cells.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(40, 60, 140), 1.2));
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    // Both hands start at the centre (8, 8): one points up, the other toward three o'clock.
    painter.drawLine(QPointF(8, 8), QPointF(8, 4));
    painter.drawLine(QPointF(8, 8), QPointF(11, 9.5));
    return picture;
}

} // namespace

CAppointmentPage::CAppointmentPage(QWidget *parent)
    : QWidget(parent), m_view(new CWMDateCtrl(this)), m_calendar(new QCalendarWidget(this)),
      m_monthly(new QRadioButton(QStringLiteral("Monthly View"), this)),
      m_weekly(new QRadioButton(QStringLiteral("Weekly View"), this)), m_books(new BookCombo(this)),
      m_history(new CShadeButton(QStringLiteral("View \nAppointment \nHistory"), this)),
      m_import(new CShadeButton(QStringLiteral("Import \nAppointment"), this))
{
    setObjectName(QStringLiteral("appointmentPage"));
    setWindowTitle(QStringLiteral("Appointment Book"));
    m_view->setObjectName(QStringLiteral("dateView"));
    vexa::ui::SetControlID(m_view, 1231);
    m_calendar->setObjectName(QStringLiteral("miniCalendar"));
    m_calendar->setGridVisible(true);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_monthly->setObjectName(QStringLiteral("monthlyRadio"));
    m_weekly->setObjectName(QStringLiteral("weeklyRadio"));
    m_books->setObjectName(QStringLiteral("bookCombo"));
    m_history->setObjectName(QStringLiteral("historyButton"));
    m_import->setObjectName(QStringLiteral("importButton"));
    for (CShadeButton *button : {m_history, m_import}) {
        vexa::ui::StyleShadeButton(button);
        button->setMinimumHeight(56);
    }

    auto *side = new QVBoxLayout;
    side->addWidget(m_calendar);
    auto *viewBox = new QGroupBox(QStringLiteral("View Selection "), this);
    auto *viewLayout = new QVBoxLayout(viewBox);
    viewLayout->addWidget(m_monthly);
    viewLayout->addWidget(m_weekly);
    side->addWidget(viewBox);
    side->addWidget(new QLabel(QStringLiteral("Select current Appt Book :"), this));
    side->addWidget(m_books);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_history);
    buttons->addWidget(m_import);
    side->addLayout(buttons);
    side->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(side);
    layout->addWidget(m_view, 1);
    m_view->setMinimumSize(420, 360);

    const QDate today = vexa::platform::Clock::Now().date();
    m_calendar->setSelectedDate(today);
    // The page starts on today in week view, and the Weekly radio is checked to match.
    m_view->SetDate(today, 0, CWMDateCtrl::WeekView);
    m_weekly->setChecked(true);
    m_images.push_back(AppointmentPicture());
    m_view->SetImageList(&m_images);

    connect(m_monthly, &QRadioButton::clicked, this, &CAppointmentPage::OnMonthlyView);
    connect(m_weekly, &QRadioButton::clicked, this, &CAppointmentPage::OnWeeklyView);
    // Only double-clicks reach OnDblClkView; other notifications are ignored.
    connect(m_view, &CWMDateCtrl::Notify, this, [this](const DATECTRL_NOTIFY &notify) {
        if (notify.code == DATECTRL_NOTIFY::NM_DBLCLK)
            OnDblClkView(notify);
    });
    connect(m_calendar, &QCalendarWidget::clicked, this, &CAppointmentPage::OnMiniCalendarClick);
    connect(m_books, &QComboBox::activated, this, &CAppointmentPage::OnBookChange);
    // m_books was created as a BookCombo in the initialiser list, so the cast holds.
    static_cast<BookCombo *>(m_books)->DroppingDown = [this] { FillBookList(); };
    connect(m_history, &QPushButton::clicked, this, &CAppointmentPage::OnViewHistory);
    connect(m_import, &QPushButton::clicked, this, &CAppointmentPage::OnImportAppointment);

    // After the first fill the first book by name is chosen. With no books, m_currentBook keeps
    // its initial value.
    FillBookList();
    if (m_books->count() > 0) {
        m_books->setCurrentIndex(0);
        m_currentBook = m_books->itemData(0).toInt();
    }
    RefreshView();
}

CAppointmentPage::~CAppointmentPage() = default;

void CAppointmentPage::FillBookList()
{
    m_books->clear();
    for (const CApptBookItem &book : vexa::ui::BooksByName())
        m_books->addItem(book.ApptBookName, book.ApptBookID);
    // No item is left selected after a refill, so the user picks again; OnBookChange treats -1 as
    // the first item.
    m_books->setCurrentIndex(-1);
}

void CAppointmentPage::RefreshView()
{
    m_view->RemoveAllItems();
    CApptBkManager *manager = vexa::ui::ApptBooks();
    // Without a manager the view stays empty.
    if (!manager)
        return;
    std::vector<CApptItem> appts;
    manager->GetAllAppointments(appts);
    QDate first, last;
    // The displayed range includes both end dates.
    m_view->GetDisplayedRange(first, last);
    // Sorting by start adds the items in time order.
    vexa::ui::SortByStart(appts);
    const auto &priorities = vexa::ui::PriorityTable();
    for (const CApptItem &appt : appts) {
        const QDate date = appt.ApptDate();
        // Appointments of other books, and dates before first or after last, are skipped.
        if (appt.ApptBookID != m_currentBook || date < first || date > last)
            continue;
        // Start and end fall on the appointment's date, with seconds at zero.
        const int id = m_view->AddItem(QDateTime(date, QTime(appt.StartHour, appt.StartMinute)),
                                       QDateTime(date, QTime(appt.EndHour, appt.EndMinute)),
                                       appt.Subject, 0);
        // The item keeps its ApptID, so a double-click can open that appointment for editing.
        m_view->SetItemData(id, appt.ApptID);
        // A priority beyond the table keeps the view's default colour.
        if (appt.Priority < priorities.size())
            m_view->SetItemColour(id, priorities[appt.Priority].colour);
    }
}

void CAppointmentPage::OnDblClkView(const DATECTRL_NOTIFY &notify)
{
    // A double-click outside any day cell does nothing.
    if (!notify.cell)
        return;
    CApptBkDlg editor(this);
    // The editor edits only when an item was hit and markerFlag is not 1; otherwise it makes a new
    // appointment on the clicked date.
    const bool edit = notify.markerFlag != 1 && notify.item;
    editor.SetEditMode(edit ? 1 : 0);
    editor.SetApptDate(notify.cell->Date);
    if (edit)
        editor.SetApptID(notify.item->ItemData);
    editor.SetApptBookID(m_currentBook);
    editor.exec();
    // The view is refreshed whatever the dialog returned, since it may have saved.
    RefreshView();
}

// The other weeks of a month come into view: the items are read again for all 42 days.
void CAppointmentPage::OnMonthlyView()
{
    m_view->SetViewMode(CWMDateCtrl::MonthView, true);
    RefreshView();
}

void CAppointmentPage::OnWeeklyView()
{
    m_view->SetViewMode(CWMDateCtrl::WeekView, true);
    RefreshView();
}

void CAppointmentPage::OnMiniCalendarClick()
{
    // The view jumps to the picked date and keeps its current mode.
    m_view->SetDate(m_calendar->selectedDate(), 0, m_view->GetViewMode());
    RefreshView();
}

void CAppointmentPage::OnBookChange()
{
    // -1 becomes the first item. With an empty list the bound check fails and m_currentBook is
    // kept.
    const int index = std::max(0, m_books->currentIndex());
    if (index < m_books->count())
        m_currentBook = m_books->itemData(index).toInt();
    RefreshView();
}

void CAppointmentPage::OnViewHistory()
{
    CApptHistoryDlg history(this);
    history.exec();
}

void CAppointmentPage::OnImportAppointment()
{
    const QString path = vexa::ui::ChooseFile(
        this, QStringLiteral("Open"), QStringLiteral("importFileDialog"),
        {QStringLiteral("Comma Separated Values Files (*.csv)"), QStringLiteral("All Files (*)")},
        false);
    // If no file was chosen, nothing is imported, but the view is still refreshed.
    if (!path.isEmpty()) {
        CImportApptDlg import(this);
        import.SetFilePath(path);
        if (import.exec() == QDialog::Accepted) {
            const QString text = vexa::ui::apptimport::ClosingMessage(import.ImportedCount(),
                                                                      import.SkippedCount());
            // Nothing stored is no success.
            if (import.ImportedCount() > 0)
                QMessageBox::information(this, QStringLiteral("Import Appointment"), text);
            else
                QMessageBox::warning(this, QStringLiteral("Import Appointment"), text);
        }
    }
    // The view is refreshed in every case, as the import may have stored appointments.
    RefreshView();
}
