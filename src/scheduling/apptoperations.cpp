// The operations through which the rest of the system reads and changes appointments and books.
// Each change takes the database lock, writes its rows in one transaction and changes memory only
// after the commit, under the list lock; readers answer from memory with copies.
#include "apptbkmanager.h"

#include "apptbookset.h"
#include "apptrecipientset.h"
#include "apptresponseset.h"
#include "tablehelpers.h"

#include "core/resourcehandler.h"
#include "platform/serialisedwrite.h"

#include <algorithm>

using vexa::platform::SerialisedWrite;
using vexa::platform::SqlResult;

namespace {

// Predicate for find_if over m_appts; WithBookID does the same for m_books.
auto WithApptID(int apptID)
{
    return [apptID](const CApptItem &appt) { return appt.ApptID == apptID; };
}

auto WithBookID(int apptBookID)
{
    return [apptBookID](const CApptBookItem &book) { return book.ApptBookID == apptBookID; };
}

SqlResult InsertRecipients(int apptID, const std::vector<CRecipient> &recipients)
{
    // One set object serves every recipient; an empty list inserts nothing.
    const CApptRecipientSet recipientSet(SchedulingSource());
    return ForEach(recipients, [&](const CRecipient &r) { return recipientSet.Insert(apptID, r); });
}

// Adds the appointment's row and its recipient rows; responses are not written.
SqlResult InsertAppt(const CApptItem &appt)
{
    // The appointment row is given before its recipient rows.
    return InOrder([&] { return CApptSet(SchedulingSource()).Insert(appt); },
                   [&] { return InsertRecipients(appt.ApptID, appt.Recipients); });
}

// Removes the appointment's rows from all three tables.
SqlResult DeleteApptRows(int apptID)
{
    return InOrder([&] { return CApptSet(SchedulingSource()).Delete(apptID); },
                   [&] { return CApptRecipientSet(SchedulingSource()).DeleteEvent(apptID); },
                   [&] { return CApptResponseSet(SchedulingSource()).DeleteAppt(apptID); });
}

// Inside the serialised write: the next ID above the table's highest and above atLeast.
SqlResult NextID(const char *table, const char *column, int atLeast, int &next)
{
    qint64 id = 0;
    const SqlResult result = SerialisedWrite::NextId(SchedulingSource(), QLatin1String(table),
                                                     QLatin1String(column), id, atLeast);
    // Narrowed from qint64 to int, the type of the ID fields it fills.
    next = int(id);
    return result;
}

// The plain fields UpdateAppointment copies: all but the ID, the reminders' timing and status,
// the date-time and the two lists.
void CopyPlainFields(CApptItem &to, const CApptItem &from)
{
    to.ApptBookID = from.ApptBookID;
    to.ApptName = from.ApptName;
    to.Subject = from.Subject;
    to.Priority = from.Priority;
    to.StartHour = from.StartHour;
    to.StartMinute = from.StartMinute;
    to.EndHour = from.EndHour;
    to.EndMinute = from.EndMinute;
    to.ApptYr = from.ApptYr;
    to.ApptMonth = from.ApptMonth;
    to.ApptDay = from.ApptDay;
    to.Remarks = from.Remarks;
    to.SMSReminder = from.SMSReminder;
    to.SenderID = from.SenderID;
    // For each reminder, only the switch, the message type and the text count as plain; timing and
    // status go through CopyTiming.
    for (const CApptReminderFields &r : ApptReminders) {
        to.*r.IsSMS = from.*r.IsSMS;
        to.*r.DCS = from.*r.DCS;
        to.*r.Message = from.*r.Message;
    }
}

// Status is not compared, so a change of status alone is no retiming.
bool TimingDiffers(const CApptItem &a, const CApptItem &b, const CApptReminderFields &r)
{
    return a.*r.DateType != b.*r.DateType || a.*r.Num != b.*r.Num
           || a.*r.PreferHour != b.*r.PreferHour || a.*r.PreferMinute != b.*r.PreferMinute;
}

void CopyTiming(CApptItem &to, const CApptItem &from, const CApptReminderFields &r)
{
    to.*r.DateType = from.*r.DateType;
    to.*r.Num = from.*r.Num;
    to.*r.PreferHour = from.*r.PreferHour;
    to.*r.PreferMinute = from.*r.PreferMinute;
    // The status travels with the timing, so a retimed reminder takes the caller's status.
    to.*r.SMSStatus = from.*r.SMSStatus;
}

} // namespace

// Works on a copy, so on DatabaseFailed neither memory nor the caller's item changes. On success
// only ApptID and ApptDateTime are written back to the caller.
int CApptBkManager::AddAppointment(CApptItem &appt)
{
    auto databaseLock = CResourceHandler::GetInstance()->LockDatabase();
    CApptItem added = appt;
    added.ComputeApptDateTime();
    // Read before the write and passed to NextID as the floor, so the new ID lies above both this
    // number and the table's highest.
    const int highest = GetLastApptNumber();
    if (!WriteAll(QStringLiteral("adding appointment %1").arg(added.ApptName), [&] {
            return InOrder([&] { return NextID("Appointment", "ApptID", highest, added.ApptID); },
                           [&] { return InsertAppt(added); });
        }))
        return DatabaseFailed;

    // Memory changes only after WriteAll reported success.
    std::lock_guard apptLock(m_apptLock);
    m_highestApptID = added.ApptID;
    m_appts.push_back(added);
    appt.ApptID = added.ApptID;
    appt.ApptDateTime = added.ApptDateTime;
    return Ok;
}

// Builds the new state from the in-memory copy plus the caller's fields, writes it, then applies
// the same change to the current in-memory item. For example, if the caller changes only reminder
// 2's Num from 3 to 5, retimed is {false, true, false}. Reminder 2 then takes the caller's timing
// and status, while reminders 1 and 3 keep theirs.
int CApptBkManager::UpdateAppointment(int apptID, const CApptItem &appt)
{
    auto databaseLock = CResourceHandler::GetInstance()->LockDatabase();
    // Memory and tables are in step, so the appointment in memory shows what the row holds. An
    // ApptID without an appointment changes nothing: recipient rows written for it would go, after
    // a restart, to a new appointment given the same ApptID.
    std::array<bool, 3> retimed{};
    CApptItem updated;
    {
        std::lock_guard apptLock(m_apptLock);
        const auto found = std::find_if(m_appts.begin(), m_appts.end(), WithApptID(apptID));
        if (found == m_appts.end())
            return Ok;
        // Copied out under the list lock, which is released before the database work.
        updated = *found;
    }
    // The order does not matter: CopyPlainFields touches none of the fields TimingDiffers
    // compares.
    CopyPlainFields(updated, appt);
    for (size_t k = 0; k < ApptReminders.size(); ++k) {
        retimed[k] = TimingDiffers(updated, appt, ApptReminders[k]);
        if (retimed[k])
            CopyTiming(updated, appt, ApptReminders[k]);
    }
    updated.Recipients = appt.Recipients;
    // Recipient rows are replaced wholesale: all are deleted, then the new list is inserted.
    if (!WriteAll(QStringLiteral("updating appointment %1").arg(apptID), [&] {
            return InOrder(
                [&] { return CApptSet(SchedulingSource()).Update(apptID, updated, retimed); },
                [&] { return CApptRecipientSet(SchedulingSource()).DeleteEvent(apptID); },
                [&] { return InsertRecipients(apptID, updated.Recipients); });
        }))
        return DatabaseFailed;

    // Field by field: the worker may have sent a reminder meanwhile, and a reminder that was not
    // retimed keeps the status it has now.
    std::lock_guard apptLock(m_apptLock);
    // Looked up again because the list lock was dropped during the write, so the vector may have
    // changed.
    const auto found = std::find_if(m_appts.begin(), m_appts.end(), WithApptID(apptID));
    if (found == m_appts.end())
        return Ok;
    CopyPlainFields(*found, appt);
    for (size_t k = 0; k < ApptReminders.size(); ++k)
        if (retimed[k])
            CopyTiming(*found, appt, ApptReminders[k]);
    found->Recipients = appt.Recipients;
    // The date-time follows the date and start fields just copied in.
    found->ComputeApptDateTime();
    return Ok;
}

// Rows are deleted even for an ID not in memory, and Ok comes back either way.
int CApptBkManager::DeleteAppointment(int apptID)
{
    auto databaseLock = CResourceHandler::GetInstance()->LockDatabase();
    if (!WriteAll(QStringLiteral("deleting appointment %1").arg(apptID),
                  [&] { return DeleteApptRows(apptID); }))
        return DatabaseFailed;
    std::lock_guard apptLock(m_apptLock);
    const auto found = std::find_if(m_appts.begin(), m_appts.end(), WithApptID(apptID));
    if (found != m_appts.end())
        m_appts.erase(found);
    return Ok;
}

int CApptBkManager::ChangeAppointmentDate(int apptID, int apptBookID, int year, quint8 month,
                                          quint8 day, quint8 startHour, quint8 startMinute,
                                          quint8 endHour, quint8 endMinute)
{
    // Applied twice: first to a fresh item that carries the new values to ChangeDate, then, after
    // the write, to the item in memory. Every reminder returns to Pending, so all three count
    // again from the new date.
    const auto move = [&](CApptItem &appt) {
        appt.ApptBookID = apptBookID;
        appt.ApptYr = year;
        appt.ApptMonth = month;
        appt.ApptDay = day;
        appt.StartHour = startHour;
        appt.StartMinute = startMinute;
        appt.EndHour = endHour;
        appt.EndMinute = endMinute;
        for (const CApptReminderFields &r : ApptReminders)
            appt.*r.SMSStatus = CApptItem::Pending;
        appt.ComputeApptDateTime();
    };
    auto databaseLock = CResourceHandler::GetInstance()->LockDatabase();
    // A default item; only the fields that move sets hold the new values.
    CApptItem moved;
    move(moved);
    if (!WriteAll(QStringLiteral("moving appointment %1").arg(apptID),
                  [&] { return CApptSet(SchedulingSource()).ChangeDate(apptID, moved); }))
        return DatabaseFailed;
    std::lock_guard apptLock(m_apptLock);
    const auto found = std::find_if(m_appts.begin(), m_appts.end(), WithApptID(apptID));
    if (found != m_appts.end())
        move(*found);
    return Ok;
}

// The caller's vector is replaced only on success, and then holds the IDs, names and date-times
// given here. For example, if NextID gives 41, three appointments become IDs 41, 42 and 43, each
// named by the ini prefix followed by its ID.
int CApptBkManager::ImportAppointments(std::vector<CApptItem> &appts)
{
    auto databaseLock = CResourceHandler::GetInstance()->LockDatabase();
    std::vector<CApptItem> imported = appts;
    const QString prefix = GetApptNameIni();
    const int highest = GetLastApptNumber();
    // Numbered inside the write, so that a write tried again numbers them again.
    const auto numberAndName = [&](int first) {
        for (CApptItem &appt : imported) {
            appt.ApptID = first++;
            appt.ApptName = prefix + QString::number(appt.ApptID);
            appt.ComputeApptDateTime();
        }
        return Succeeded();
    };
    // Filled by NextID inside the write.
    int first = 0;
    if (!WriteAll(QStringLiteral("importing %1 appointments").arg(imported.size()), [&] {
            return InOrder([&] { return NextID("Appointment", "ApptID", highest, first); },
                           [&] { return numberAndName(first); },
                           [&] { return ForEach(imported, InsertAppt); });
        }))
        return DatabaseFailed;

    std::lock_guard apptLock(m_apptLock);
    // An empty import leaves m_highestApptID as it was.
    if (!imported.empty())
        m_highestApptID = imported.back().ApptID;
    m_appts.insert(m_appts.end(), imported.begin(), imported.end());
    appts = std::move(imported);
    return Ok;
}

// On a match, returns 1 and copies every field except ApptID, which keeps whatever the caller
// passed in. For an unknown ID, returns 0 and leaves appt untouched.
int CApptBkManager::GetAppointment(int apptID, CApptItem &appt) const
{
    std::lock_guard apptLock(m_apptLock);
    const auto found = std::find_if(m_appts.begin(), m_appts.end(), WithApptID(apptID));
    if (found == m_appts.end())
        return 0;
    const int callersID = appt.ApptID;
    appt = *found;
    appt.ApptID = callersID;
    return 1;
}

void CApptBkManager::GetAllAppointments(std::vector<CApptItem> &appts) const
{
    std::lock_guard apptLock(m_apptLock);
    // Replaces the caller's contents with a copy of the whole list.
    appts = m_appts;
}

int CApptBkManager::AddApptBook(CApptBookItem &book)
{
    auto databaseLock = CResourceHandler::GetInstance()->LockDatabase();
    CApptBookItem added = book;
    int highest = 0;
    {
        std::lock_guard bookLock(m_bookLock);
        // Read under the book lock, then used as NextID's floor once the lock is released.
        highest = m_highestApptBookID;
    }
    if (!WriteAll(QStringLiteral("adding appointment book %1").arg(added.ApptBookName), [&] {
            return InOrder(
                [&] { return NextID("AppointmentBook", "ApptBookID", highest, added.ApptBookID); },
                [&] { return CApptBookSet(SchedulingSource()).Insert(added); });
        }))
        return DatabaseFailed;
    std::lock_guard bookLock(m_bookLock);
    m_highestApptBookID = added.ApptBookID;
    m_books.push_back(added);
    // Only the new ID goes back to the caller.
    book.ApptBookID = added.ApptBookID;
    return Ok;
}

// Only the name and description change. An unknown ID updates no row, leaves memory as it is, and
// returns Ok.
int CApptBkManager::UpdateApptBook(int apptBookID, const CApptBookItem &book)
{
    auto databaseLock = CResourceHandler::GetInstance()->LockDatabase();
    if (!WriteAll(QStringLiteral("updating appointment book %1").arg(apptBookID), [&] {
            return CApptBookSet(SchedulingSource())
                .Update(apptBookID, book.ApptBookName, book.ApptBookDesc);
        }))
        return DatabaseFailed;
    std::lock_guard bookLock(m_bookLock);
    const auto found = std::find_if(m_books.begin(), m_books.end(), WithBookID(apptBookID));
    if (found != m_books.end()) {
        found->ApptBookName = book.ApptBookName;
        found->ApptBookDesc = book.ApptBookDesc;
    }
    return Ok;
}

// The book's appointments are found from the table, not from memory, so the rows of appointments
// missing from the list are removed too. Memory drops the book, and every appointment with its ID,
// only after the write succeeded.
int CApptBkManager::DeleteApptBook(int apptBookID)
{
    auto databaseLock = CResourceHandler::GetInstance()->LockDatabase();
    const CApptSet apptSet(SchedulingSource());
    if (!WriteAll(QStringLiteral("deleting appointment book %1").arg(apptBookID), [&] {
            // Declared inside the lambda, so a write that is tried again starts from an empty
            // list.
            std::vector<int> apptIDs;
            // Steps are given in this order: the book row, the book's appointment IDs, then each
            // appointment's rows in all three tables.
            return InOrder([&] { return CApptBookSet(SchedulingSource()).Delete(apptBookID); },
                           [&] { return apptSet.ReadBookApptIDs(apptBookID, apptIDs); },
                           [&] { return ForEach(apptIDs, DeleteApptRows); });
        }))
        return DatabaseFailed;
    {
        std::lock_guard bookLock(m_bookLock);
        const auto found = std::find_if(m_books.begin(), m_books.end(), WithBookID(apptBookID));
        if (found != m_books.end())
            m_books.erase(found);
    }
    // The two locks are taken one after the other, never held together.
    std::lock_guard apptLock(m_apptLock);
    std::erase_if(m_appts,
                  [apptBookID](const CApptItem &appt) { return appt.ApptBookID == apptBookID; });
    return Ok;
}

// Copies only the name and description; book.ApptBookID stays as passed. An unknown ID returns 0
// and leaves book untouched, so a deleted book prints with an empty name.
int CApptBkManager::GetApptBook(int apptBookID, CApptBookItem &book) const
{
    std::lock_guard bookLock(m_bookLock);
    const auto found = std::find_if(m_books.begin(), m_books.end(), WithBookID(apptBookID));
    if (found == m_books.end())
        return 0;
    book.ApptBookName = found->ApptBookName;
    book.ApptBookDesc = found->ApptBookDesc;
    return 1;
}

int CApptBkManager::GetApptBookID(const QString &name) const
{
    std::lock_guard bookLock(m_bookLock);
    const auto found = std::find_if(m_books.begin(), m_books.end(), [&](const CApptBookItem &b) {
        return b.ApptBookName.compare(name, Qt::CaseInsensitive) == 0;
    });
    // The first match in list order wins, so of two names differing only in case, the earlier book
    // is found. Returns -1 when none matches.
    return found == m_books.end() ? -1 : found->ApptBookID;
}

void CApptBkManager::GetApptBookList(std::vector<CApptBookItem> &books) const
{
    std::lock_guard bookLock(m_bookLock);
    books = m_books;
}

int CApptBkManager::IsInList(int value, const std::vector<int> &list)
{
    // Linear search, returning 1 or 0 as an int.
    return std::find(list.begin(), list.end(), value) != list.end() ? 1 : 0;
}
