#include "scheduler.h"

#include "eim/interfaceroute.h"
#include "invoketimes.h"
#include "notsubscribedlog.h"
#include "scheduletables.h"

#include "core/resourcehandler.h"
#include "eim/eimanager.h"
#include "eim/recipientnumbers.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/sendpermit.h"
#include "tablehelpers.h"

#include <algorithm>

using vexa::platform::Database;

namespace {

// Send times of one schedule a pass passed over unsent, for one reason: logged once per pass.
struct PassedOver
{
    int eventID = 0;
    QString why;
    QString name;
    int count = 0;
    QDateTime first;
    QDateTime last;
};

void NotePassedOver(std::vector<PassedOver> &passed, int eventID, const QString &why,
                    const QString &name, const QDateTime &time)
{
    auto entry = std::find_if(passed.begin(), passed.end(), [&](const PassedOver &p) {
        return p.eventID == eventID && p.why == why;
    });
    if (entry == passed.end())
        entry = passed.insert(passed.end(), PassedOver{eventID, why, name, 0, time, time});
    ++entry->count;
    entry->first = std::min(entry->first, time);
    entry->last = std::max(entry->last, time);
}

void LogPassedOver(const PassedOver &passed)
{
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    const QString times
        = passed.count == 1 ? passed.first.toString(format)
                            : QStringLiteral("%1 to %2")
                                  .arg(passed.first.toString(format), passed.last.toString(format));
    CResourceHandler::GetInstance()->Log(
        CDebugTool::Attention, QStringLiteral("Schedule \"%1\": %2 send time(s) passed over "
                                              "unsent (%3): %4")
                                   .arg(passed.name)
                                   .arg(passed.count)
                                   .arg(times, passed.why));
}

} // namespace

int CScheduler::SendAndMarkDone(const CScheduledEvent &schedule, int timeID) const
{
    QString error;
    bool submitted = false; // not when another program sharing the database took the time first
    const int code = SubmitAndRecord(
        ScheduleLockName(),
        [&] {
            submitted = true;
            return SendScheduledEvent(schedule);
        },
        [&] {
            submitted = false; // a retried write starts again
            return CScheduleTimingSet(SchedulingSource()).MarkHandled(timeID);
        },
        DatabaseFailed, &error);
    if (code == DatabaseFailed)
        CResourceHandler::GetInstance()->Log(
            CDebugTool::Critical,
            QStringLiteral("Schedule \"%1\": the send time could not be recorded, so it was not "
                           "sent: %2")
                .arg(schedule.EventName, error));
    if (code == 0 && submitted)
        LogNotSubscribed(
            QStringLiteral("Schedule \"%1\"").arg(schedule.EventName),
            RecipientJobNumbers({schedule.Recipients.begin(), schedule.Recipients.end()}),
            CResourceHandler::GetInstance()->GetIgnoreDNCScheduler());
    return code;
}

void CScheduler::RunLoopPass()
{
    // Once another program has taken the database over, its send times are that program's: this
    // one neither sends them nor marks any of them done.
    if (vexa::platform::SendPermit::Ended())
        return;
    std::vector<PassedOver> passed;
    {
        // Sending writes the job and the send time through the database: the database lock comes
        // before the list lock, as for every edit.
        auto databaseLock = CResourceHandler::GetInstance()->LockDatabase();
        std::lock_guard listLock(m_listLock);
        // The clock is read once the lock is held: a pass that waited for it behind an edit would
        // otherwise judge the times the edit made by a moment already gone, and send a time that
        // has passed or hold back one that is due.
        const QDateTime now = vexa::platform::Clock::Now();
        if (!m_lookedUpTo.isValid())
            m_lookedUpTo = now; // what went by before the start is passed over
        // Not started: the interfaces are still starting, or this program may not send now (its
        // database lock's checks went unanswered).
        const bool started = CResourceHandler::GetInstance()->IsEIManagerStarted();
        const bool permitted = vexa::platform::SendPermit::Granted();
        for (CEventTiming &timing : m_timings) {
            if (timing.Status != CEventTiming::Pending)
                continue;
            const bool held = m_held.contains(timing.TimeID);
            const TimingDecision decision = DecideTiming(timing.InvokeTime, now);
            if (decision == TimingDecision::Wait && !held)
                continue;
            const auto schedule = std::find_if(
                m_schedules.begin(), m_schedules.end(),
                [&](const CScheduledEvent &s) { return s.EventID == timing.EventID; });
            const QString name = schedule != m_schedules.end() ? schedule->EventName : QString();
            if (!started) {
                // A time that falls due while nothing can send waits for sending, however long
                // that takes. One that went by before the start is passed over, though not by a
                // program that may not send now: the database's work may be another program's.
                if (held || decision == TimingDecision::Due
                    || timing.InvokeTime.toSecsSinceEpoch() >= m_lookedUpTo.toSecsSinceEpoch()) {
                    HoldTiming(timing, name);
                    continue;
                }
                if (!permitted)
                    continue;
                if (schedule != m_schedules.end())
                    NotePassedOver(passed, timing.EventID,
                                   QStringLiteral("they went by while nothing was sending"), name,
                                   timing.InvokeTime);
            } else if (schedule != m_schedules.end() && (held || decision == TimingDecision::Due)) {
                const int code = SendAndMarkDone(*schedule, timing.TimeID);
                if (code == 0) {
                    timing.Status = CEventTiming::Handled;
                    m_held.erase(timing.TimeID);
                    continue;
                }
                // Refused because this program may no longer send: it waits for sending again.
                if (code == CEIManager::NotStarted) {
                    HoldTiming(timing, name);
                    continue;
                }
                // A due time is tried again by the next pass inside its window; one already gone
                // by is passed over.
                if (decision == TimingDecision::Due)
                    continue;
                NotePassedOver(passed, timing.EventID,
                               code == DatabaseFailed
                                   ? QStringLiteral("they could not be recorded as sent")
                                   : QStringLiteral("the external interface manager refused the "
                                                    "job (code %1)")
                                         .arg(code),
                               name, timing.InvokeTime);
            } else if (schedule != m_schedules.end()) {
                NotePassedOver(passed, timing.EventID,
                               QStringLiteral("they went by while nothing was sending"), name,
                               timing.InvokeTime);
            }
            // A time whose schedule is gone is dropped; it was never going to be sent.
            MarkTimingDone(timing.TimeID);
            timing.Status = CEventTiming::Handled;
            m_held.erase(timing.TimeID);
        }
        m_lookedUpTo = std::max(m_lookedUpTo, now.addSecs(FireWindowSeconds));
    }
    for (const PassedOver &each : passed)
        LogPassedOver(each);
}

void CScheduler::HoldTiming(const CEventTiming &timing, const QString &scheduleName)
{
    const auto [entry, added] = m_held.try_emplace(timing.TimeID, false);
    if (entry->second)
        return;
    const vexa::platform::SqlResult recorded
        = CScheduleTimingSet(SchedulingSource()).MarkHeld(timing.TimeID);
    entry->second = recorded.ok;
    if (!added)
        return;
    const QString waits
        = QStringLiteral("Schedule \"%1\": the send time %2 waits until this program can send")
              .arg(scheduleName, timing.InvokeTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    if (recorded)
        CResourceHandler::GetInstance()->Log(CDebugTool::Note, waits);
    else
        CResourceHandler::GetInstance()->Log(
            CDebugTool::Attention,
            waits
                + QStringLiteral("; a stop before then passes it over, as its wait could not be "
                                 "recorded: %1")
                      .arg(recorded.error));
}

int CScheduler::SendScheduledEvent(const CScheduledEvent &schedule) const
{
    CResourceHandler *handler = CResourceHandler::GetInstance();
    JOB_HEADER header;
    header.InterfaceName = RouteInterfaceName(handler->GetMode(), schedule.DCS);
    header.SubmitTime = vexa::platform::Clock::Now();
    header.JobType = RecipientJobType;
    header.IgnoreDNC = handler->GetIgnoreDNCScheduler();
    header.Origin = ScheduledEventOrigin;
    header.SenderID = schedule.SenderID;

    RECIPIENT_JOB body;
    body.Message = schedule.Message;
    // The date and time tags carry the specific date, also when the message goes out days
    // before it or as one of the repetitions.
    if (schedule.HasSpecificDate && m_templateEditor) {
        const QDateTime &specific = schedule.SpecificDateTime;
        const QString dateText = QStringLiteral("%1/%2/%3")
                                     .arg(specific.date().day())
                                     .arg(specific.date().month())
                                     .arg(specific.date().year());
        const QString timeText = specific.time().toString(QStringLiteral("HH:mm:ss"));
        QString dateTag;
        QString timeTag;
        m_templateEditor->GetMsgTag(MsgTagID::ScheduleDate, dateTag);
        m_templateEditor->GetMsgTag(MsgTagID::ScheduleTime, timeTag);
        CTemplateEditor::ReplaceMsgTag(body.Message, dateTag, dateText, 0);
        CTemplateEditor::ReplaceMsgTag(body.Message, timeTag, timeText, 0);
    }
    body.DCS = schedule.DCS;
    body.Priority = NormalPriority;
    body.Recipients.assign(schedule.Recipients.begin(), schedule.Recipients.end());

    CEIManager *manager = handler->GetEIManager();
    if (!manager || !manager->IsStarted())
        return CEIManager::NotStarted;
    return manager->SubmitJob(header, body);
}

void CScheduler::MarkTimingDone(int timeID)
{
    std::lock_guard doneLock(m_doneLock);
    m_doneTimeIDs.push_back(timeID);
}

void CScheduler::RunMaintenancePass()
{
    // A step that failed keeps its work for the next pass.
    SaveFiredTimings();
    RefreshEventStatus();
}

int CScheduler::SaveFiredTimings()
{
    auto databaseLock = CResourceHandler::GetInstance()->LockDatabase();
    std::lock_guard doneLock(m_doneLock);
    const CScheduleTimingSet timingSet(SchedulingSource());
    // Written ones leave the list; a failed write keeps it and the ones after it. A TimeID
    // whose row went with its schedule updates nothing and is dropped.
    const auto unwritten = std::find_if(m_doneTimeIDs.begin(), m_doneTimeIDs.end(),
                                        [&](int timeID) { return !timingSet.MarkHandled(timeID); });
    const bool allWritten = unwritten == m_doneTimeIDs.end();
    m_doneTimeIDs.erase(m_doneTimeIDs.begin(), unwritten);
    return allWritten ? Ok : DatabaseFailed;
}

int CScheduler::RefreshEventStatus()
{
    auto databaseLock = CResourceHandler::GetInstance()->LockDatabase();
    std::lock_guard listLock(m_listLock);
    const CScheduleSet scheduleSet(SchedulingSource());
    bool allWritten = true;
    for (CScheduledEvent &schedule : m_schedules) {
        const bool pending = std::any_of(
            m_timings.begin(), m_timings.end(), [&](const CEventTiming &timing) {
                return timing.EventID == schedule.EventID && timing.Status == CEventTiming::Pending;
            });
        schedule.Status = pending ? CScheduledEvent::Active : CScheduledEvent::Completed;
        allWritten = scheduleSet.UpdateStatus(schedule.EventID, schedule.Status) && allWritten;
    }
    return allWritten ? Ok : DatabaseFailed;
}
