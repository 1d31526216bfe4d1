/*
 * Creates, edits and deletes the scheduled message events kept by the event manager. The event
 * list is loaded from the manager. Selecting an entry copies its fields into the form and switches
 * the buttons to editing mode. BuildRecord reads the form back into a CEventItem, and Store
 * validates it, confirms the recipients, then adds or updates the event. Two button groups hold
 * the timing kind and the recipient kind, and m_recipients carries the picked recipients between
 * loading, the picker dialogs and saving. After each successful change, OnClearEntries reloads the
 * list and resets the form.
 */
#include "eventpage.h"

#include "eventrules.h"
#include "pageforms.h"
#include "pickrecipients.h"
#include "ui_eventpage.h"

#include "addressbook/baseaddrbkmanager.h"
#include "addressbook/contactinfo.h"
#include "core/resourcehandler.h"
#include "platform/clock.h"
#include "scheduling/eventmanager.h"
#include "ui/addressbook/addressbookui.h"
#include "ui/widgets/controlid.h"
#include "ui/widgets/messagetypes.h"
#include "ui/widgets/nowpickers.h"
#include "ui/widgets/recipienttext.h"
#include "ui/widgets/smssend.h"

#include <QMessageBox>
#include <QSignalBlocker>

namespace {

constexpr int MessageTags[] = {1, 2, 10, 11, 12, 13, 14};

// Selects the entry at the index; an index the list does not have selects nothing.
void SelectIndex(QComboBox *list, int index)
{
    // An index outside the list, such as a stored 5 in a three-item list, gives -1 and an empty
    // selection.
    list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
}

QTime PreferredTime(int hour, int minute)
{
    // A stored hour or minute out of range, such as 25:00, falls back to midnight instead of an
    // invalid time.
    const QTime time(hour, minute);
    return time.isValid() ? time : QTime(0, 0);
}

} // namespace

CEventPage::CEventPage(QWidget *parent) : QWidget(parent), m_ui(std::make_unique<Ui::CEventPage>())
{
    m_ui->setupUi(this);
    // Covers the date editor and both time editors; they are set to now below and refreshed on
    // each show through RefreshUntouched.
    m_pickers = std::make_unique<vexa::ui::NowPickers>(
        std::vector<QDateEdit *>{m_ui->specificDateEdit},
        std::vector<QTimeEdit *>{m_ui->specificTimeEdit, m_ui->addrBkTimeEdit});
    vexa::ui::SetControlID(m_ui->counterLabel, CExtEdit::DefaultCounterID);
    vexa::ui::StyleEditButtons(
        {m_ui->addButton, m_ui->deleteButton, m_ui->updateButton, m_ui->clearButton, nullptr});
    for (CShadeButton *button : {m_ui->recipientsButton, m_ui->advancedButton})
        vexa::ui::StyleShadeButton(button);
    // The button IDs are the CEventItem constants, so checkedId() in BuildRecord yields the stored
    // type directly, and button(type) finds the radio when an event is loaded.
    m_timingGroup.addButton(m_ui->specificDateRadio, CEventItem::SpecificDate);
    m_timingGroup.addButton(m_ui->addrBkRadio, CEventItem::AddressBookDate);
    m_recipientGroup.addButton(m_ui->everyoneRadio, CEventItem::EveryoneInAddressBook);
    m_recipientGroup.addButton(m_ui->selectedRadio, CEventItem::SelectedRecipients);

    connect(m_ui->addButton, &QPushButton::clicked, this, &CEventPage::OnAddEvent);
    connect(m_ui->deleteButton, &QPushButton::clicked, this, &CEventPage::OnDeleteEvent);
    connect(m_ui->updateButton, &QPushButton::clicked, this, &CEventPage::OnUpdateEvent);
    connect(m_ui->clearButton, &QPushButton::clicked, this, &CEventPage::OnClearEntries);
    connect(m_ui->recipientsButton, &QPushButton::clicked, this, &CEventPage::OnRecipients);
    connect(m_ui->advancedButton, &QPushButton::clicked, this, &CEventPage::OnAdvanced);
    connect(m_ui->eventList, &QListWidget::itemSelectionChanged, this,
            &CEventPage::OnSelchangeEventList);
    connect(&m_timingGroup, &QButtonGroup::idClicked, this, &CEventPage::OnTimingChosen);
    connect(&m_recipientGroup, &QButtonGroup::idClicked, this, &CEventPage::OnRecipientChoice);

    // The page starts in adding mode, with no event loaded.
    SetEditing(false);
    CExtEdit *message = m_ui->messageEdit;
    for (const int tag : MessageTags)
        message->EnableMsgTag(tag, 1);
    // The same limit is enforced again by WithinMaxChars in BuildRecord.
    message->SetTypingLimit(MaxMessageChars);
    EnableTiming(CEventItem::SpecificDate);
    SetRecipientButtons(false);
    FillAddrBkFieldList();
    vexa::ui::FillMessageTypes(m_ui->messageTypeCombo);
    for (QComboBox *list :
         {m_ui->specificPeriodCombo, m_ui->addrBkPeriodCombo, m_ui->fieldCombo, m_ui->statusCombo})
        SelectIndex(list, 0);
    // The first message type comes from the resource handler's default device, while
    // OnClearEntries uses DefaultMessageType instead.
    vexa::ui::SelectMessageType(m_ui->messageTypeCombo,
                                CResourceHandler::GetInstance()->GetHTTPSMSDefaultDevice());
    FillEventList();
    // No event is selected at start, so the form begins empty.
    vexa::ui::ClearListSelection(m_ui->eventList);
    m_pickers->SetToNow();
}

CEventPage::~CEventPage() = default;

CEventManager *CEventPage::Events() const
{
    return CResourceHandler::GetInstance()->GetEventManager();
}

bool CEventPage::ValidateEntries(const CEventItem &event, QString &error) const
{
    vexa::ui::EventSelections selected;
    // Raw indexes, with -1 meaning no selection, go to validation, even though BuildRecord stores
    // -1 as 0.
    selected.status = m_ui->statusCombo->currentIndex();
    selected.messageType = m_ui->messageTypeCombo->currentIndex();
    selected.specificPeriod = m_ui->specificPeriodCombo->currentIndex();
    selected.addrBkPeriod = m_ui->addrBkPeriodCombo->currentIndex();
    return vexa::ui::ValidateEventEntries(event, selected, error);
}

void CEventPage::FillEventList()
{
    QListWidget *list = m_ui->eventList;
    // Blocking signals keeps clearing and refilling the list from triggering OnSelchangeEventList.
    const QSignalBlocker quiet(list);
    list->clear();
    const CEventManager *events = Events();
    if (!events)
        return;
    std::vector<CEventItem> stored;
    events->GetEventList(stored);
    for (const CEventItem &event : stored) {
        auto *entry = new QListWidgetItem(event.EventName, list);
        // The event ID is kept under Qt::UserRole, and SelectedEventID reads it back from there.
        entry->setData(Qt::UserRole, event.EventID);
    }
}

void CEventPage::FillAddrBkFieldList()
{
    m_ui->fieldCombo->clear();
    const CBaseAddrBkManager *addressBook
        = CResourceHandler::GetInstance()->GetAddressBookManager();
    const CContactInfo *layout = addressBook ? addressBook->ContactInfo.get() : nullptr;
    if (!layout)
        return;
    // Bounded by both FieldCount and the size of Fields. Only searchable date fields are offered.
    for (int i = 0; i < layout->FieldCount && i < layout->Fields.size(); ++i) {
        const CContactField &field = layout->Fields[i];
        if (field.Type == FieldDate && field.Searchable)
            m_ui->fieldCombo->addItem(field.Name);
    }
}

QString CEventPage::GetAddrBkFieldName() const
{
    // Empty when no field is selected, for example when the address book has no searchable date
    // fields.
    return m_ui->fieldCombo->currentIndex() >= 0 ? m_ui->fieldCombo->currentText() : QString();
}

void CEventPage::SelectAddrBkField(const QString &name)
{
    for (int i = 0; i < m_ui->fieldCombo->count(); ++i)
        if (m_ui->fieldCombo->itemText(i).compare(name, Qt::CaseInsensitive) == 0) {
            m_ui->fieldCombo->setCurrentIndex(i);
            return;
        }
    m_ui->fieldCombo->setCurrentIndex(-1);
}

void CEventPage::EnableTiming(int timingType)
{
    // Only the chosen timing group is enabled. The other group keeps its values, but BuildRecord
    // ignores them.
    m_ui->specificDateGroup->setEnabled(timingType == CEventItem::SpecificDate);
    m_ui->addrBkGroup->setEnabled(timingType == CEventItem::AddressBookDate);
}

void CEventPage::SetRecipientButtons(bool enabled)
{
    m_ui->recipientsButton->setEnabled(enabled);
    m_ui->advancedButton->setEnabled(enabled);
}

void CEventPage::ShowRecipients()
{
    m_ui->recipientsEdit->setPlainText(vexa::ui::RecipientText(m_recipients));
}

void CEventPage::SetEditing(bool editing)
{
    vexa::ui::SetEditButtons(
        {m_ui->addButton, m_ui->deleteButton, m_ui->updateButton, m_ui->clearButton, nullptr},
        editing);
}

void CEventPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_pickers->RefreshUntouched();
}

int CEventPage::SelectedEventID() const
{
    const QList<QListWidgetItem *> selected = m_ui->eventList->selectedItems();
    // Returns 0 when nothing is selected, so update and delete then pass ID 0 to the manager.
    return selected.isEmpty() ? 0 : selected.front()->data(Qt::UserRole).toInt();
}

void CEventPage::OnTimingChosen(int timingType)
{
    EnableTiming(timingType);
}

void CEventPage::OnRecipientChoice(int recipientType)
{
    const bool selected = recipientType == CEventItem::SelectedRecipients;
    SetRecipientButtons(selected);
    // The recipients text is enabled together with the picker buttons.
    m_ui->recipientsEdit->setEnabled(selected);
}

bool CEventPage::BuildRecord(CEventItem &event, int eventID)
{
    const QString message = m_ui->messageEdit->toPlainText();
    // An over-long message stops the build before any field of the event is set.
    if (!vexa::ui::WithinMaxChars(this, message, MaxMessageChars))
        return false;
    event.EventID = eventID;
    event.EventName = m_ui->nameEdit->text();
    event.EventMessage = message;
    // std::max turns an empty selection (-1) into index 0 for each stored list value.
    event.EventStatus = quint8(std::max(0, m_ui->statusCombo->currentIndex()));
    event.EventTimingType = quint8(m_timingGroup.checkedId());
    event.RecipientType = quint8(m_recipientGroup.checkedId());
    event.DCS = quint8(std::max(0, m_ui->messageTypeCombo->currentIndex()));
    event.SenderID = m_ui->senderIdEdit->text();
    // Only the fields of the chosen timing kind are filled. For a specific date, only the month
    // and day are kept and the year is dropped.
    if (event.EventTimingType == CEventItem::AddressBookDate) {
        event.AddrBkFieldIndex = GetAddrBkFieldName();
        event.Period = quint8(std::max(0, m_ui->addrBkPeriodCombo->currentIndex()));
        event.PreferredHour = quint8(m_ui->addrBkTimeEdit->time().hour());
        event.PreferredMinute = quint8(m_ui->addrBkTimeEdit->time().minute());
    } else {
        const QDate date = m_ui->specificDateEdit->date();
        event.SpecificMonth = quint8(date.month());
        event.SpecificDay = quint8(date.day());
        event.Period = quint8(std::max(0, m_ui->specificPeriodCombo->currentIndex()));
        event.PreferredHour = quint8(m_ui->specificTimeEdit->time().hour());
        event.PreferredMinute = quint8(m_ui->specificTimeEdit->time().minute());
    }
    // Events for everyone store no recipients, even if some were picked earlier.
    event.recipients.clear();
    if (event.RecipientType == CEventItem::SelectedRecipients)
        event.recipients = m_recipients;
    return true;
}

void CEventPage::Store(CEventItem &event, bool adding)
{
    QString error;
    // Validation runs before any recipient confirmation is shown.
    if (!ValidateEntries(event, error)) {
        QMessageBox::warning(this,
                             adding ? QStringLiteral("Error in adding event")
                                    : QStringLiteral("Error in updating event"),
                             error);
        return;
    }
    CEventManager *events = Events();
    // The numbers to confirm come either from the picked recipients or from the whole address
    // book.
    const QStringList numbers = event.RecipientType == CEventItem::SelectedRecipients
                                    ? vexa::ui::RecipientNumbers(event.recipients)
                                    : vexa::ui::EveryoneNumbers();
    // The flag passed is whether GetIgnoreDNCEventManager returns 1. A missing manager or a
    // declined confirmation stops here without a message, and the form keeps its contents.
    if (!events
        || !vexa::ui::ConfirmStoredRecipients(
            this, numbers, CResourceHandler::GetInstance()->GetIgnoreDNCEventManager() == 1,
            vexa::ui::EventSend))
        return;
    // A refused write has been reported by the event manager; the form keeps the user's work.
    if ((adding ? events->AddEvent(event) : events->UpdateEvent(event.EventID, event)) != 0)
        return;
    if (adding)
        QMessageBox::information(this, QStringLiteral("Add Event"),
                                 QStringLiteral("New event added!"));
    else
        QMessageBox::information(this, QStringLiteral("Update Event"),
                                 QStringLiteral("Event updated!"));
    // Success resets the form and reloads the list, so a new or renamed event appears in it.
    OnClearEntries();
}

void CEventPage::OnAddEvent()
{
    CEventItem event;
    // New events are built with ID 0.
    if (BuildRecord(event, 0))
        Store(event, true);
}

void CEventPage::OnUpdateEvent()
{
    CEventItem event;
    // Updates use the selected item's ID, which is 0 when nothing is selected.
    if (BuildRecord(event, SelectedEventID()))
        Store(event, false);
}

void CEventPage::OnDeleteEvent()
{
    if (QMessageBox::question(this, QStringLiteral("Delete Event"),
                              QStringLiteral("Are you sure to delete this event?"),
                              QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    CEventManager *events = Events();
    // A failed delete shows no message here, and the form is left as it is.
    if (!events || events->DeleteEvent(SelectedEventID()) != 0)
        return;
    // The form is reset before the message, so the list already lacks the deleted event when the
    // message appears.
    OnClearEntries();
    QMessageBox::information(this, QStringLiteral("Delete Event"),
                             QStringLiteral("Event deleted!"));
}

void CEventPage::OnClearEntries()
{
    FillEventList();
    SetEditing(false);
    vexa::ui::ClearListSelection(m_ui->eventList);
    m_ui->nameEdit->clear();
    m_ui->messageEdit->clear();
    m_ui->recipientsEdit->clear();
    m_ui->senderIdEdit->clear();
    m_recipients.clear();
    // setChecked does not emit QButtonGroup::idClicked, so EnableTiming and SetRecipientButtons
    // are called explicitly below.
    m_ui->specificDateRadio->setChecked(true);
    m_ui->everyoneRadio->setChecked(true);
    for (QComboBox *list :
         {m_ui->specificPeriodCombo, m_ui->addrBkPeriodCombo, m_ui->fieldCombo, m_ui->statusCombo})
        SelectIndex(list, 0);
    vexa::ui::SelectMessageType(m_ui->messageTypeCombo, vexa::ui::DefaultMessageType());
    EnableTiming(CEventItem::SpecificDate);
    SetRecipientButtons(false);
    m_pickers->SetToNow();
    m_ui->messageEdit->UpdateCounter();
}

void CEventPage::OnSelchangeEventList()
{
    CEventManager *events = Events();
    if (!events || m_ui->eventList->selectedItems().isEmpty())
        return;
    CEventItem event;
    events->GetEvent(SelectedEventID(), event);
    m_ui->nameEdit->setText(event.EventName);
    m_ui->messageEdit->setPlainText(event.EventMessage);
    SelectIndex(m_ui->statusCombo, event.EventStatus);
    // button() returns null for an unknown type, which leaves the radio as it was.
    if (QAbstractButton *radio = m_timingGroup.button(event.EventTimingType))
        radio->setChecked(true);
    if (QAbstractButton *radio = m_recipientGroup.button(event.RecipientType))
        radio->setChecked(true);
    vexa::ui::SelectMessageType(m_ui->messageTypeCombo, event.DCS);
    m_ui->senderIdEdit->setText(event.SenderID);

    // Events keep only a month and a day, so the date is shown in the current year through
    // SpecificDateInYear.
    const int year = vexa::platform::Clock::Now().date().year();
    if (event.EventTimingType == CEventItem::AddressBookDate) {
        SelectAddrBkField(event.AddrBkFieldIndex);
        SelectIndex(m_ui->addrBkPeriodCombo, event.Period);
        m_ui->addrBkTimeEdit->setTime(PreferredTime(event.PreferredHour, event.PreferredMinute));
        // Called directly because checking the radio above emits no idClicked signal.
        EnableTiming(CEventItem::AddressBookDate);
    } else if (event.EventTimingType == CEventItem::SpecificDate) {
        m_ui->specificDateEdit->setDate(
            vexa::ui::SpecificDateInYear(year, event.SpecificMonth, event.SpecificDay));
        SelectIndex(m_ui->specificPeriodCombo, event.Period);
        m_ui->specificTimeEdit->setTime(PreferredTime(event.PreferredHour, event.PreferredMinute));
        EnableTiming(CEventItem::SpecificDate);
    }

    // The page's list is the loaded event's: an event for everyone leaves none behind that a
    // switch to "Selected Recipients" would then store unseen.
    m_ui->recipientsEdit->clear();
    const bool selected = event.RecipientType == CEventItem::SelectedRecipients;
    // Events for everyone load an empty list, replacing any recipients picked earlier.
    m_recipients = selected ? event.recipients : std::list<CRecipient>();
    if (selected)
        ShowRecipients();
    // Called directly for the same reason, so the picker buttons and recipients text follow the
    // loaded type.
    OnRecipientChoice(selected ? CEventItem::SelectedRecipients
                               : CEventItem::EveryoneInAddressBook);
    SetEditing(true);
    // The counter is refreshed after setPlainText so that it matches the loaded message.
    m_ui->messageEdit->UpdateCounter();
}

void CEventPage::OnRecipients()
{
    // The picker edits m_recipients in place, and the text is refreshed only when the picker
    // returns true.
    if (vexa::ui::PickRecipients(this, m_recipients))
        ShowRecipients();
}

void CEventPage::OnAdvanced()
{
    if (vexa::ui::PickAdvancedRecipients(this, m_recipients))
        ShowRecipients();
}
