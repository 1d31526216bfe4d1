#pragma once

#include "platform/datasourcelock.h"
#include "startwait.h"

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

namespace vexa::platform {
class DataSourceLockKeeper;
class LockFile;
} // namespace vexa::platform

// What keeps a second program off this program's data while it runs: the data folder's lock (one
// program per folder, or the modems would run twice) and the main database's lock (one program per
// database, whatever folders name it). The database's lock is taken and kept on a thread of its
// own; what becomes of it reaches this object on the thread that made it (the window's).
class ProgramLocks
{
public:
    ProgramLocks();
    ~ProgramLocks();
    ProgramLocks(const ProgramLocks &) = delete;
    ProgramLocks &operator=(const ProgramLocks &) = delete;

    // How a start goes on where a lock file on a network or FUSE file system names another PC,
    // whose lock this PC cannot see: that PC may be off, after a power cut or a crash.
    struct TakeOver
    {
        QString pc; // named at start (--take-over PC): files naming it are taken over
        // Where there is a screen: asks the user (true: take over). Without one, the start ends
        // saying how to go on.
        std::function<bool(const QString &question)> ask;
    };

    // Takes both: nothing may load or send the queue before both are held. A database server
    // that cannot be reached, or whose lock is held by a session silent for longer than a live
    // program's ever is, is waited for (the wait says what for and until when) and tried again;
    // a holder silent for a shorter while is looked at again. Sessions this data folder's
    // earlier run left holding the lock are ended at once. False, with the reason shown, when
    // another program runs on the folder or the database or the server refuses the login; false,
    // with the reason on standard error and in the log only, when the wait was ended (a stop, or
    // Quit in its notice).
    bool Take(StartWait &wait, const TakeOver &takeOver = {});
    // Lets go of both, once nothing uses the database any more.
    void Release();

private:
    bool TakeFolder();
    bool TakeDatabase(StartWait &wait);
    void OnDatabaseLock(const vexa::platform::DataSourceLock::Report &report);

    QObject m_reports; // the database lock's reports arrive through it; outlives the keeper
    std::unique_ptr<vexa::platform::LockFile> m_folder;
    std::unique_ptr<vexa::platform::DataSourceLockKeeper> m_database;
    bool m_waiting = false; // while the start waits for the database's lock
    std::optional<vexa::platform::DataSourceLock::Report> m_taken;
    bool m_released = false;
};
