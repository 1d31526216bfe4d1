#pragma once

#include "datasourcelock.h"
#include "sendpermit.h"
#include "workerthread.h"

#include <functional>
#include <memory>
#include <optional>

class QObject;

namespace vexa::platform {

// Takes a data source's lock and keeps it on a thread of its own, with its own connection, so that
// a slow or frozen network holds up that thread only, never the caller's (the window's). A take
// that does not get the lock is tried again every KeepPeriod (sooner where the holder is to be
// looked at again). Each report until the lock is first held, and after that each one that
// differs from the one before or ended a leftover session, reaches the listener on the thread of
// the context object.
class DataSourceLockKeeper
{
public:
    using Listener = std::function<void(const DataSourceLock::Report &)>;
    // Every check as it ends, on the keeper's own thread: what it found, when it began (the
    // moment up to which the lock is known to have been held when it found it held), and whether
    // the lock can be lost (a server's) or holds by itself (a file's).
    struct Check
    {
        DataSourceLock::Report report;
        SendPermit::Clock::time_point asked;
        bool losable = false;
    };
    using Watcher = std::function<void(const Check &)>;

    // The context must outlive the keeper.
    DataSourceLockKeeper(QString dataSource, QObject *context, Listener listener);
    ~DataSourceLockKeeper(); // lets go of the lock
    DataSourceLockKeeper(const DataSourceLockKeeper &) = delete;
    DataSourceLockKeeper &operator=(const DataSourceLockKeeper &) = delete;

    // Set before Start(). The watcher must not wait on anything: it runs between two checks.
    void WatchChecks(Watcher watcher) { m_watcher = std::move(watcher); }
    // Set before Start(): see DataSourceLock::SetEarlierRun.
    void SetEarlierRun(QString mark, DataSourceLock::EarlierRun run)
    {
        m_earlierRun = std::move(mark);
        m_earlierRunKind = run;
    }
    bool Start();
    // Lets go of the lock; waits for a check under way.
    void Stop();

private:
    std::chrono::milliseconds Pass();
    void Tell(const DataSourceLock::Report &report);

    QString m_dataSource;
    QObject *m_context; // outlives this object
    Listener m_listener;
    Watcher m_watcher;
    QString m_earlierRun;
    DataSourceLock::EarlierRun m_earlierRunKind = DataSourceLock::EarlierRun::MayRun;
    // Made, used and let go of on the thread.
    std::unique_ptr<DataSourceLock> m_lock;
    std::optional<DataSourceLock::State> m_told;
    bool m_heldOnce = false;
    WorkerThread m_thread;
};

} // namespace vexa::platform
