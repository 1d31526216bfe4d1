#include "scheduler.h"

#include "invoketimes.h"
#include "eim/interfaceroute.h"
#include "scheduletables.h"

#include "core/resourcehandler.h"
#include "eim/eimanager.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "tablehelpers.h"

#include <algorithm>

using vexa::platform::Database;

void CScheduler::RunLoopPass()
{
    const QDateTime now = vexa::platform::Clock::Now();
    std::lock_guard listLock(m_listLock);
    for (CEventTiming &timing : m_timings) {
        if (timing.Status != CEventTiming::Pending)
            continue;
        const TimingDecision decision = DecideTiming(timing.InvokeTime, now);
        if (decision == TimingDecision::Wait)
            continue;
        if (decision == TimingDecision::Due) {
            const auto schedule = std::find_if(
                m_schedules.begin(), m_schedules.end(),
                [&](const CScheduledEvent &s) { return s.EventID == timing.EventID; });
            if (schedule != m_schedules.end())
                SendScheduledEvent(*schedule);
        }
        MarkTimingDone(timing.TimeID);
        timing.Status = CEventTiming::Handled;
    }
}

void CScheduler::SendScheduledEvent(const CScheduledEvent &schedule) const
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

    if (handler->IsEIManagerStarted())
        handler->GetEIManager()->SubmitJob(header, body);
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
