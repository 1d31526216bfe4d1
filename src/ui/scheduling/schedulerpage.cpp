/*
 * Edits stored schedules through a form beside a list of them, with m_schedule between the two.
 * Selecting a list row loads that schedule into both m_schedule and the form and switches the
 * buttons to editing. Add and Update first copy the form into m_schedule with ReadForm; Store then
 * validates, confirms the recipients and writes through the scheduler, and a success clears the
 * form. Recipients are the exception: they live only in m_schedule, set by the pickers or by a
 * selection, and the form only shows them. The calendar button opens a week view that changes
 * nothing.
 */
#include "schedulerpage.h"

#include "pageforms.h"
#include "pickrecipients.h"
#include "schedulercalendardlg.h"
#include "schedulerules.h"
#include "schedulingpictures.h"
#include "ui_schedulerpage.h"

#include "core/resourcehandler.h"
#include "platform/clock.h"
#include "scheduling/scheduler.h"
#include "ui/addressbook/addressbookui.h"
#include "ui/widgets/controlid.h"
#include "ui/widgets/messagetypes.h"
#include "ui/widgets/nowpickers.h"
#include "ui/widgets/recipienttext.h"
#include "ui/widgets/smssend.h"

#include <QLineEdit>
#include <QMessageBox>

namespace {

constexpr int MessageTags[] = {1, 2, 5, 6, 10, 11, 12, 13, 14};

// The count boxes change only by their arrows, as the read-only count beside an up-down did.
void ArrowsOnly(QSpinBox *count)
{
    // The spin box's own line edit is made read-only; when it has none, the box can still be typed
    // in.
    if (auto *text = count->findChild<QLineEdit *>())
        text->setReadOnly(true);
}

} // namespace

CSchedulerPage::CSchedulerPage(QWidget *parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::CSchedulerPage>())
{
    m_ui->setupUi(this);
    m_pickers = std::make_unique<vexa::ui::NowPickers>(
        std::vector<QDateEdit *>{m_ui->specificDateEdit, m_ui->startDateEdit, m_ui->endDateEdit},
        std::vector<QTimeEdit *>{m_ui->specificTimeEdit, m_ui->startTimeEdit, m_ui->endTimeEdit},
        true);
    vexa::ui::SetControlID(m_ui->counterLabel, CExtEdit::DefaultCounterID);
    vexa::ui::StyleEditButtons(
        {m_ui->addButton, m_ui->deleteButton, m_ui->updateButton, m_ui->clearButton, nullptr});
    for (CShadeButton *button :
         {m_ui->recipientsButton, m_ui->advancedButton, m_ui->calendarButton})
        vexa::ui::StyleShadeButton(button);
    m_ui->calendarButton->setIcon(vexa::ui::CalendarPicture());
    for (QSpinBox *count : {m_ui->daysBeforeSpin, m_ui->customizedSpin}) {
        count->setRange(0, MaxCount);
        ArrowsOnly(count);
    }
    // The button IDs 0 to 4 follow the radio order. They are the values IntervalType stores and
    // reads back, and the values UpdateEveryControls compares with CScheduledEvent::Customized.
    int index = 0;
    for (QRadioButton *radio : {m_ui->dailyRadio, m_ui->weeklyRadio, m_ui->monthlyRadio,
                                m_ui->annuallyRadio, m_ui->customizedRadio})
        m_intervalGroup.addButton(radio, index++);

    connect(m_ui->addButton, &QPushButton::clicked, this, &CSchedulerPage::OnAddSchedule);
    connect(m_ui->deleteButton, &QPushButton::clicked, this, &CSchedulerPage::OnDeleteSchedule);
    connect(m_ui->updateButton, &QPushButton::clicked, this, &CSchedulerPage::OnUpdateSchedule);
    connect(m_ui->clearButton, &QPushButton::clicked, this, &CSchedulerPage::OnClearEntries);
    connect(m_ui->recipientsButton, &QPushButton::clicked, this, &CSchedulerPage::OnRecipients);
    connect(m_ui->advancedButton, &QPushButton::clicked, this, &CSchedulerPage::OnAdvanced);
    connect(m_ui->calendarButton, &QPushButton::clicked, this,
            &CSchedulerPage::OnSchedulerCalendar);
    connect(m_ui->scheduleList, &QListWidget::itemSelectionChanged, this,
            &CSchedulerPage::OnSelchangeScheduleList);
    // The list's menu refreshes it and then asks for a clean form, as the button gives one.
    connect(m_ui->scheduleList, &CExtListBox::ClearEntries, m_ui->clearButton, &QPushButton::click);
    connect(m_ui->regularIntervalBox, &QGroupBox::toggled, this,
            &CSchedulerPage::UpdateEveryControls);
    connect(&m_intervalGroup, &QButtonGroup::idClicked, this, &CSchedulerPage::UpdateEveryControls);

    // The page starts in the state OnClearEntries leaves: a fresh list, no selection, adding
    // buttons, pickers at the current time and an empty schedule.
    m_ui->scheduleList->Refresh();
    vexa::ui::ClearListSelection(m_ui->scheduleList);
    SetEditing(false);
    m_ui->advancedButton->setEnabled(true);
    m_pickers->SetToNow();
    m_schedule.Clear();
    CExtEdit *message = m_ui->messageEdit;
    for (const int tag : MessageTags)
        message->EnableMsgTag(tag, 1);
    message->SetTypingLimit(MaxMessageChars);
    vexa::ui::FillMessageTypes(m_ui->messageTypeCombo);
    vexa::ui::SelectMessageType(m_ui->messageTypeCombo,
                                CResourceHandler::GetInstance()->GetHTTPSMSDefaultDevice());
    // The every-n-days controls follow the interval state at start-up too, since no toggle signal
    // has fired yet.
    UpdateEveryControls();
}

CSchedulerPage::~CSchedulerPage() = default;

CScheduler *CSchedulerPage::Scheduler() const
{
    return CResourceHandler::GetInstance()->GetScheduler();
}

bool CSchedulerPage::ValidateEntries(const CScheduledEvent &schedule, QString &error) const
{
    // The check is told whether any message type is chosen at all.
    return vexa::ui::ValidateScheduleEntries(schedule, m_ui->messageTypeCombo->currentIndex() >= 0,
                                             error);
}

void CSchedulerPage::SetEditing(bool editing)
{
    vexa::ui::SetEditButtons(
        {m_ui->addButton, m_ui->deleteButton, m_ui->updateButton, m_ui->clearButton, nullptr},
        editing);
}

void CSchedulerPage::UpdateEveryControls()
{
    // The every-n-days controls are live only when regular intervals are on and the customized
    // radio is checked.
    const bool on = m_ui->regularIntervalBox->isChecked()
                    && m_intervalGroup.checkedId() == CScheduledEvent::Customized;
    for (QWidget *control :
         {static_cast<QWidget *>(m_ui->everyLabel), static_cast<QWidget *>(m_ui->customizedSpin),
          static_cast<QWidget *>(m_ui->daysLabel)})
        control->setEnabled(on);
}

void CSchedulerPage::ShowRecipients()
{
    m_ui->recipientsEdit->setPlainText(vexa::ui::RecipientText(m_schedule.Recipients));
}

void CSchedulerPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_pickers->RefreshUntouched();
}

int CSchedulerPage::SelectedRow() const
{
    const QList<QListWidgetItem *> selected = m_ui->scheduleList->selectedItems();
    // -1 when nothing is selected.
    return selected.isEmpty() ? -1 : m_ui->scheduleList->row(selected.front());
}

int CSchedulerPage::SelectedEventID() const
{
    return m_ui->scheduleList->EventIDAt(SelectedRow());
}

bool CSchedulerPage::ReadForm()
{
    // The length check comes first, so an over-long message leaves m_schedule untouched and
    // nothing is stored.
    const QString message = m_ui->messageEdit->toPlainText();
    if (!vexa::ui::WithinMaxChars(this, message, MaxMessageChars))
        return false;
    using vexa::ui::WallClockDateTime;
    m_schedule.EventName = m_ui->nameEdit->text();
    m_schedule.Message = message;
    // A saved schedule is always active again, even one shown as Completed.
    m_schedule.Status = CScheduledEvent::Active;
    m_schedule.HasSpecificDate = m_ui->specificDateBox->isChecked() ? 1 : 0;
    m_schedule.DaysBeforeSpecificDate = m_ui->daysBeforeSpin->value();
    m_schedule.SpecificDateTime
        = WallClockDateTime(m_ui->specificDateEdit->date(), m_ui->specificTimeEdit->time());
    m_schedule.HasRegularInterval = m_ui->regularIntervalBox->isChecked() ? 1 : 0;
    // checkedId is -1 when no radio is checked; that becomes 0, the first radio.
    m_schedule.IntervalType = quint8(std::max(0, m_intervalGroup.checkedId()));
    m_schedule.StartDateTime
        = WallClockDateTime(m_ui->startDateEdit->date(), m_ui->startTimeEdit->time());
    m_schedule.EndDateTime
        = WallClockDateTime(m_ui->endDateEdit->date(), m_ui->endTimeEdit->time());
    m_schedule.CustomizedInterval = m_ui->customizedSpin->value();
    // An empty combo, index -1, stores 0.
    m_schedule.DCS = quint8(std::max(0, m_ui->messageTypeCombo->currentIndex()));
    m_schedule.SenderID = m_ui->senderIdEdit->text();
    return true;
}

void CSchedulerPage::Store(bool adding)
{
    QString error;
    // The title tells adding from updating; the message text comes from the validator.
    if (!ValidateEntries(m_schedule, error)) {
        QMessageBox::warning(this,
                             adding ? QStringLiteral("Error in adding schedule")
                                    : QStringLiteral("Error in updating schedule"),
                             error);
        return;
    }
    CScheduler *scheduler = Scheduler();
    // The ignore-DNC setting counts only when it is exactly 1; a refusal at this confirmation, or
    // no scheduler, leaves the form as it is.
    if (!scheduler
        || !vexa::ui::ConfirmStoredRecipients(
            this, vexa::ui::RecipientNumbers(m_schedule.Recipients),
            CResourceHandler::GetInstance()->GetIgnoreDNCScheduler() == 1, vexa::ui::ScheduleSend))
        return;
    // A refused write has been reported by the scheduler; the form keeps the user's work.
    if (adding) {
        if (scheduler->AddEvent(m_schedule) != 0)
            return;
        QMessageBox::information(this, QStringLiteral("Add Schedule"),
                                 QStringLiteral("New schedule added!"));
    } else {
        // The update goes to whichever row is selected when Update is pressed.
        if (scheduler->UpdateEvent(SelectedEventID(), m_schedule) != 0)
            return;
        QMessageBox::information(this, QStringLiteral("Update Schedule"),
                                 QStringLiteral("Schedule information updated!"));
    }
    // Only a stored schedule clears the form, and the clear refreshes the list so the change
    // shows.
    OnClearEntries();
}

void CSchedulerPage::OnAddSchedule()
{
    if (!ReadForm())
        return;
    // A schedule loaded by a selection still holds its ID; zeroing it keeps that ID out of the new
    // schedule.
    m_schedule.EventID = 0;
    Store(true);
}

void CSchedulerPage::OnUpdateSchedule()
{
    if (!ReadForm())
        return;
    Store(false);
}

void CSchedulerPage::OnDeleteSchedule()
{
    // Anything but Yes, including closing the box, deletes nothing.
    if (QMessageBox::question(this, QStringLiteral("Delete Schedule"),
                              QStringLiteral("Are you sure to delete this schedule?"),
                              QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    CScheduler *scheduler = Scheduler();
    // A nonzero result leaves the form and the selection as they were.
    if (!scheduler || scheduler->DeleteEvent(SelectedEventID()) != 0)
        return;
    OnClearEntries();
    QMessageBox::information(this, QStringLiteral("Delete Schedule"),
                             QStringLiteral("Schedule deleted!"));
}

void CSchedulerPage::OnClearEntries()
{
    m_ui->scheduleList->Refresh();
    SetEditing(false);
    vexa::ui::ClearListSelection(m_ui->scheduleList);
    m_ui->statusEdit->clear();
    m_ui->nameEdit->clear();
    m_ui->messageEdit->clear();
    m_ui->recipientsEdit->clear();
    m_ui->senderIdEdit->clear();
    m_ui->dailyRadio->setChecked(true);
    m_ui->daysBeforeSpin->setValue(0);
    m_ui->customizedSpin->setValue(0);
    m_ui->specificDateBox->setChecked(false);
    m_ui->regularIntervalBox->setChecked(false);
    vexa::ui::SelectMessageType(m_ui->messageTypeCombo, vexa::ui::DefaultMessageType());
    // m_schedule is cleared too, since the next Add starts from it and ReadForm leaves its
    // recipients and ID as they are.
    m_schedule.Clear();
    m_pickers->SetToNow();
    // Needed because a radio checked from code sends no idClicked.
    UpdateEveryControls();
    m_ui->messageEdit->UpdateCounter();
}

void CSchedulerPage::OnSelchangeScheduleList()
{
    const int row = SelectedRow();
    CScheduler *scheduler = Scheduler();
    // Clearing the selection also fires this signal; with no row, the form keeps its contents.
    if (row < 0 || !scheduler)
        return;
    // Cleared first, so a field the read leaves alone cannot carry over from an earlier schedule.
    m_schedule.Clear();
    scheduler->GetEvent(m_ui->scheduleList->EventIDAt(row), m_schedule);
    const QDateTime now = vexa::platform::Clock::Now();
    // A stored time that is invalid shows as the current time in the pickers.
    const auto shown = [&now](const QDateTime &value) { return value.isValid() ? value : now; };

    m_ui->nameEdit->setText(m_schedule.EventName);
    m_ui->messageEdit->setPlainText(m_schedule.Message);
    m_ui->senderIdEdit->setText(m_schedule.SenderID);
    // Any status other than Active reads as Completed.
    m_ui->statusEdit->setText(m_schedule.Status != CScheduledEvent::Active
                                  ? QStringLiteral("Completed")
                                  : QStringLiteral("Active"));
    m_ui->specificDateBox->setChecked(m_schedule.HasSpecificDate != 0);
    m_ui->daysBeforeSpin->setValue(m_schedule.DaysBeforeSpecificDate);
    m_ui->specificDateEdit->setDate(shown(m_schedule.SpecificDateTime).date());
    m_ui->specificTimeEdit->setTime(shown(m_schedule.SpecificDateTime).time());
    m_ui->regularIntervalBox->setChecked(m_schedule.HasRegularInterval != 0);
    // An IntervalType with no button leaves the previous radio checked.
    if (QAbstractButton *radio = m_intervalGroup.button(m_schedule.IntervalType))
        radio->setChecked(true);
    m_ui->customizedSpin->setValue(m_schedule.CustomizedInterval);
    m_ui->startDateEdit->setDate(shown(m_schedule.StartDateTime).date());
    m_ui->startTimeEdit->setTime(shown(m_schedule.StartDateTime).time());
    m_ui->endDateEdit->setDate(shown(m_schedule.EndDateTime).date());
    m_ui->endTimeEdit->setTime(shown(m_schedule.EndDateTime).time());
    vexa::ui::SelectMessageType(m_ui->messageTypeCombo, m_schedule.DCS);
    ShowRecipients();

    // The buttons switch to the editing state, in which Update and Delete act on this selected
    // row.
    SetEditing(true);
    UpdateEveryControls();
    m_ui->messageEdit->UpdateCounter();
}

void CSchedulerPage::OnRecipients()
{
    // The picker edits m_schedule.Recipients in place; the text box is redrawn only when it
    // returns true.
    if (vexa::ui::PickRecipients(this, m_schedule.Recipients))
        ShowRecipients();
}

void CSchedulerPage::OnAdvanced()
{
    if (vexa::ui::PickAdvancedRecipients(this, m_schedule.Recipients))
        ShowRecipients();
}

void CSchedulerPage::OnSchedulerCalendar()
{
    // Modal; the calendar reads the scheduler itself and changes nothing on this page.
    CSchedulerCalendarDlg calendar(this);
    calendar.exec();
}
