/*
 * Shows the appointments of one day (m_apptDate) in one book (m_apptBookID) in a list, and edits
 * one appointment in a form with a checkable group of three SMS reminder blocks. The opener's
 * setters must run before the first show, because initialisation happens then: the list is filled
 * and the form reset. In edit mode 1 the reset selects the chosen row, and the list's selection
 * signal loads that record through OnSelectAppointment. Add and Update go through ReadForm,
 * validation, recipient confirmation and the manager, and every successful write ends in
 * OnClearEntries. That call sets edit mode 0, refills the list and resets the form.
 */
#include "apptbkdlg.h"

#include "apptlist.h"
#include "changeapptdatedlg.h"
#include "dayviewdlg.h"
#include "pageforms.h"
#include "pickrecipients.h"
#include "responsedlg.h"

#include "core/resourcehandler.h"
#include "platform/clock.h"
#include "scheduling/apptbkmanager.h"
#include "ui/widgets/colorpickercb.h"
#include "ui/widgets/controlid.h"
#include "ui/widgets/extedit.h"
#include "ui/widgets/messagetypes.h"
#include "ui/widgets/recipienttext.h"
#include "ui/widgets/shadebutton.h"
#include "ui/widgets/smssend.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <list>

namespace {

// Checkbox captions for reminder blocks 0 to 2, indexed by the block number k.
const char *const Ordinals[] = {"1st", "2nd", "3rd"};
// One ID per reminder block; BuildReminder gives the same ID to the block's counter label and to
// its message editor, which pairs them.
constexpr int CounterIDs[] = {1107, 1108, 1109};
// Message tags enabled in every reminder's editor; the third block also gets tags 13 and 14 in
// BuildReminder.
constexpr int CommonTags[] = {1, 2, 7, 8, 9, 10, 11, 12};

// A time editor showing hours and minutes only, because appointment and reminder times are read
// back as hour and minute.
QTimeEdit *TimePicker(QWidget *parent, const QString &name)
{
    auto *picker = new QTimeEdit(parent);
    picker->setObjectName(name);
    picker->setDisplayFormat(QStringLiteral("HH:mm"));
    return picker;
}

// A styled action button with a minimum height of 44, which leaves room for the two-line captions
// used below.
CShadeButton *Button(QWidget *parent, const QString &text, const QString &name)
{
    auto *button = new CShadeButton(text, parent);
    button->setObjectName(name);
    vexa::ui::StyleShadeButton(button);
    button->setMinimumHeight(44);
    return button;
}

} // namespace

// Every widget is created with this dialog as parent, so Qt deletes them with it. m_apptDate
// defaults to today's date from the platform clock until SetApptDate replaces it. m_reminders
// stays null-initialised until the BuildReminder loop below fills all three blocks. Everything
// that walks m_reminders relies on that loop having run first.
CApptBkDlg::CApptBkDlg(QWidget *parent)
    : QDialog(parent), m_apptDate(vexa::platform::Clock::Now().date()),
      m_list(new QListWidget(this)), m_name(new QLineEdit(this)), m_subject(new QLineEdit(this)),
      m_remarks(new QLineEdit(this)), m_priority(new CColorPickerCB(this)),
      m_start(TimePicker(this, QStringLiteral("startTimeEdit"))),
      m_end(TimePicker(this, QStringLiteral("endTimeEdit"))), m_senderID(new QLineEdit(this)),
      m_reminderBox(new QGroupBox(QStringLiteral("SMS Reminder "), this)),
      m_recipientsButton(
          Button(this, QStringLiteral("Recipients..."), QStringLiteral("recipientsButton"))),
      m_advancedButton(
          Button(this, QStringLiteral("Advanced ..."), QStringLiteral("advancedButton"))),
      m_recipientsText(new QPlainTextEdit(this)),
      m_add(Button(this, QStringLiteral("Add New\nAppointment"), QStringLiteral("addButton"))),
      m_delete(Button(this, QStringLiteral("Delete\nAppointment"), QStringLiteral("deleteButton"))),
      m_update(Button(this, QStringLiteral("Update\nAppointment"), QStringLiteral("updateButton"))),
      m_changeDate(
          Button(this, QStringLiteral("Change\nAppt Date"), QStringLiteral("changeDateButton"))),
      m_clear(Button(this, QStringLiteral("Clear\nEntries"), QStringLiteral("clearButton"))),
      m_response(Button(this, QStringLiteral("Response"), QStringLiteral("responseButton"))),
      m_dayView(Button(this, QStringLiteral("Day View"), QStringLiteral("dayViewButton")))
{
    setWindowTitle(QStringLiteral("Appointment Book"));
    m_list->setObjectName(QStringLiteral("apptList"));
    m_name->setObjectName(QStringLiteral("nameEdit"));
    m_subject->setObjectName(QStringLiteral("subjectEdit"));
    m_remarks->setObjectName(QStringLiteral("remarksEdit"));
    m_priority->setObjectName(QStringLiteral("priorityCombo"));
    m_senderID->setObjectName(QStringLiteral("senderIdEdit"));
    m_reminderBox->setObjectName(QStringLiteral("reminderBox"));
    m_recipientsText->setObjectName(QStringLiteral("recipientsEdit"));
    // The recipient summary is only written by ShowRecipients from m_recipients, after one of the
    // two pickers.
    m_recipientsText->setReadOnly(true);
    m_recipientsText->setMaximumHeight(48);
    // Limits these three fields to MaxTextChars (255) characters.
    for (QLineEdit *edit : {m_name, m_subject, m_remarks})
        edit->setMaxLength(MaxTextChars);
    // A checkable group box disables its child widgets while unchecked, and its toggled signal
    // reruns the per-block enabling below.
    m_reminderBox->setCheckable(true);
    m_dayView->hide(); // nothing shows it: the day view is not reachable from here

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Appointment Name : "), m_name);
    form->addRow(QStringLiteral("Subject : "), m_subject);
    form->addRow(QStringLiteral("Priority : "), m_priority);
    form->addRow(QStringLiteral("Start Time : "), m_start);
    form->addRow(QStringLiteral("End Time : "), m_end);
    form->addRow(QStringLiteral("Remarks : "), m_remarks);
    form->addRow(QStringLiteral("Sender ID: "), m_senderID);

    auto *listColumn = new QVBoxLayout;
    listColumn->addWidget(new QLabel(QStringLiteral("List of Appointments : "), this));
    listColumn->addWidget(m_list);
    auto *top = new QHBoxLayout;
    top->addLayout(listColumn);
    top->addLayout(form, 1);

    auto *reminderLayout = new QVBoxLayout(m_reminderBox);
    auto *pickers = new QHBoxLayout;
    pickers->addWidget(m_recipientsButton);
    pickers->addWidget(m_advancedButton);
    pickers->addWidget(m_recipientsText, 1);
    reminderLayout->addLayout(pickers);
    auto *reminders = new QHBoxLayout;
    // k runs 0 to 2, matching the three entries of Ordinals, CounterIDs and m_reminders.
    for (int k = 0; k < 3; ++k)
        reminders->addWidget(BuildReminder(k));
    reminderLayout->addLayout(reminders);

    auto *buttons = new QHBoxLayout;
    for (CShadeButton *button :
         {m_add, m_delete, m_update, m_changeDate, m_clear, m_response, m_dayView})
        buttons->addWidget(button);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_reminderBox);
    layout->addLayout(buttons);

    // Only a non-empty selection loads a record, so OnClearEntries clearing the selection does not
    // switch the form back into edit mode.
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] {
        if (!m_list->selectedItems().isEmpty())
            OnSelectAppointment();
    });
    connect(m_recipientsButton, &QPushButton::clicked, this, &CApptBkDlg::OnSelectRecipients);
    connect(m_advancedButton, &QPushButton::clicked, this, &CApptBkDlg::OnAdvancedSelect);
    connect(m_add, &QPushButton::clicked, this, &CApptBkDlg::OnAddAppointment);
    connect(m_delete, &QPushButton::clicked, this, &CApptBkDlg::OnDeleteAppointment);
    connect(m_update, &QPushButton::clicked, this, &CApptBkDlg::OnUpdateAppointment);
    connect(m_changeDate, &QPushButton::clicked, this, &CApptBkDlg::OnChangeApptDate);
    connect(m_clear, &QPushButton::clicked, this, &CApptBkDlg::OnClearEntries);
    connect(m_response, &QPushButton::clicked, this, &CApptBkDlg::OnResponse);
    connect(m_dayView, &QPushButton::clicked, this, &CApptBkDlg::OnDayView);
    connect(m_reminderBox, &QGroupBox::toggled, this, &CApptBkDlg::OnSMSReminderCheck);
}

CApptBkDlg::~CApptBkDlg() = default;

// Builds reminder block k into a widget parented to the group box and stores its controls in
// m_reminders[k]. The grid has seven rows: flag, interval and unit, preferred time, message label,
// editor, counter, and message type. The interval spin box accepts 0 to MaxReminderNum (1000).
QWidget *CApptBkDlg::BuildReminder(int k)
{
    auto *box = new QWidget(m_reminderBox);
    Reminder &r = m_reminders[size_t(k)];
    const QString n = QString::number(k + 1);
    r.flag = new QCheckBox(QStringLiteral("%1 SMS Reminder").arg(QLatin1String(Ordinals[k])), box);
    r.flag->setObjectName(QStringLiteral("reminder%1Check").arg(n));
    r.number = new QSpinBox(box);
    r.number->setObjectName(QStringLiteral("reminder%1Spin").arg(n));
    r.number->setRange(0, MaxReminderNum);
    r.unit = new QComboBox(box);
    r.unit->setObjectName(QStringLiteral("reminder%1Unit").arg(n));
    r.unit->addItems({QStringLiteral("Days"), QStringLiteral("Weeks")});
    r.before = new QLabel(QStringLiteral("before appointment"), box);
    r.preferLabel = new QLabel(QStringLiteral("Preferred Time to SMS: "), box);
    r.prefer = TimePicker(box, QStringLiteral("reminder%1Time").arg(n));
    r.messageLabel = new QLabel(QStringLiteral("Message Content : "), box);
    r.message = new CExtEdit(box);
    r.message->setObjectName(QStringLiteral("message%1Edit").arg(n));
    r.message->SetTypingLimit(MaxMessageChars);
    for (const int tag : CommonTags)
        r.message->EnableMsgTag(tag, 1);
    if (k == 2) {
        r.message->EnableMsgTag(13, 1);
        r.message->EnableMsgTag(14, 1);
    }
    r.counter = new QLabel(QStringLiteral("[0 character]"), box);
    r.counter->setObjectName(QStringLiteral("counter%1Label").arg(n));
    // The label and the editor receive the same CounterIDs entry, which links each block's editor
    // to its own counter.
    vexa::ui::SetControlID(r.counter, CounterIDs[k]);
    r.message->SetCounterID(CounterIDs[k]);
    r.typeLabel = new QLabel(QStringLiteral("Message Type: "), box);
    r.type = new QComboBox(box);
    r.type->setObjectName(QStringLiteral("message%1Type").arg(n));
    vexa::ui::FillMessageTypes(r.type);

    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->addWidget(r.flag, 0, 0, 1, 3);
    grid->addWidget(r.number, 1, 0);
    grid->addWidget(r.unit, 1, 1);
    grid->addWidget(r.before, 1, 2);
    grid->addWidget(r.preferLabel, 2, 0, 1, 2);
    grid->addWidget(r.prefer, 2, 2);
    grid->addWidget(r.messageLabel, 3, 0, 1, 3);
    grid->addWidget(r.message, 4, 0, 1, 3);
    grid->addWidget(r.counter, 5, 0, 1, 3);
    grid->addWidget(r.typeLabel, 6, 0);
    grid->addWidget(r.type, 6, 1, 1, 2);
    // k is captured by value, so each checkbox re-evaluates only its own block.
    connect(r.flag, &QCheckBox::toggled, this, [this, k] { OnReminderCheck(k); });
    return box;
}

// Initialises on the first show only. Setters called between construction and exec therefore take
// effect, and a later re-show keeps the form as the user left it.
void CApptBkDlg::showEvent(QShowEvent *event)
{
    if (!m_initialised) {
        m_initialised = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

void CApptBkDlg::OnInitDialog()
{
    m_senderID->clear();
    FillAppointmentList();
    ResetEntries();
}

// Rebuilds the list from the manager's appointments for m_apptDate, sorted by start, keeping only
// those of m_apptBookID. Each item carries its ApptID in Qt::UserRole. In edit mode 1 it records
// the row of m_selectedApptID. Example: sorted [A in book 1, B id 7 in book 2, C in book 2],
// viewing book 2 with id 7 selected, gives rows B, C and m_listIndex 0. Without a manager the list
// stays empty and m_listIndex stays -1.
void CApptBkDlg::FillAppointmentList()
{
    m_list->clear();
    m_listIndex = -1;
    CApptBkManager *manager = vexa::ui::ApptBooks();
    if (!manager)
        return;
    std::vector<CApptItem> appts;
    manager->GetAppointmentsByDate(m_apptDate, appts);
    vexa::ui::SortByStart(appts);
    for (const CApptItem &appt : appts) {
        if (appt.ApptBookID != m_apptBookID)
            continue;
        auto *item = new QListWidgetItem(appt.ApptName, m_list);
        item->setData(Qt::UserRole, appt.ApptID);
        if (m_editMode == 1 && appt.ApptID == m_selectedApptID)
            m_listIndex = m_list->count() - 1;
    }
}

// Add is enabled only while not editing, Clear always, and Delete, Update, Change Date and
// Response only while editing.
void CApptBkDlg::SetEditButtons(bool editing)
{
    m_add->setEnabled(!editing);
    m_clear->setEnabled(true);
    for (CShadeButton *button : {m_delete, m_update, m_changeDate, m_response})
        button->setEnabled(editing);
}

// Sets the title to the date, written with English month names as full month, two-digit day and
// four-digit year. The book's name is put in front when the manager finds the book. Outside edit
// mode it then puts every field back to the manager's defaults.
void CApptBkDlg::ResetEntries()
{
    const QString date
        = QLocale(QLocale::English).toString(m_apptDate, QStringLiteral("MMMM dd, yyyy"));
    CApptBookItem book;
    CApptBkManager *manager = vexa::ui::ApptBooks();
    if (manager && manager->GetApptBook(m_apptBookID, book))
        setWindowTitle(book.ApptBookName + QStringLiteral(" Appointment Book for ") + date);
    else
        setWindowTitle(QStringLiteral("Appointment Book for ") + date);
    // In edit mode the fields are not reset here; selecting the recorded row fires the selection
    // handler, which fills them.
    if (m_editMode == 1) {
        SetEditButtons(true);
        if (m_listIndex >= 0)
            m_list->setCurrentRow(m_listIndex); // runs the selection handler
        return;
    }
    m_name->clear();
    // With automatic naming the name is the manager's prefix plus the last appointment number plus
    // one, for example prefix "A" and last number 41 give "A42".
    if (manager && manager->GetAutoApptName())
        m_name->setText(manager->GetApptNameIni()
                        + QString::number(manager->GetLastApptNumber() + 1));
    for (QLineEdit *edit : {m_subject, m_remarks, m_senderID})
        edit->clear();
    m_recipientsText->clear();
    m_recipients.clear();
    m_reminderBox->setChecked(false);
    // The default SMS device decides which message type each block selects.
    const int device = CResourceHandler::GetInstance()->GetHTTPSMSDefaultDevice();
    for (Reminder &r : m_reminders) {
        r.flag->setChecked(false);
        r.message->clear();
        // Without a manager the interval, unit and preferred time keep their current values.
        if (manager) {
            r.number->setValue(manager->GetDefaultNum());
            r.unit->setCurrentIndex(manager->GetDefaultDateType());
            r.prefer->setTime(QTime(manager->GetPreferHour(), manager->GetPreferMinute()));
        }
        vexa::ui::SelectMessageType(r.type, device);
    }
    if (manager) {
        m_start->setTime(QTime(manager->GetStartHour(), manager->GetStartMinute()));
        m_end->setTime(QTime(manager->GetEndHour(), manager->GetEndMinute()));
        m_priority->setCurrentIndex(manager->GetPriority());
    }
    SetEditButtons(false);
}

// Reads the ApptID stored in the first selected item.
int CApptBkDlg::SelectedApptID() const
{
    const QList<QListWidgetItem *> selected = m_list->selectedItems();
    return selected.isEmpty() ? 0 : selected.front()->data(Qt::UserRole).toInt();
}

// Loads the selected appointment into the form. Edit mode is set to 1 before the lookup, so it
// stays 1 even when no manager or record is found. A stored priority or unit beyond the combo's
// items selects index -1, which ReadForm later reports as no selection. Reminders that are off
// show the manager's defaults instead of stored values.
void CApptBkDlg::OnSelectAppointment()
{
    m_editMode = 1;
    CApptBkManager *manager = vexa::ui::ApptBooks();
    CApptItem appt;
    if (!manager || !manager->GetAppointment(SelectedApptID(), appt))
        return;
    m_name->setText(appt.ApptName);
    m_subject->setText(appt.Subject);
    m_remarks->setText(appt.Remarks);
    m_priority->setCurrentIndex(appt.Priority < m_priority->count() ? appt.Priority : -1);
    m_start->setTime(QTime(appt.StartHour, appt.StartMinute));
    m_end->setTime(QTime(appt.EndHour, appt.EndMinute));
    m_senderID->setText(appt.SenderID);
    for (size_t k = 0; k < m_reminders.size(); ++k) {
        Reminder &r = m_reminders[k];
        // ApptReminders[k] holds pointers to the k-th reminder's fields in CApptItem, so one loop
        // reads all three sets.
        const CApptReminderFields &fields = ApptReminders[k];
        const bool set = appt.*fields.IsSMS;
        r.flag->setChecked(set);
        if (set) {
            r.number->setValue(appt.*fields.Num);
            r.unit->setCurrentIndex(appt.*fields.DateType < r.unit->count() ? appt.*fields.DateType
                                                                            : -1);
            r.prefer->setTime(QTime(appt.*fields.PreferHour, appt.*fields.PreferMinute));
            r.message->setPlainText(appt.*fields.Message);
            vexa::ui::SelectMessageType(r.type, appt.*fields.DCS);
        } else {
            r.number->setValue(manager->GetDefaultNum());
            r.unit->setCurrentIndex(manager->GetDefaultDateType());
            r.prefer->setTime(QTime(manager->GetPreferHour(), manager->GetPreferMinute()));
            r.message->clear();
            vexa::ui::SelectMessageType(r.type, vexa::ui::DefaultMessageType());
        }
        // Refreshes the counter after the editor's text was replaced in either branch.
        r.message->UpdateCounter();
    }
    m_recipients = appt.Recipients;
    ShowRecipients();
    m_reminderBox->setChecked(appt.SMSReminder != 0);
    SetEditButtons(true);
    // setChecked emits toggled only when the state changes, so this explicit call makes sure every
    // block's enabled state matches the flags just loaded.
    OnSMSReminderCheck();
}

void CApptBkDlg::ShowRecipients()
{
    m_recipientsText->setPlainText(vexa::ui::RecipientText(m_recipients));
}

// Opens the picker with the current recipients already chosen. std::list is used because the
// picker takes one. A cancelled picker leaves m_recipients unchanged.
void CApptBkDlg::OnSelectRecipients()
{
    std::list<CRecipient> chosen(m_recipients.begin(), m_recipients.end());
    if (vexa::ui::PickRecipients(this, chosen)) {
        m_recipients.assign(chosen.begin(), chosen.end());
        ShowRecipients();
    }
}

// Starts from an empty choice, so an accepted advanced pick replaces the whole recipient set.
void CApptBkDlg::OnAdvancedSelect()
{
    std::list<CRecipient> chosen;
    if (vexa::ui::PickAdvancedRecipients(this, chosen)) {
        m_recipients.assign(chosen.begin(), chosen.end());
        ShowRecipients();
    }
}

// Builds a record from the form with the given ApptID (0 when adding). A combo with no selection
// is stored as 0, but selections records the missing choice so validation can tell it apart.
// Recipients and reminder details are copied only when the reminder group is checked. For an
// unticked reminder only IsSMS (0) is written.
CApptItem CApptBkDlg::ReadForm(int apptID, vexa::ui::ApptSelections &selections) const
{
    CApptItem appt;
    appt.ApptID = apptID;
    appt.ApptBookID = m_apptBookID;
    appt.ApptName = m_name->text();
    appt.Subject = m_subject->text();
    selections.priority = m_priority->currentIndex() >= 0;
    appt.Priority = quint8(std::max(0, m_priority->currentIndex()));
    appt.Remarks = m_remarks->text();
    appt.ApptYr = m_apptDate.year();
    appt.ApptMonth = quint8(m_apptDate.month());
    appt.ApptDay = quint8(m_apptDate.day());
    appt.StartHour = quint8(m_start->time().hour());
    appt.StartMinute = quint8(m_start->time().minute());
    appt.EndHour = quint8(m_end->time().hour());
    appt.EndMinute = quint8(m_end->time().minute());
    appt.SMSReminder = m_reminderBox->isChecked() ? 1 : 0;
    appt.SenderID = m_senderID->text();
    if (appt.SMSReminder) {
        appt.Recipients = m_recipients;
        for (size_t k = 0; k < m_reminders.size(); ++k) {
            const Reminder &r = m_reminders[k];
            const CApptReminderFields &fields = ApptReminders[k];
            appt.*fields.IsSMS = r.flag->isChecked() ? 1 : 0;
            selections.unit[k] = r.unit->currentIndex() >= 0;
            selections.messageType[k] = r.type->currentIndex() >= 0;
            if (!r.flag->isChecked())
                continue;
            appt.*fields.Num = r.number->value();
            appt.*fields.DateType = quint8(std::max(0, r.unit->currentIndex()));
            appt.*fields.PreferHour = quint8(r.prefer->time().hour());
            appt.*fields.PreferMinute = quint8(r.prefer->time().minute());
            appt.*fields.Message = r.message->toPlainText();
            appt.*fields.DCS = quint8(std::max(0, r.type->currentIndex()));
        }
    }
    // Runs last, after the date and times have been set on the record.
    appt.ComputeApptDateTime();
    return appt;
}

// Add and Update: the success box and the clean form only when the manager stored it; a
// refused write has been reported by the manager and leaves the user's form as it was.
void CApptBkDlg::Store(bool adding)
{
    // Update writes over the selected appointment's ID. A failed validation shows the
    // manager-independent message and writes nothing.
    vexa::ui::ApptSelections selections;
    CApptItem appt = ReadForm(adding ? 0 : SelectedApptID(), selections);
    QString message;
    if (!vexa::ui::ValidateAppointment(appt, selections, message)) {
        QMessageBox::warning(this,
                             adding ? QStringLiteral("Error in adding appointment")
                                    : QStringLiteral("Error in updating appointment"),
                             message);
        return;
    }
    CApptBkManager *manager = vexa::ui::ApptBooks();
    // The user must confirm the recipients' numbers. The ignore-DNC setting counts as on only when
    // it equals 1; declining stops before anything is stored.
    if (!manager
        || !vexa::ui::ConfirmStoredRecipients(
            this, vexa::ui::RecipientNumbers(appt.Recipients),
            CResourceHandler::GetInstance()->GetIgnoreDNCApptBk() == 1, vexa::ui::ReminderSend))
        return;
    if (adding) {
        if (!vexa::ui::Stored(manager->AddAppointment(appt)))
            return;
        QMessageBox::information(this, QStringLiteral("Add Appointment"),
                                 QStringLiteral("New appointment added!"));
    } else {
        if (!vexa::ui::Stored(manager->UpdateAppointment(appt.ApptID, appt)))
            return;
        QMessageBox::information(this, QStringLiteral("Update Appointment"),
                                 QStringLiteral("Appointment updated!"));
    }
    // Leaves edit mode and refills the list, so the new or changed appointment shows in it.
    OnClearEntries();
}

void CApptBkDlg::OnAddAppointment()
{
    Store(true);
}

void CApptBkDlg::OnUpdateAppointment()
{
    Store(false);
}

void CApptBkDlg::OnDeleteAppointment()
{
    // Only a Yes answer goes on. The list is refreshed before the success box appears.
    if (QMessageBox::question(this, QStringLiteral("Delete Appointment"),
                              QStringLiteral("Are you sure to delete this appointment?"),
                              QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    CApptBkManager *manager = vexa::ui::ApptBooks();
    if (!manager || !vexa::ui::Stored(manager->DeleteAppointment(SelectedApptID())))
        return;
    OnClearEntries();
    QMessageBox::information(this, QStringLiteral("Delete Appointment"),
                             QStringLiteral("Appointment deleted!"));
}

// Edit mode is set to 0 first, so FillAppointmentList records no row and ResetEntries takes the
// clearing path. setCurrentRow(-1) also drops the current item that clearSelection leaves. The
// counters are refreshed after the messages have been cleared.
void CApptBkDlg::OnClearEntries()
{
    m_editMode = 0;
    FillAppointmentList();
    ResetEntries();
    m_list->clearSelection();
    m_list->setCurrentRow(-1);
    for (Reminder &r : m_reminders)
        r.message->UpdateCounter();
}

// Works from the stored record, not the form, so unsaved form edits are not carried over. The date
// dialog starts from that record's book, date and times, and the manager applies whatever book,
// date and times it returns. If the appointment moved to another day or book, the refreshed list
// no longer shows it.
void CApptBkDlg::OnChangeApptDate()
{
    CApptBkManager *manager = vexa::ui::ApptBooks();
    CApptItem appt;
    const int apptID = SelectedApptID();
    if (!manager || !manager->GetAppointment(apptID, appt))
        return;
    CChangeApptDateDlg change(this);
    change.SetApptBookID(appt.ApptBookID);
    change.SetTimes(appt.StartHour, appt.StartMinute, appt.EndHour, appt.EndMinute);
    change.SetDate(appt.ApptYr, appt.ApptMonth, appt.ApptDay);
    if (change.exec() != QDialog::Accepted)
        return;
    if (!vexa::ui::Stored(manager->ChangeAppointmentDate(
            apptID, change.ApptBookID(), change.Year(), change.Month(), change.Day(),
            change.StartHour(), change.StartMinute(), change.EndHour(), change.EndMinute())))
        return;
    QMessageBox::information(this, QStringLiteral("Change Appointment Date"),
                             QStringLiteral("Appointment date changed!"));
    OnClearEntries();
}

// Opens the response dialog for the selected appointment, or ID 0 when nothing is selected.
void CApptBkDlg::OnResponse()
{
    CResponseDlg responses(this);
    responses.SetApptID(SelectedApptID());
    responses.exec();
}

// Opens the day view for this dialog's date and book.
void CApptBkDlg::OnDayView()
{
    CDayViewDlg day(this);
    day.SetDate(m_apptDate);
    day.SetApptBookID(m_apptBookID);
    day.exec();
}

// A block's controls are enabled only when both its own flag and the reminder group are checked.
// The flag itself is not in the set, so it stays clickable. Example: group checked and the second
// flag unticked leaves block 1 disabled except for its checkbox.
void CApptBkDlg::OnReminderCheck(int reminder)
{
    const Reminder &r = m_reminders[size_t(reminder)];
    const bool on = r.flag->isChecked() && m_reminderBox->isChecked();
    for (QWidget *control : std::initializer_list<QWidget *>{
             r.number, r.unit, r.before, r.preferLabel, r.prefer, r.messageLabel, r.message,
             r.counter, r.typeLabel, r.type})
        control->setEnabled(on);
}

// Re-evaluates all three blocks after the group box changes state.
void CApptBkDlg::OnSMSReminderCheck()
{
    for (int k = 0; k < 3; ++k)
        OnReminderCheck(k);
}
