#include "eventmanager.h"

#include "eim/interfaceroute.h"
#include "eventdue.h"
#include "eventtables.h"
#include "notsubscribedlog.h"
#include "tablehelpers.h"

#include "addressbook/baseaddrbkmanager.h"
#include "addressbook/contactinfo.h"
#include "core/debugtool.h"
#include "core/resourcehandler.h"
#include "eim/eimanager.h"
#include "eim/recipientnumbers.h"
#include "platform/clock.h"
#include "platform/database.h"

#include <algorithm>

using vexa::platform::Database;
using vexa::platform::Transaction;

namespace {

// Every write that numbers events or records one as sent holds this lock.
const QString EventLockName = QStringLiteral("Event");

auto WithEventID(int eventID)
{
    return [eventID](const CEventItem &event) { return event.EventID == eventID; };
}

// The column of the layout's date field with that name (ignoring case; the last such field
// wins), or -1, which the contact's date accessor reads as its first date column.
int DateColumnOf(const CBaseAddrBkManager &addressBook, const QString &fieldName)
{
    std::lock_guard cacheLock(addressBook.CacheLock);
    int column = -1;
    if (addressBook.ContactInfo)
        for (const CContactField &field : addressBook.ContactInfo->Fields)
            if (field.Name.compare(fieldName, Qt::CaseInsensitive) == 0)
                column = field.Column;
    return column;
}

} // namespace

CEventManager::CEventManager() = default;

CEventManager::~CEventManager()
{
    // The worker is joined before the list it walks is freed.
    m_worker.Stop();
}

int CEventManager::Start()
{
    if (const int code = LoadEvents())
        return code;
    CResourceHandler *handler = CResourceHandler::GetInstance();
    m_worker.Start(
        QStringLiteral("EventManager"), Period, [this] { ProcessEvents(); },
        [handler] { handler->Log(CDebugTool::Note, "Event Manager Worker Thread exited"); });
    return Ok;
}

void CEventManager::Stop()
{
    m_worker.Stop();
}

int CEventManager::LoadEvents()
{
    auto databaseLock = CResourceHandler::GetInstance()->LockDatabase();
    const CEventSet eventSet(SchedulingSource());
    const CEventRecipientSet recipientSet(SchedulingSource());
    std::vector<CEventItem> events;
    std::vector<std::pair<int, CRecipient>> recipients;
    if (!eventSet.EnsureTable() || !recipientSet.EnsureTable() || !eventSet.ReadAll(events)
        || !recipientSet.ReadAll(recipients))
        return DatabaseFailed;

    std::lock_guard listLock(m_listLock);
    for (CEventItem &event : events) {
        m_highestEventID = std::max(m_highestEventID, event.EventID);
        for (const auto &[eventID, recipient] : recipients)
            if (eventID == event.EventID)
                event.recipients.push_back(recipient);
    }
    m_events = std::move(events);
    return Ok;
}

void CEventManager::ProcessEvents()
{
    // One reading of the clock per pass, so the due test, the marks in memory and the dates
    // written to the table all name the same day even across midnight.
    const QDateTime now = vexa::platform::Clock::Now();
    std::vector<RefusedJob> refused;
    {
        // Sending writes the job and the sent date through the database: the database lock comes
        // before the list lock, as for every edit.
        auto databaseLock = CResourceHandler::GetInstance()->LockDatabase();
        std::lock_guard listLock(m_listLock);
        for (CEventItem &event : m_events) {
            if (event.EventStatus != CEventItem::Active)
                continue;
            if (event.EventTimingType == CEventItem::SpecificDate)
                CheckSpecificDateEvent(event, now, refused);
            else
                CheckAddrBkDateEvent(event, now, refused);
        }
    }
    TellRefusedForGood(QStringLiteral("Event Manager"), refused);
}

int CEventManager::CheckSpecificDateEvent(CEventItem &event, const QDateTime &now,
                                          std::vector<RefusedJob> &refused) const
{
    if (!SpecificDateEventDue(event, now))
        return 0;
    std::vector<CRecipient> recipients;
    if (event.RecipientType == CEventItem::EveryoneInAddressBook) {
        CBaseAddrBkManager *addressBook = CResourceHandler::GetInstance()->GetAddressBookManager();
        if (!addressBook)
            return 0;
        std::vector<CUser> contacts;
        addressBook->GetAllContacts(contacts);
        for (const CUser &contact : contacts)
            recipients.emplace_back(CRecipient::Contact, contact.UserID);
    } else {
        // Groups stay groups: the external interface manager resolves them.
        recipients.assign(event.recipients.begin(), event.recipients.end());
    }
    return Send(event, recipients, now, refused);
}

int CEventManager::CheckAddrBkDateEvent(CEventItem &event, const QDateTime &now,
                                        std::vector<RefusedJob> &refused) const
{
    if (!AddrBkDateEventOpen(event, now))
        return 0;
    CBaseAddrBkManager *addressBook = CResourceHandler::GetInstance()->GetAddressBookManager();
    if (!addressBook)
        return 0;
    const int column = DateColumnOf(*addressBook, event.AddrBkFieldIndex);
    std::vector<CUser> contacts;
    addressBook->GetAllContacts(contacts);

    std::vector<CRecipient> recipients;
    for (const CUser &contact : contacts) {
        if (!ContactDateMatches(event.Period, contact.GetDateColumn(unsigned(column)), now.date()))
            continue;
        // Each matching contact is taken once, however many list entries name it.
        const bool chosen
            = event.RecipientType != CEventItem::SelectedRecipients
              || std::any_of(
                  event.recipients.begin(), event.recipients.end(), [&](const CRecipient &entry) {
                      if (entry.RecipientType == CRecipient::Contact)
                          return entry.RecipientID == contact.UserID;
                      return addressBook->IsGroupMember(entry.RecipientID, contact.UserID);
                  });
        if (chosen)
            recipients.emplace_back(CRecipient::Contact, contact.UserID);
    }
    return Send(event, recipients, now, refused);
}

int CEventManager::Send(CEventItem &event, const std::vector<CRecipient> &recipients,
                        const QDateTime &now, std::vector<RefusedJob> &refused) const
{
    // Unsent events are tried again at the next pass of the same day.
    CResourceHandler *handler = CResourceHandler::GetInstance();
    if (recipients.empty() || !handler->IsEIManagerStarted())
        return 0;

    JOB_HEADER header;
    header.InterfaceName = RouteInterfaceName(handler->GetMode(), event.DCS);
    header.SubmitTime = now;
    header.JobType = RecipientJobType;
    header.IgnoreDNC = handler->GetIgnoreDNCEventManager();
    header.Origin = DateEventOrigin;
    header.SenderID = event.SenderID;

    // The text goes out unchanged; per-recipient tags are filled on the send path.
    RECIPIENT_JOB body;
    body.Message = event.EventMessage;
    body.DCS = event.DCS;
    body.Priority = NormalPriority;
    body.Recipients.assign(recipients.begin(), recipients.end());
    // The day counts as sent only in the write that hands the job over; a refused job or a
    // failed write leaves the event unsent, to be tried again at the next pass. A job no
    // interface of this program can take would be refused all day: the day is taken in the
    // write that records its recipients as failed, and the shop is told.
    QString error;
    bool submitted = false; // not when another program sharing the database took the day first
    const int code = SubmitAndRecord(
        EventLockName,
        [&] {
            submitted = true;
            return handler->GetEIManager()->SubmitJob(header, body);
        },
        [&] {
            submitted = false; // a retried write starts again
            return CEventSet(SchedulingSource()).UpdateLastSent(event.EventID, now.date());
        },
        DatabaseFailed, &error, RefusalForGood::Done);
    if (RefusedForGood(code)) {
        refused.push_back(
            {QStringLiteral("Event \"%1\"").arg(event.EventName), header.InterfaceName});
    } else if (code != 0) {
        handler->Log(CDebugTool::Attention,
                     code == DatabaseFailed
                         ? QStringLiteral("Event Manager: event %1 was not sent; its sent date "
                                          "could not be saved: %2")
                               .arg(event.EventID)
                               .arg(error)
                         : QStringLiteral("Event Manager: event %1 was not sent; the external "
                                          "interface manager refused it (code %2)")
                               .arg(event.EventID)
                               .arg(code));
        return 0;
    } else if (submitted) {
        LogNotSubscribed(QStringLiteral("Event \"%1\"").arg(event.EventName),
                         RecipientJobNumbers(recipients), header.IgnoreDNC);
    }
    event.LastSentYr = now.date().year();
    event.LastSentMonth = quint8(now.date().month());
    event.LastSentDay = quint8(now.date().day());
    return 1;
}

// Each change writes its rows in one transaction before memory changes, so a failed write leaves
// the tables and the list as they were and never an event without its recipients.
int CEventManager::AddEvent(CEventItem &item)
{
    const auto change = [&] {
        auto databaseLock = CResourceHandler::GetInstance()->LockDatabase();
        std::lock_guard listLock(m_listLock);
        CEventItem added = item;
        const CEventRecipientSet recipientSet(SchedulingSource());
        // Numbered in the table under its lock, above every ID this run handed out: programs
        // sharing one database never give two events one ID.
        Transaction transaction(SchedulingSource(), EventLockName);
        if (!transaction.IsActive()
            || !NextTableID(QStringLiteral("Event"), QStringLiteral("EventID"), m_highestEventID,
                            added.EventID)
            || !CEventSet(SchedulingSource()).Insert(added)
            || !std::all_of(
                added.recipients.begin(), added.recipients.end(),
                [&](const CRecipient &r) { return recipientSet.Insert(added.EventID, r); })
            || !transaction.Commit())
            return DatabaseFailed;

        m_highestEventID = added.EventID;
        m_events.push_back(added);
        item.EventID = added.EventID;
        return Ok;
    };
    return ReportedWrite(QStringLiteral("Event Manager"),
                         QStringLiteral("The event could not be saved in the database."), change);
}

int CEventManager::DeleteEvent(int eventID)
{
    const auto change = [&] {
        auto databaseLock = CResourceHandler::GetInstance()->LockDatabase();
        Transaction transaction(SchedulingSource());
        if (!transaction.IsActive() || !CEventSet(SchedulingSource()).Delete(eventID)
            || !CEventRecipientSet(SchedulingSource()).DeleteEvent(eventID)
            || !transaction.Commit())
            return DatabaseFailed;
        std::lock_guard listLock(m_listLock);
        const auto found = std::find_if(m_events.begin(), m_events.end(), WithEventID(eventID));
        if (found != m_events.end())
            m_events.erase(found);
        return Ok;
    };
    return ReportedWrite(QStringLiteral("Event Manager"),
                         QStringLiteral("The event could not be deleted from the database."),
                         change);
}

int CEventManager::UpdateEvent(int eventID, const CEventItem &item)
{
    const auto change = [&] {
        auto databaseLock = CResourceHandler::GetInstance()->LockDatabase();
        std::lock_guard listLock(m_listLock);
        const auto found = std::find_if(m_events.begin(), m_events.end(), WithEventID(eventID));
        // An event deleted meanwhile is not brought back as recipient rows without an event.
        if (found == m_events.end())
            return Ok;
        const CEventRecipientSet recipientSet(SchedulingSource());
        Transaction transaction(SchedulingSource());
        if (!transaction.IsActive() || !CEventSet(SchedulingSource()).Update(eventID, item)
            || !recipientSet.DeleteEvent(eventID)
            || !std::all_of(item.recipients.begin(), item.recipients.end(),
                            [&](const CRecipient &r) { return recipientSet.Insert(eventID, r); })
            || !transaction.Commit())
            return DatabaseFailed;

        CEventItem updated = item;
        updated.EventID = found->EventID;
        updated.LastSentYr = found->LastSentYr;
        updated.LastSentMonth = found->LastSentMonth;
        updated.LastSentDay = found->LastSentDay;
        *found = std::move(updated);
        return Ok;
    };
    return ReportedWrite(QStringLiteral("Event Manager"),
                         QStringLiteral("The event could not be saved in the database."), change);
}

int CEventManager::GetEvent(int eventID, CEventItem &item) const
{
    std::lock_guard listLock(m_listLock);
    const auto found = std::find_if(m_events.begin(), m_events.end(), WithEventID(eventID));
    if (found == m_events.end())
        return 0;
    item = *found;
    return 1;
}

void CEventManager::GetEventList(std::vector<CEventItem> &events) const
{
    std::lock_guard listLock(m_listLock);
    events = m_events;
}
