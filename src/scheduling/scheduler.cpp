/*
 * Keeps the schedules and their send times in two in-memory lists that mirror the three scheduling
 * tables, and changes both together. Init reads the calendar settings, loads the lists and starts
 * the template editor, and only then starts the loop and maintenance threads, so their passes
 * never see lists that are not loaded yet. Each edit takes the database lock and then the list
 * lock, writes its rows in one transaction, and changes the lists only after the commit. Readers
 * copy out under the list lock, so callers can keep what they get once the lock is released.
 */
#include "scheduler.h"

#include "invoketimes.h"
#include "scheduletables.h"

#include "core/configmanager.h"
#include "core/debugtool.h"
#include "core/resourcehandler.h"
#include "platform/database.h"
#include "platform/notifier.h"
#include "tablehelpers.h"

#include <algorithm>
#include <new>

using vexa::platform::Database;
using vexa::platform::Transaction;

namespace {

// Matches any entry with an EventID member, so the same predicate serves both the schedule list
// and the timing list.
auto WithEventID(int eventID)
{
    return [eventID](const auto &entry) { return entry.EventID == eventID; };
}

} // namespace

CScheduler::CScheduler() = default;

CScheduler::~CScheduler()
{
    // The threads are joined before the lists they walk are freed.
    m_loopThread.Stop();
    m_maintenanceThread.Stop();
}

int CScheduler::Init()
{
    LoadSettings();
    if (const int code = LoadEvents())
        return code;
    // The nothrow form turns an allocation failure into EditorFailed instead of an exception.
    m_templateEditor.reset(new (std::nothrow) CTemplateEditor);
    if (!m_templateEditor)
        return EditorFailed;
    if (const int code = m_templateEditor->Init())
        return code;
    CResourceHandler *handler = CResourceHandler::GetInstance();
    // The && short-circuits: the maintenance thread is started only when the loop thread has
    // started.
    const bool started
        = m_loopThread.Start(
              QStringLiteral("SchedulerLoop"), LoopPeriod, [this] { RunLoopPass(); },
              [handler] { handler->Log(CDebugTool::Note, "Scheduler Loop Thread exited"); })
          && m_maintenanceThread.Start(
              QStringLiteral("SchedulerMaintenance"), MaintenancePeriod,
              [this] { RunMaintenancePass(); },
              [handler] { handler->Log(CDebugTool::Note, "Scheduler Maintenance Thread exited"); });
    return started ? Ok : EventsFailed;
}

void CScheduler::CleanUp()
{
    // The loop reads message tags from the editor, so both threads end before the editor goes.
    StopThreads();
    if (m_templateEditor) {
        m_templateEditor->CleanUp();
        m_templateEditor.reset();
    }
    CResourceHandler::GetInstance()->Log(CDebugTool::Note, "Template Editor CleanUp Completed");
}

void CScheduler::StopThreads()
{
    m_maintenanceThread.Stop();
    m_loopThread.Stop();
}

void CScheduler::LoadSettings()
{
    // Each key falls back to 1 when it is absent, which matches the members' initial values.
    const auto settings = CConfigManager(m_settingsFile).TakeSnapshot();
    m_showAppt = settings.Int("Calendar", "ShowAppt", 1);
    m_showCompletedSMS = settings.Int("Calendar", "ShowCompletedSMS", 1);
    m_showActiveSMS = settings.Int("Calendar", "ShowActiveSMS", 1);
}

void CScheduler::WriteSetting(const char *key, int value)
{
    // Each call opens the settings file anew and writes only its own key, so the other keys stay
    // as they are on disk.
    CConfigManager(m_settingsFile).WriteInt("Calendar", QString::fromLatin1(key), value);
}

void CScheduler::SetShowAppt(int value)
{
    m_showAppt = value;
    WriteSetting("ShowAppt", value);
}

void CScheduler::SetShowActiveSMS(int value)
{
    m_showActiveSMS = value;
    WriteSetting("ShowActiveSMS", value);
}

void CScheduler::SetShowCompletedSMS(int value)
{
    m_showCompletedSMS = value;
    WriteSetting("ShowCompletedSMS", value);
}

int CScheduler::LoadEvents()
{
    QString error;
    // A connection that fails to open posts its error text to the notifier, and nothing is read.
    if (!Database::Connection(SchedulingSource(), &error).isOpen()) {
        vexa::platform::Notifier::Post(error);
        return DatabaseFailed;
    }
    const CScheduleSet scheduleSet(SchedulingSource());
    const CScheduleRecipientSet recipientSet(SchedulingSource());
    const CScheduleTimingSet timingSet(SchedulingSource());
    std::vector<CScheduledEvent> schedules;
    std::vector<std::pair<int, CRecipient>> recipients;
    std::vector<CEventTiming> timings;
    // Missing tables are created first, so a fresh database loads as empty lists rather than
    // failing.
    if (!scheduleSet.EnsureTable() || !recipientSet.EnsureTable() || !timingSet.EnsureTable()
        || !scheduleSet.ReadAll(schedules) || !recipientSet.ReadAll(recipients)
        || !timingSet.ReadAll(timings))
        return DatabaseFailed;

    // Runs before the threads exist; the lock only keeps the analysers content.
    std::lock_guard listLock(m_listLock);
    for (CScheduledEvent &schedule : schedules) {
        // Seeding the highest IDs from the tables makes new IDs continue above every stored row.
        m_highestEventID = std::max(m_highestEventID, schedule.EventID);
        // Recipient rows are joined to their schedule by EventID. A row whose schedule is missing
        // is dropped.
        for (const auto &[eventID, recipient] : recipients)
            if (eventID == schedule.EventID)
                schedule.Recipients.push_back(recipient);
    }
    for (CEventTiming &timing : timings) {
        m_highestTimeID = std::max(m_highestTimeID, timing.TimeID);
        // A time stored as held goes back into memory as Pending, and its m_held value is true
        // because its row already records the hold, so HoldTiming will not write the row again.
        if (timing.Status == CScheduleTimingSet::HeldStatus) {
            timing.Status = CEventTiming::Pending;
            m_held[timing.TimeID] = true;
        }
    }
    m_schedules = std::move(schedules);
    m_timings = std::move(timings);
    return Ok;
}

std::vector<CEventTiming> CScheduler::MakeTimings(const CScheduledEvent &schedule,
                                                  int lastTimeID) const
{
    std::vector<CEventTiming> timings;
    int timeID = lastTimeID;
    // Example: with lastTimeID 40 and three generated times, the TimeIDs are 41, 42 and 43, each
    // Pending through the constructor's default.
    for (const QDateTime &time : GenerateInvokeTimes(schedule))
        timings.emplace_back(schedule.EventID, ++timeID, time);
    return timings;
}

// Another program sharing the database may have added schedules since this one started: new IDs
// lie above the tables' highest as well as above this program's.
bool CScheduler::NumberFromTables(int *eventID, int &lastTimeID) const
{
    int nextTimeID = 0;
    if (eventID
        && !NextTableID(QStringLiteral("Schedule"), QStringLiteral("EventID"), m_highestEventID,
                        *eventID))
        return false;
    if (!NextTableID(QStringLiteral("ScheduleTiming"), QStringLiteral("TimeID"), m_highestTimeID,
                     nextTimeID))
        return false;
    // One below the next free ID, because MakeTimings pre-increments. For example, a next ID of 51
    // gives lastTimeID 50, and the first time gets 51.
    lastTimeID = nextTimeID - 1;
    return true;
}

bool CScheduler::WriteChildRows(const CScheduledEvent &schedule,
                                const std::vector<CEventTiming> &timings)
{
    const CScheduleRecipientSet recipientSet(SchedulingSource());
    for (const CRecipient &recipient : schedule.Recipients)
        if (!recipientSet.Insert(schedule.EventID, recipient))
            return false;
    const CScheduleTimingSet timingSet(SchedulingSource());
    // std::all_of stops at the first failed insert. The caller's transaction then discards the
    // rows already written.
    return std::all_of(timings.begin(), timings.end(),
                       [&](const CEventTiming &timing) { return timingSet.Insert(timing); });
}

// Each change writes its rows in one transaction before memory changes, so a failed write
// leaves the tables and the lists as they were and never half a schedule.
int CScheduler::AddEvent(CScheduledEvent &schedule)
{
    const auto change = [&] {
        auto databaseLock = CResourceHandler::GetInstance()->LockDatabase();
        std::lock_guard listLock(m_listLock);
        // The work is done on a copy, so the caller's record gets its new EventID only after the
        // commit succeeds.
        CScheduledEvent added = schedule;
        Transaction transaction(SchedulingSource(), ScheduleLockName());
        int lastTimeID = 0;
        if (!transaction.IsActive() || !NumberFromTables(&added.EventID, lastTimeID))
            return DatabaseFailed;
        const std::vector<CEventTiming> timings = MakeTimings(added, lastTimeID);
        if (!CScheduleSet(SchedulingSource()).Insert(added) || !WriteChildRows(added, timings)
            || !transaction.Commit())
            return DatabaseFailed;

        m_highestEventID = added.EventID;
        // Example: lastTimeID 50 with three times gives 53. With no times it stays at 50, which
        // can already lie above this program's earlier highest because the tables were consulted.
        m_highestTimeID = lastTimeID + int(timings.size());
        m_schedules.push_back(added);
        m_timings.insert(m_timings.end(), timings.begin(), timings.end());
        schedule.EventID = added.EventID;
        return Ok;
    };
    return ReportedWrite(QStringLiteral("Scheduler"),
                         QStringLiteral("The schedule could not be saved in the database."),
                         change);
}

int CScheduler::UpdateEvent(int eventID, CScheduledEvent &schedule)
{
    const auto change = [&] {
        auto databaseLock = CResourceHandler::GetInstance()->LockDatabase();
        std::lock_guard listLock(m_listLock);
        const auto found
            = std::find_if(m_schedules.begin(), m_schedules.end(), WithEventID(eventID));
        // A schedule deleted meanwhile is not brought back half-way (times without a row).
        if (found == m_schedules.end())
            return Ok;
        // The EventID is forced to eventID whatever the caller's record holds. Passing nullptr to
        // NumberFromTables keeps that ID and numbers only the new times.
        CScheduledEvent updated = schedule;
        updated.EventID = eventID;
        Transaction transaction(SchedulingSource(), ScheduleLockName());
        int lastTimeID = 0;
        if (!transaction.IsActive() || !NumberFromTables(nullptr, lastTimeID))
            return DatabaseFailed;
        const std::vector<CEventTiming> timings = MakeTimings(updated, lastTimeID);
        // The old recipients and send times are deleted and regenerated, so every time that was
        // handled or held before comes back as a new Pending time with a new TimeID.
        if (!CScheduleSet(SchedulingSource()).Update(eventID, updated)
            || !CScheduleRecipientSet(SchedulingSource()).DeleteEvent(eventID)
            || !CScheduleTimingSet(SchedulingSource()).DeleteEvent(eventID)
            || !WriteChildRows(updated, timings) || !transaction.Commit())
            return DatabaseFailed;

        m_schedules.erase(found);
        // Erase-then-append moves the schedule to the end of m_schedules, which changes the order
        // GetScheduledEventList returns.
        m_schedules.push_back(updated);
        std::erase_if(m_timings, WithEventID(eventID));
        m_highestTimeID = lastTimeID + int(timings.size());
        m_timings.insert(m_timings.end(), timings.begin(), timings.end());
        return Ok;
    };
    return ReportedWrite(QStringLiteral("Scheduler"),
                         QStringLiteral("The schedule could not be saved in the database."),
                         change);
}

int CScheduler::DeleteEvent(int eventID)
{
    const auto change = [&] {
        auto databaseLock = CResourceHandler::GetInstance()->LockDatabase();
        Transaction transaction(SchedulingSource(), ScheduleLockName());
        // Deleting from the tables before taking the list lock still keeps the database-then-list
        // lock order. An ID that is missing from memory still has its rows deleted and returns Ok.
        if (!transaction.IsActive() || !CScheduleSet(SchedulingSource()).Delete(eventID)
            || !CScheduleRecipientSet(SchedulingSource()).DeleteEvent(eventID)
            || !CScheduleTimingSet(SchedulingSource()).DeleteEvent(eventID)
            || !transaction.Commit())
            return DatabaseFailed;
        std::lock_guard listLock(m_listLock);
        const auto found
            = std::find_if(m_schedules.begin(), m_schedules.end(), WithEventID(eventID));
        if (found != m_schedules.end())
            m_schedules.erase(found);
        std::erase_if(m_timings, WithEventID(eventID));
        return Ok;
    };
    return ReportedWrite(QStringLiteral("Scheduler"),
                         QStringLiteral("The schedule could not be deleted from the database."),
                         change);
}

int CScheduler::GetEvent(int eventID, CScheduledEvent &schedule) const
{
    std::lock_guard listLock(m_listLock);
    const auto found = std::find_if(m_schedules.begin(), m_schedules.end(), WithEventID(eventID));
    if (found == m_schedules.end())
        return 0;
    schedule = *found;
    return 1;
}

quint8 CScheduler::GetEventStatus(int eventID) const
{
    std::lock_guard listLock(m_listLock);
    const auto found = std::find_if(m_schedules.begin(), m_schedules.end(), WithEventID(eventID));
    // An unknown ID returns 0, the same value as Active, so a caller cannot tell the two apart.
    return found == m_schedules.end() ? 0 : found->Status;
}

QDateTime CScheduler::LatestPendingTime(int eventID) const
{
    QDateTime latest;
    // A linear scan over every send time. The first pending time found is taken as is, and later
    // ones replace it only when strictly later.
    for (const CEventTiming &timing : m_timings)
        if (timing.EventID == eventID && timing.Status == CEventTiming::Pending
            && (!latest.isValid() || latest < timing.InvokeTime))
            latest = timing.InvokeTime;
    return latest;
}

void CScheduler::GetLatestPendingTime(int eventID, QDateTime &latest) const
{
    std::lock_guard listLock(m_listLock);
    latest = LatestPendingTime(eventID);
}

void CScheduler::GetEventSummaries(std::vector<CEventSummary> &summaries, quint8 sortByTime,
                                   quint8 showActive, quint8 showCompleted) const
{
    std::lock_guard listLock(m_listLock);
    // Entries are appended to the caller's vector without clearing it first, so any entries it
    // already holds take part in the ordering.
    for (const CScheduledEvent &schedule : m_schedules) {
        const bool completed = schedule.Status == CScheduledEvent::Completed;
        if (!(completed ? showCompleted : showActive))
            continue;
        CEventSummary entry(schedule.EventID, schedule.EventName,
                            LatestPendingTime(schedule.EventID));
        // This is an insertion sort: each entry goes before the first existing one that sorts
        // strictly after it, so equal keys keep the order of m_schedules. Example: existing
        // entries at 09:00 and 11:00, and a new one at 10:00, goes before the 11:00 entry.
        auto before = summaries.end();
        if (sortByTime) {
            // Entries without a pending time go last and are passed over by timed ones.
            if (entry.InvokeTime.isValid())
                before = std::find_if(
                    summaries.begin(), summaries.end(), [&](const CEventSummary &other) {
                        return other.InvokeTime.isValid() && other.InvokeTime > entry.InvokeTime;
                    });
        } else {
            before
                = std::find_if(summaries.begin(), summaries.end(), [&](const CEventSummary &other) {
                      // QString comparison works on UTF-16 code units and is case-sensitive, so
                      // "Zoo" sorts before "apple".
                      return other.EventName > entry.EventName;
                  });
        }
        summaries.insert(before, entry);
    }
}

void CScheduler::GetScheduledEventList(std::vector<CScheduledEvent> &schedules) const
{
    std::lock_guard listLock(m_listLock);
    // The whole list is copied under the lock, so the caller never reads m_schedules while a
    // thread is changing it.
    schedules = m_schedules;
}

void CScheduler::GetEventTimingList(std::vector<CEventTiming> &timings) const
{
    std::lock_guard listLock(m_listLock);
    // Each copied time keeps its in-memory Status. A time that the loop has handled but
    // maintenance has not yet written back already shows Handled here.
    timings = m_timings;
}
