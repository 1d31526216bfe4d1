#pragma once

#include "scheduledevent.h"
#include "templateeditor.h"

#include "platform/workerthread.h"

#include <QDateTime>
#include <QString>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

// Sends scheduled SMS on time. Keeps every schedule and every send time in memory and in the
// [Schedule], [ScheduleRecipient] and [ScheduleTiming] tables; the loop thread hands each due
// message to the external interface manager as a recipient-list job, the maintenance thread
// writes the handled times and the schedules' states back. Owns the template editor.
//
// Locks, always in this order: the resource handler's database lock, the list lock, the
// done-list lock.
class CScheduler
{
public:
    enum Result
    {
        Ok = 0,
        EditorFailed = 302,
        DatabaseFailed = 303,
        EventsFailed = 304
    };

    static constexpr auto LoopPeriod = std::chrono::milliseconds(4000);
    static constexpr auto MaintenancePeriod = std::chrono::milliseconds(8000);

    CScheduler();
    virtual ~CScheduler();
    CScheduler(const CScheduler &) = delete;
    CScheduler &operator=(const CScheduler &) = delete;

    int Init();
    // Stops and joins both threads, then ends the template editor.
    void CleanUp();
    // Stops and joins both threads and keeps everything else: the passes then run only when
    // RunLoopPass and RunMaintenancePass are called.
    void StopThreads();

    // Gives the record the next EventID and stores it with its recipients and send times.
    int AddEvent(CScheduledEvent &schedule);
    // Replaces the schedule and generates all its send times afresh, as pending.
    int UpdateEvent(int eventID, CScheduledEvent &schedule);
    int DeleteEvent(int eventID);

    int GetEvent(int eventID, CScheduledEvent &schedule) const; // 1 found, 0 not (out untouched)
    quint8 GetEventStatus(int eventID) const;
    void GetEventSummaries(std::vector<CEventSummary> &summaries, quint8 sortByTime,
                           quint8 showActive, quint8 showCompleted) const;
    // The latest of the schedule's pending send times; null when none is pending.
    void GetLatestPendingTime(int eventID, QDateTime &latest) const;
    void GetScheduledEventList(std::vector<CScheduledEvent> &schedules) const;
    void GetEventTimingList(std::vector<CEventTiming> &timings) const;

    CTemplateEditor *GetTemplateEditor() const { return m_templateEditor.get(); }

    // Scheduler.ini [Calendar]: the calendar's starting settings. A setter writes its key at once.
    int GetShowAppt() const { return m_showAppt; }
    int GetShowActiveSMS() const { return m_showActiveSMS; }
    int GetShowCompletedSMS() const { return m_showCompletedSMS; }
    void SetShowAppt(int value);
    void SetShowActiveSMS(int value);
    void SetShowCompletedSMS(int value);

    // One pass of each thread; the threads run them on their periods.
    void RunLoopPass();
    void RunMaintenancePass();

private:
    void LoadSettings();
    int LoadEvents();
    void WriteSetting(const char *key, int value);
    // Builds the send times of a schedule with TimeIDs counting on from the highest.
    // The schedule's times, numbered from lastTimeID + 1.
    std::vector<CEventTiming> MakeTimings(const CScheduledEvent &schedule, int lastTimeID) const;
    // Inside a write transaction that holds the schedule tables' lock: the next EventID (when
    // asked) and the highest TimeID handed out anywhere.
    bool NumberFromTables(int *eventID, int &lastTimeID) const;
    // Writes the schedule's recipients and send times (and its row, when asked) in one step.
    bool WriteChildRows(const CScheduledEvent &schedule, const std::vector<CEventTiming> &timings);
    QDateTime LatestPendingTime(int eventID) const; // list lock held
    // 0 when the interface manager took the job; CEIManager::NotStarted before it started, else
    // the manager's code.
    int SendScheduledEvent(const CScheduledEvent &schedule) const;
    // Sends the schedule's message and marks the send time done in one write transaction; 0
    // when both were committed, else the manager's code or DatabaseFailed (nothing marked).
    int SendAndMarkDone(const CScheduledEvent &schedule, int timeID) const;
    // The lock every write of the schedule tables holds, so programs sharing one database server
    // number schedules and send times one after the other.
    static QString ScheduleLockName() { return QStringLiteral("Schedule"); }
    void MarkTimingDone(int timeID);
    // Keeps a pending time for the first pass that can send, in memory and in its row (a write
    // that fails is tried again at the next pass that cannot send). Database lock and list lock
    // held.
    void HoldTiming(const CEventTiming &timing, const QString &scheduleName);
    int SaveFiredTimings();
    int RefreshEventStatus();

    std::vector<CScheduledEvent> m_schedules;
    std::vector<CEventTiming> m_timings;
    int m_highestEventID = 0;
    int m_highestTimeID = 0;
    // The end of the last loop pass's window (the first pass's own time before it has run): a
    // pending time before it was looked at while it was due, or went by before the program
    // started.
    QDateTime m_lookedUpTo;
    // Pending times that fell due while this program could not send, by TimeID: they go out at
    // the first pass that can send, however long ago they fell due. The value says whether the
    // time's row records it so.
    std::map<int, bool> m_held;
    mutable std::mutex m_listLock;

    std::vector<int> m_doneTimeIDs; // handled by the loop, not yet written
    std::mutex m_doneLock;

    std::unique_ptr<CTemplateEditor> m_templateEditor;
    QString m_settingsFile = QStringLiteral("Scheduler.ini");
    std::atomic<int> m_showAppt{1};
    std::atomic<int> m_showCompletedSMS{1};
    std::atomic<int> m_showActiveSMS{1};

    vexa::platform::WorkerThread m_loopThread;
    vexa::platform::WorkerThread m_maintenanceThread;
};
