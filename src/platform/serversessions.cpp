/*
 * Reads PostgreSQL's pg_stat_activity into ServerSession values, ends sessions by pid, and watches
 * which sessions block a given one on a lock. Find builds one SELECT from fixed columns plus a
 * caller's JOIN and WHERE text, and maps each row. Describe and DescribeAll turn the results into
 * log text. LockHolderWatch gives Look to its WorkerThread; each Look uses a connection named for
 * that watch alone and stores the latest non-empty holder list under m_lock, which Holders copies
 * from any thread.
 */
#include "serversessions.h"

#include "database.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <atomic>

namespace vexa::platform {

namespace {

// Numbers each watch's connection name, so two watches on the same data source, made on any
// threads, never share a Qt connection name.
std::atomic<int> g_watchCounter{0};

QString Time(const QDateTime &time)
{
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

QString ServerWords(const QSqlError &error)
{
    // simplified() folds a multi-line message onto one line; the driver's generic text is used
    // only when the server or client library said nothing.
    const QString words = error.databaseText().simplified();
    return words.isEmpty() ? error.text() : words;
}

QString ServerSession::Describe() const
{
    QStringList details;
    if (!database.isEmpty())
        details << QStringLiteral("database \"%1\"").arg(database);
    if (!program.isEmpty())
        details << program;
    if (!state.isEmpty())
        details << (silentSince.isValid()
                        ? QStringLiteral("%1 since %2").arg(state, Time(silentSince))
                        : state);
    // A hidden session's address is not visible, so it is named by its database user instead.
    const QString who
        = hidden ? QStringLiteral("session %1 of the database user %2").arg(pid).arg(user)
                 : QStringLiteral("session %1 from %2").arg(pid).arg(address);
    return details.isEmpty()
               ? who
               : QStringLiteral("%1 (%2)").arg(who, details.join(QStringLiteral(", ")));
}

std::optional<std::vector<ServerSession>> ServerSessions::Find(QSqlDatabase &db,
                                                               const QString &rest,
                                                               const QVariantList &values,
                                                               QString *error)
{
    QSqlQuery query(db);
    // The column order here is what the value(n) indexes below read, so a change to the SELECT
    // must move them together; rest follows the alias a, so its conditions refer to a.
    const bool prepared = query.prepare(
        QStringLiteral("SELECT a.pid, a.backend_start::text, host(a.client_addr), a.client_port, "
                       "floor(EXTRACT(EPOCH FROM now() - a.state_change)), a.usename, "
                       "a.application_name, a.datname, a.state, "
                       "floor(EXTRACT(EPOCH FROM a.state_change)) FROM pg_stat_activity a ")
        + rest);
    // Values are bound positionally to the ? marks in rest, in list order.
    if (prepared)
        for (const QVariant &value : values)
            query.addBindValue(value);
    // A failed prepare and a failed exec both end here; error is left untouched when no pointer is
    // given.
    if (!prepared || !query.exec()) {
        if (error)
            *error = ServerWords(query.lastError());
        return std::nullopt;
    }
    std::vector<ServerSession> sessions;
    while (query.next()) {
        ServerSession session;
        session.pid = query.value(0).toLongLong();
        session.start = query.value(1).toString();
        // The server hides where another database user's session comes from and what it does,
        // unless this user may read all activity; a local socket has port -1.
        session.hidden = query.value(3).isNull();
        if (session.hidden)
            session.address = QStringLiteral("a session of the database user %1")
                                  .arg(query.value(5).toString());
        else if (query.value(3).toInt() < 0)
            session.address = QStringLiteral("the database server's own computer");
        else
            session.address
                = query.value(2).toString() + QLatin1Char(':') + query.value(3).toString();
        // Seconds are floored: a state entered 90.7 s ago gives 90. A null state_change leaves
        // silentSeconds unset and silentSince invalid.
        if (!query.value(4).isNull())
            session.silentSeconds = query.value(4).toLongLong();
        session.user = query.value(5).toString();
        session.program = query.value(6).toString();
        session.database = query.value(7).toString();
        session.state = query.value(8).toString();
        if (!query.value(9).isNull())
            session.silentSince = QDateTime::fromSecsSinceEpoch(query.value(9).toLongLong());
        sessions.push_back(session);
    }
    return sessions;
}

QString ServerSessions::End(QSqlDatabase &db, qint64 pid)
{
    // The server answers false, with a warning, for a session that has ended meanwhile.
    QSqlQuery end(db);
    // Success is the exec succeeding, not the boolean it returns, so a session already gone also
    // yields an empty string.
    if (end.prepare(QStringLiteral("SELECT pg_terminate_backend(?)"))) {
        end.addBindValue(pid);
        if (end.exec())
            return {};
    }
    return ServerWords(end.lastError());
}

QString ServerSessions::DescribeAll(const std::vector<ServerSession> &sessions)
{
    QStringList described;
    for (const ServerSession &session : sessions)
        described << session.Describe();
    return described.join(QStringLiteral("; "));
}

LockHolderWatch::LockHolderWatch(const QString &dataSource, qint64 waitingPid)
    : m_dataSource(dataSource), m_waitingPid(waitingPid),
      m_connectionName(dataSource + QStringLiteral("#watch") + QString::number(++g_watchCounter))
{
    // The first callable is Look; the second drops the watch's connection on the thread that made
    // it.
    m_thread.Start(
        QStringLiteral("LockHolderWatch"), std::chrono::milliseconds(200), [this] { Look(); },
        [this] {
            // Its connection is the thread's, closed there.
            {
                // The handle lives only inside these braces, so no QSqlDatabase copy is alive when
                // removeDatabase runs; Qt warns that the connection is still in use otherwise.
                QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
                db.close();
            }
            QSqlDatabase::removeDatabase(m_connectionName);
        });
}

LockHolderWatch::~LockHolderWatch()
{
    m_thread.Stop();
}

std::vector<ServerSession> LockHolderWatch::Holders() const
{
    std::lock_guard lock(m_lock);
    // Returns a copy taken under the lock, so the caller's vector does not change when Look later
    // replaces m_holders.
    return m_holders;
}

void LockHolderWatch::Look()
{
    // The connection is made on the first call, on the watch's thread, and reused afterwards; one
    // that fails to open is simply tried again on a later call.
    QSqlDatabase db = QSqlDatabase::contains(m_connectionName)
                          ? QSqlDatabase::database(m_connectionName, false)
                          : Database::AddConnection(m_dataSource, m_connectionName);
    if (!db.isOpen() && !db.open())
        return;
    // pg_blocking_pids lists the sessions holding locks the waiting pid wants; ORDER BY keeps the
    // list stable between looks, and a failed query is just dropped.
    const auto holders = ServerSessions::Find(
        db, QStringLiteral("WHERE a.pid = ANY(pg_blocking_pids(?)) ORDER BY a.pid"), {m_waitingPid},
        nullptr);
    if (!holders || holders->empty())
        return; // not waiting at this moment: the last holders seen stand
    std::lock_guard lock(m_lock);
    m_holders = *holders;
}

} // namespace vexa::platform
