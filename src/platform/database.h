#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <chrono>
#include <functional>

namespace vexa::platform {

// Where a named data source ("Vexa Main", "VexaExt", ...) lives. Read from General.ini [Database]
// with keys named after the data source without blanks: VexaMainDriver, VexaMainDatabase,
// VexaMainHost, VexaMainPort, VexaMainUser, VexaMainPassword, VexaMainOptions. The default is an
// SQLite file named after the data source in the data folder.
struct DataSourceConfig
{
    QString driver; // Qt SQL driver: QSQLITE, QPSQL, QODBC
    QString
        databaseName; // a file for SQLite (relative names lie in the data folder), else the name
    QString host;
    int port = -1;
    QString user;
    QString password; // never logged
    QString options;
};

struct SqlResult
{
    bool ok = false;
    QString error;
    int rowsAffected = 0;
    // The statement failed on a serialisation failure, a dead-lock or a lost server connection:
    // the same work may succeed when tried again.
    bool transient = false;
    explicit operator bool() const { return ok; }
};

// Database access over Qt SQL. Qt allows a connection only in the thread that made it, so every
// thread gets its own connection to each data source, opened on first use and closed when the
// thread ends. SQLite runs in WAL mode with a busy time-out so that concurrent writers wait rather
// than fail. All statements take bound values; no SQL text is built from data.
class Database
{
public:
    static constexpr const char *MainSource = "Vexa Main";
    static constexpr const char *ExtSource = "VexaExt";

    static DataSourceConfig Config(const QString &dataSource);
    // Forgets the cached configuration (after General.ini [Database] changed).
    static void ReloadConfig();
    // A General.ini whose [Database] holds a password is kept readable by its owner only: when
    // others may read or write it, it is set to mode 0600. Returns what to log (empty when the
    // file needed nothing).
    static QString ProtectPasswordFile();
    // One line for each server data source in use whose General.ini [Database] holds no
    // password: it connects without one, the client library finding its own. Logged at start.
    static QStringList NoPasswordNotes();

    // The calling thread's open connection, or an invalid one with the reason in *error.
    static QSqlDatabase Connection(const QString &dataSource, QString *error = nullptr);
    // A connection of the caller's own to the data source under that name, set up as the
    // threads' connections are and not yet opened (a lock that must outlive any one thread's).
    static QSqlDatabase AddConnection(const QString &dataSource, const QString &connectionName);
    // On a server, sets up an open connection's session as every connection of the program has
    // it: the server notices the session's end as soon as the client does (DeadNetworkLimits),
    // so a PC that loses its power leaves its sessions, their transactions and their locks behind
    // for a minute, not for hours; date-times are in this PC's zone; the server sends no notices.
    static void PrepareServerSession(QSqlDatabase &db);
    // The application name every server connection of this program run carries: the same on
    // each of its connections, another in every other run. A program that takes over the
    // database from one whose PC lost its power ends that program's sessions by it.
    static QString SessionMark();
    static constexpr const char *SessionMarkPrefix = "Vexa-";
    // Closes the calling thread's connections (done automatically when a thread ends).
    static void CloseThreadConnections();
    static bool IsSqlite(const QString &dataSource);
    // Whether General.ini [Database] names the data source's driver or database. A data source
    // of another program (the exchange's call log) is reached only when the site has named it;
    // without that no connection is tried and no file is made for it.
    static bool IsConfigured(const QString &dataSource);

    static SqlResult Exec(const QString &dataSource, const QString &sql,
                          const QVariantList &values = {});
    // Calls onRow for each row; onRow returns false to stop early.
    static SqlResult Select(const QString &dataSource, const QString &sql,
                            const QVariantList &values,
                            const std::function<bool(const QSqlQuery &)> &onRow);
    // Runs each statement (CREATE TABLE IF NOT EXISTS ..., fixed rows) in one transaction, one
    // program after the other.
    static SqlResult EnsureSchema(const QString &dataSource, const QStringList &statements);

    // Date-times: a null QDateTime is NULL in the table.
    static QVariant ToDb(const QDateTime &value);
    static QDateTime DateFromDb(const QVariant &value);
};

// A statement of the calling thread that waits on a lock another server session holds.
struct LockWait
{
    QString dataSource;
    QString statement; // its first words
    // The sessions it waits on, described (ServerSession::Describe); empty while not yet seen.
    QString holders;
    std::chrono::milliseconds waited{0};
    bool over = false; // it went through: the wait's last report
};

// While it lives, a statement of the calling thread on a database server that waits on a lock
// another session holds gives up after TryFor, tells the listener which sessions hold it up and
// runs again, for as long as the listener answers true; answered false, the statement fails. In a
// transaction each statement runs under a savepoint meanwhile, so that one that gave up can run
// again where it was. The start-up runs under it: a session that a PC which lost its power left
// in the middle of a transaction, its locks held, cannot hold up the start without a word. On
// SQLite a writer waits with the busy time-out as always.
class ScopedLockWaits
{
public:
    static constexpr std::chrono::seconds TryFor{1};
    using Listener = std::function<bool(const LockWait &)>;

    explicit ScopedLockWaits(Listener listener);
    ~ScopedLockWaits();
    ScopedLockWaits(const ScopedLockWaits &) = delete;
    ScopedLockWaits &operator=(const ScopedLockWaits &) = delete;

    bool Tell(const LockWait &wait) const { return m_listener(wait); }

private:
    Listener m_listener;
    const ScopedLockWaits *m_outer; // the thread's scope before this one
};

// A write transaction on the calling thread's connection; rolled back unless committed. On SQLite
// it takes the write lock at once (BEGIN IMMEDIATE), so two writers never dead-lock on upgrade and
// every write transaction on the file waits for the one before. On a server, a transaction given
// a lock name holds a lock of that name until it ends (pg_advisory_xact_lock), so transactions of
// any program on any PC that name the same lock run one after the other (see serialisedwrite.h).
//
// A transaction begun while the thread already has one open on the data source is part of it: a
// savepoint. Its Commit keeps its writes for the outer transaction to commit or roll back; its
// rollback undoes only its own writes. Its lock name is taken too, and held until the outer
// transaction ends.
class Transaction
{
public:
    explicit Transaction(const QString &dataSource, const QString &lockName = {});
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    // Whether the calling thread has a transaction open on the data source.
    static bool IsOpen(const QString &dataSource);
    // Work that may only be done once what the calling thread writes now holds (an SMS handed to
    // a sending thread once its queue entry is stored): done at once when the thread has no
    // transaction open on the data source, else right after the outermost one commits; dropped
    // when that transaction, or the savepoint open when it was given, is rolled back.
    static void AfterCommit(const QString &dataSource, std::function<void()> action);

    bool IsActive() const { return m_active; }
    bool IsNested() const { return !m_savepoint.isEmpty(); }
    QString Error() const { return m_error; }
    // Beginning failed on a lost connection or a dead-lock: trying again may succeed.
    bool Transient() const { return m_transient; }
    SqlResult Commit();
    void Rollback();

private:
    void BeginNested(const QString &lockName);
    // COMMIT on a server lost its connection: the server is asked whether it committed.
    SqlResult SettleLostCommit(qint64 serverId, SqlResult failure);
    SqlResult CommitNested();
    void RollbackNested();

    QString m_dataSource;
    QString m_savepoint;        // the savepoint's name, when nested
    bool m_outerFailed = false; // nested on a server: a statement had failed before it began
    bool m_active = false;
    bool m_transient = false;
    QString m_error;
};

} // namespace vexa::platform
