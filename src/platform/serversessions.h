#pragma once

#include "workerthread.h"

#include <QDateTime>
#include <QString>
#include <QVariantList>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QSqlDatabase;
class QSqlError;

namespace vexa::platform {

// The server's or client library's own words, on one line; the driver's ("Unable to connect")
// only where there are none.
QString ServerWords(const QSqlError &error);

// A session on a PostgreSQL server, as the server's activity view shows it to this database user.
struct ServerSession
{
    qint64 pid = 0;
    QString start;    // the session's start, as the server writes it
    QString address;  // where it connects from, in words
    QString user;     // the database user it logged in as
    QString program;  // its application name (a Vexa program's mark, Database::SessionMark)
    QString database; // the database it works on
    QString state;    // "idle in transaction", ...; empty where hidden
    // How long it has been in its state, and since when (by the server's clock); unknown where
    // this user may not see its activity.
    std::optional<qint64> silentSeconds;
    QDateTime silentSince;
    bool hidden = false; // this user may not see where it connects from or what it does

    // "session 1234 from 127.0.0.1:5555 (database "x", Vexa-..., idle in transaction since
    // 2026-03-05 12:00:01)": what the log and the user are told.
    QString Describe() const;
};

class ServerSessions
{
public:
    // The sessions that the rest of the query after "FROM pg_stat_activity a" picks (a JOIN and
    // a WHERE clause), with the values bound in order; nothing, with the server's words in
    // *error, when the query fails.
    static std::optional<std::vector<ServerSession>>
    Find(QSqlDatabase &db, const QString &rest, const QVariantList &values, QString *error);
    // Ends the session (the same database user may end its own sessions; another user's needs a
    // superuser or pg_signal_backend). Empty when ended or gone already, else the server's words.
    static QString End(QSqlDatabase &db, qint64 pid);
    // Several sessions described, for one line of the log.
    static QString DescribeAll(const std::vector<ServerSession> &sessions);
};

// Looks, from a connection of its own on a thread of its own, which sessions a server session
// waits on for a lock, until it goes. A statement that gave up waiting (lock_timeout) can no
// longer be asked: the watch sees the wait while the statement runs again.
class LockHolderWatch
{
public:
    LockHolderWatch(const QString &dataSource, qint64 waitingPid);
    ~LockHolderWatch();
    LockHolderWatch(const LockHolderWatch &) = delete;
    LockHolderWatch &operator=(const LockHolderWatch &) = delete;

    // The sessions the waiting one waited on when last seen waiting; empty until it was.
    std::vector<ServerSession> Holders() const;

private:
    void Look();

    QString m_dataSource;
    qint64 m_waitingPid;
    QString m_connectionName;
    mutable std::mutex m_lock;
    std::vector<ServerSession> m_holders; // guarded by m_lock
    WorkerThread m_thread;
};

} // namespace vexa::platform
