#pragma once

#include "lockfile.h"
#include "serversessions.h"

#include <QDateTime>
#include <QString>
#include <chrono>
#include <memory>

class QSqlDatabase;

namespace vexa::platform {

// One program per data source, held while the program runs. Two programs on one main database
// would each take over the other's queue entries and send them again; PCs work together through
// the server and agent link instead. On SQLite the lock is a lock file beside the database file,
// so two data folders naming one file by path are caught as well; on a server it is an advisory
// lock of a connection of its own, which the server gives up when that connection ends (a crashed
// program blocks nobody). That also happens when the connection is lost while the program runs:
// Keep() then takes the lock again on a new connection, or finds another program holding it.
//
// A PC that loses its power ends no connection: the server keeps its session, and the lock with
// it, until the server's TCP keep-alive gives up (over two hours with a server's defaults). A
// holder checks its lock every KeepPeriod, so its session's last activity keeps moving; a holder
// whose session has been silent for far longer (General.ini [Database] StaleLockSeconds) is such
// a leftover: Take() ends that session, and every other session of the same program (by its
// Database::SessionMark), whose transactions a power cut may have left open with their locks, and
// takes the lock. So is this object's own earlier session, found holding the lock after its
// connection was lost (only that one is ended: the program's others are its own live ones).
//
// Used on the thread that made it (its connection is that thread's).
class DataSourceLock
{
public:
    enum class State
    {
        Held,          // this program holds it
        HeldElsewhere, // another program holds it
        Unreachable,   // the database could not be reached to take it (see the error)
    };

    struct Report
    {
        State state = State::Unreachable;
        // Unreachable: why. HeldElsewhere: why a silent holder's session was not ended, if so.
        QString error;
        // HeldElsewhere on a server: where the holder's session connects from.
        QString holder;
        // Held: the silent session that was ended to take the lock, and the other sessions of
        // its program that were ended with it, for the log.
        QString endedSession;
        // HeldElsewhere on a server: the holder's session has been silent since then (by the
        // server's clock), longer than a live holder's ever is, but not yet for the silence
        // limit. From leftoverAt on a take ends it. Both invalid for a live holder.
        QDateTime silentSince;
        QDateTime leftoverAt;
        // HeldElsewhere on a lock file on a network or FUSE file system: the other PC its note
        // names, whose lock this PC cannot see (LockFile::Result::NamedElsewhere).
        QString otherPc;
    };

    // How often a holder on a server checks its lock.
    static constexpr std::chrono::seconds KeepPeriod{5};
    // The longest a live holder's session is silent: a check's period, and one more for a check
    // that the network slowed down.
    static constexpr std::chrono::seconds LiveSilence = 2 * KeepPeriod;
    // How long a holder's session may be silent before a start takes it for a leftover: General.ini
    // [Database] StaleLockSeconds, 120 by default, at least LeastSilenceLimit.
    static std::chrono::seconds SilenceLimit();
    // The shortest silence limit any PC can have: three checks' time, which leaves a live holder
    // two checks slowed by the network before it could be taken for a leftover. So no program can
    // take a lock over sooner after its holder's last check, whatever each PC's setting.
    static constexpr std::chrono::seconds LeastSilenceLimit = 3 * KeepPeriod;

    explicit DataSourceLock(QString dataSource, std::chrono::seconds silenceLimit = SilenceLimit());
    ~DataSourceLock();
    DataSourceLock(const DataSourceLock &) = delete;
    DataSourceLock &operator=(const DataSourceLock &) = delete;

    Report Take();
    // Whether it is still held, taking it again when the server dropped the connection holding it.
    Report Keep();
    // A server's lock may be lost with its connection and needs Keep() now and then.
    bool NeedsKeeping() const;
    // The database as the user knows it: the file, or the database and its server.
    static QString Where(const QString &dataSource);
    // The lock file of a database file; empty on a server or in memory.
    static QString LockFilePath(const QString &dataSource);
    // A condition for a statement on a server: true while a session of this program (by its
    // Database::SessionMark) holds the lock. The server tells, not the program's clock, which
    // stands still in a paused virtual machine.
    static QString HeldByThisProgram();

private:
    Report TakeOnServer();
    Report TakeOn(QSqlDatabase &db);
    Report EndAndTake(QSqlDatabase &db, const ServerSession &holder);
    // Ends the holder's program's other sessions; what was ended and what was not, for the log.
    QString EndProgramSessions(QSqlDatabase &db, const ServerSession &holder);
    bool IsOwn(const ServerSession &holder) const;
    bool IsLeftover(const ServerSession &holder) const;
    void RememberSession(QSqlDatabase &db);
    void CloseConnection();

    QString m_dataSource;
    std::chrono::seconds m_silenceLimit;
    QString m_connectionName;
    std::unique_ptr<LockFile> m_file;
    bool m_held = false;
    // The server session that last held the lock for this object: its process ID on the server
    // and its start, which tell it from a later session that got the same ID.
    qint64 m_sessionPid = 0;
    QString m_sessionStart;
};

} // namespace vexa::platform
