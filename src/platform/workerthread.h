#pragma once

#include "stopevent.h"

#include <QString>
#include <chrono>
#include <functional>
#include <thread>

namespace vexa::platform {

// A worker that repeats one pass of work, then waits on its stop event for at most its period.
// Stop() sets the event and joins, so nothing the pass uses may be freed before Stop() returns.
class WorkerThread
{
public:
    using Pass = std::function<void()>;

    WorkerThread() = default;
    ~WorkerThread(); // stops and joins
    WorkerThread(const WorkerThread &) = delete;
    WorkerThread &operator=(const WorkerThread &) = delete;

    // onExit runs on the worker thread after its last pass (for its "... Thread exited" log line).
    bool Start(const QString &name, std::chrono::milliseconds period, Pass pass,
               Pass onExit = {});
    void Stop();
    bool IsRunning() const { return m_thread.joinable(); }
    const StopEvent &StopSignal() const { return m_stop; }
    QString Name() const { return m_name; }

private:
    QString m_name;
    StopEvent m_stop;
    std::thread m_thread;
};

} // namespace vexa::platform
