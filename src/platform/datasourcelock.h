#pragma once

#include "lockfile.h"
#include "serversessions.h"

#include <QDateTime>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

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
// connection was lost (only that one is ended: the program's others are its own live ones), and
// a session of an earlier run that the caller knows has ended (SetEarlierRun): both are ended at
// once, however short their silence. A session of an earlier run that may still run is ended
// once it has missed checks, sooner than another program's.
//
// A holder found silent for less than a live holder's ever is may be a program whose PC has just
// lost its power: the report says to look again (lookAgain) until it has answered a check (its
// session's state changed: a live holder) or stayed silent for longer (a silent holder, waited
// for until the limit).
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
        // The database server answered and refused this program's login (see its words): a
        // wrong password, a database that does not exist. Trying again changes nothing.
        Refused,
        // A lock file on a network or FUSE file system is held, its note written over that of a
        // run that may still use the database (another PC's the user said is off, a clone's, or
        // one this PC cannot tell from its own). The database is not to be used before that run
        // has found its note replaced and stopped, or until usableAt, whichever comes first:
        // two programs on one SQLite file over a share corrupt it and send twice.
        Replacing,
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
        // HeldElsewhere on a server: the holder's session has been silent since silentSince, for
        // less than a live holder's ever is, and this object has not seen it answer a check
        // since it first found it. Taken again after LookAgainPeriod, it has answered (a live
        // holder) or been silent for longer.
        bool lookAgain = false;
        // HeldElsewhere on a lock file on a network or FUSE file system: the other PC its note
        // names, whose lock this PC cannot see (LockFile::Result::NamedElsewhere), or whose note
        // replaced this program's while it held the file. Replacing: the PC whose note this
        // program's replaced.
        QString otherPc;
        // Replacing: when the wait for the replaced run ends at the latest.
        QDateTime usableAt;
    };

    // How often a holder on a server checks its lock.
    static constexpr std::chrono::seconds KeepPeriod{5};
    // The longest a live holder's session is silent: a check's period, and one more for a check
    // that the network slowed down.
    static constexpr std::chrono::seconds LiveSilence = 2 * KeepPeriod;
    // How soon a take that was told to look again at a holder does: a live holder answers within
    // a check's period, so a start beside it ends soon after.
    static constexpr std::chrono::seconds LookAgainPeriod{1};
    // How long a holder's session may be silent before a start takes it for a leftover: General.ini
    // [Database] StaleLockSeconds, 120 by default, at least LeastSilenceLimit.
    static std::chrono::seconds SilenceLimit();
    // The shortest silence limit any PC can have: three checks' time, which leaves a live holder
    // two checks slowed by the network before it could be taken for a leftover. So no program can
    // take a lock over sooner after its holder's last check, whatever each PC's setting.
    static constexpr std::chrono::seconds LeastSilenceLimit = 3 * KeepPeriod;
    // How long a program that took a lock file over on a share waits at most for the run it
    // replaced: that run finds its note replaced at its next check, slowed by the network, and
    // then stops within seconds. A PC that is switched off never answers.
    static constexpr std::chrono::seconds ReplacedRunStops = 6 * KeepPeriod;
    // How often a Replacing lock looks whether the replaced run has stopped.
    static constexpr std::chrono::seconds ReplacedRunLookPeriod{1};

    explicit DataSourceLock(QString dataSource, std::chrono::seconds silenceLimit = SilenceLimit());
    ~DataSourceLock();
    DataSourceLock(const DataSourceLock &) = delete;
    DataSourceLock &operator=(const DataSourceLock &) = delete;

    // What the caller knows of the run of this data folder before this one.
    enum class EarlierRun
    {
        // A run of this PC in this boot whose process is gone: a session of it holding the lock
        // was left behind by a crash or a power cut, and is ended at once.
        Ended,
        // A run of another boot of this PC (a power cut, then a restart), or of a PC this one
        // cannot be told from (a clone of a running image, a copy of the data folder): a session
        // of it holding the lock is ended once it has missed checks (silent for
        // LeastSilenceLimit), never while it answers them.
        MayRun,
    };
    // The mark (Database::SessionMark) of that run. Set before Take().
    void SetEarlierRun(const QString &mark, EarlierRun run)
    {
        m_earlierRun = mark;
        m_earlierRunEnded = run == EarlierRun::Ended;
    }

    Report Take();
    // Whether it is still held, taking it again when the server dropped the connection holding it.
    Report Keep();
    // A server's lock may be lost with its connection and needs Keep() now and then.
    bool NeedsKeeping() const;
    // Whether Keep() may find the held lock lost: a server's, and a lock file on a network or FUSE
    // file system, which a PC that cannot see its lock may take over.
    bool NeedsChecking() const;
    // The database as the user knows it: the file, or the database and its server.
    static QString Where(const QString &dataSource);
    // The lock file of a database file; empty on a server or in memory.
    static QString LockFilePath(const QString &dataSource);
    // A condition for a statement on a server: true while a session of this program (by its
    // Database::SessionMark) holds the lock. The server tells, not the program's clock, which
    // stands still in a paused virtual machine.
    static QString HeldByThisProgram();
    // Whether this program's note still stands in the data source's lock file, where it lies on
    // a network or FUSE file system (LockFile::NoteStands); true on a server, and where this
    // program holds no lock file. The file's counterpart of HeldByThisProgram.
    static bool NoteStands(const QString &dataSource);

private:
    Report TakeOnServer();
    Report TakeOn(QSqlDatabase &db);
    Report EndAndTake(QSqlDatabase &db, const ServerSession &holder);
    // Ends the holder's program's other sessions; what was ended and what was not, for the log.
    QString EndProgramSessions(QSqlDatabase &db, const ServerSession &holder);
    bool IsOwn(const ServerSession &holder) const;
    bool IsOfEarlierRun(const ServerSession &holder) const;
    bool IsLeftover(const ServerSession &holder) const;
    // Whether the holder is the session last found holding the lock, and has answered a check
    // since (its state changed).
    bool HasAnswered(const ServerSession &holder) const;
    Report NotOpened(QSqlDatabase &db);
    // The lock file is held: Held, or Replacing until the replaced run stopped or the wait's end.
    Report HeldFile();
    void RememberSession(QSqlDatabase &db);
    void CloseConnection();

    QString m_dataSource;
    std::chrono::seconds m_silenceLimit;
    QString m_connectionName;
    std::unique_ptr<LockFile> m_file;
    bool m_held = false;
    // Held over a run that may still use the database (State::Replacing), until when at most.
    bool m_replacing = false;
    std::chrono::steady_clock::time_point m_replacingUntil;
    QDateTime m_usableAt;
    // The server session that last held the lock for this object: its process ID on the server
    // and its start, which tell it from a later session that got the same ID.
    qint64 m_sessionPid = 0;
    QString m_sessionStart;
    QString m_earlierRun;
    bool m_earlierRunEnded = false;
    // The session last found holding the lock for another program, as it was then.
    std::optional<ServerSession> m_lastHolder;
};

} // namespace vexa::platform
