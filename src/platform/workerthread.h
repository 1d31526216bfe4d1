#pragma once

#include "stopevent.h"

#include <QString>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace vexa::platform {

// A worker that repeats one pass of work, then waits on its stop event for at most its period.
// Stop() sets the event and joins, so nothing the pass uses may be freed before Stop() returns.
//
// A worker with nothing to do at rest sleeps instead of polling: its pass says how long to wait
// before the next one (Forever: until woken), and whoever hands it work calls Wake().
class WorkerThread
{
public:
    using Pass = std::function<void()>;
    // One pass; gives the wait before the next pass unless Wake() or Stop() comes first.
    using TimedPass = std::function<std::chrono::milliseconds()>;
    static constexpr std::chrono::milliseconds Forever = std::chrono::milliseconds::max();

    WorkerThread() = default;
    ~WorkerThread(); // stops and joins
    WorkerThread(const WorkerThread &) = delete;
    WorkerThread &operator=(const WorkerThread &) = delete;

    // onExit runs on the worker thread after its last pass (for its "... Thread exited" log line).
    bool Start(const QString &name, std::chrono::milliseconds period, Pass pass, Pass onExit = {});
    bool Start(const QString &name, TimedPass pass, Pass onExit = {});
    // Sets the stop event, ends the wait between passes and joins.
    void Stop();
    // Sets the stop event and ends the wait between passes, without joining: the owner tells
    // every thread first and joins them after.
    void SignalStop();
    // Ends the wait between passes at once; a wake during a pass ends the wait after it.
    void Wake();
    bool IsRunning() const { return m_thread.joinable(); }
    const StopEvent &StopSignal() const { return m_stop; }
    QString Name() const { return m_name; }

private:
    // Waits the time the pass asked for; false once the stop event is set.
    bool Rest(std::chrono::milliseconds wait);

    QString m_name;
    StopEvent m_stop;
    std::mutex m_wakeLock;
    std::condition_variable m_woken;
    bool m_wake = false;
    std::thread m_thread;
};

} // namespace vexa::platform
