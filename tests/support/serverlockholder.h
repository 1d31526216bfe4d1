#pragma once

#include "platform/database.h"
#include "waituntil.h"

#include <QSqlQuery>
#include <chrono>

namespace vexa::test {

// The main database's lock on a PostgreSQL server, as the server shows it to a test.

// The server's process ID of the session holding the program's lock; 0 for none.
inline qint64 MainLockHolderPid()
{
    using platform::Database;
    qint64 pid = 0;
    Database::Select(Database::MainSource,
                     QStringLiteral("SELECT pid FROM pg_locks WHERE locktype = 'advisory' AND "
                                    "objsubid = 2 AND granted AND database = (SELECT oid FROM "
                                    "pg_database WHERE datname = current_database())"),
                     {}, [&](const QSqlQuery &row) {
                         pid = row.value(0).toLongLong();
                         return false;
                     });
    Database::CloseThreadConnections();
    return pid;
}

// A connection, not yet opened, of another program on the data source: its own mark as its
// application name, where this process's connections carry Database::SessionMark().
inline QSqlDatabase OtherProgramsConnection(const QString &dataSource, const QString &name,
                                            const QString &mark
                                            = QStringLiteral("Vexa-00000000000000aa"))
{
    QSqlDatabase db = platform::Database::AddConnection(dataSource, name);
    db.setConnectOptions(db.connectOptions().replace(platform::Database::SessionMark(), mark));
    return db;
}

// Takes the program's lock on the connection, as another program would: the advisory lock of the
// two-number key ("Vexa" in ASCII, 1).
inline bool HoldMainLock(QSqlDatabase &db)
{
    QSqlQuery take(db);
    return take.exec(QStringLiteral("SELECT pg_advisory_lock(%1, 1)").arg(0x56657861));
}

// Waits until the server has had no statement from the session for the time.
inline bool WaitUntilSessionSilent(qint64 pid, std::chrono::seconds silence)
{
    using platform::Database;
    return WaitUntil(
        [&] {
            bool silent = false;
            Database::Select(Database::MainSource,
                             QStringLiteral("SELECT now() - state_change >= make_interval(secs "
                                            "=> ?) FROM pg_stat_activity WHERE pid = ?"),
                             {qint64(silence.count()), pid}, [&](const QSqlQuery &row) {
                                 silent = row.value(0).toBool();
                                 return false;
                             });
            Database::CloseThreadConnections();
            return silent;
        },
        silence + std::chrono::seconds(60));
}

} // namespace vexa::test
