#include "datasourcelock.h"

#include "database.h"
#include "datafolder.h"
#include "deadnetworklimits.h"
#include "inifile.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <atomic>
#include <optional>

namespace vexa::platform {

namespace {

// The lock's key on a server: the two-number form, which no lock named through Transaction (one
// 64-bit key each) can ever meet. 0x56657861 is "Vexa" in ASCII.
constexpr int kLockClass = 0x56657861;
constexpr int kProgramLock = 1;

constexpr std::chrono::seconds kDefaultSilenceLimit{120};
// A live holder is silent for a check's period at most: a limit of three periods leaves it two
// checks slowed by the network before it could be taken for a leftover.
constexpr std::chrono::seconds kLeastSilenceLimit = 3 * DataSourceLock::KeepPeriod;

std::atomic<int> g_lockCounter{0};

bool IsFile(const DataSourceConfig &config)
{
    return !config.databaseName.startsWith(QLatin1Char(':'))
           && !config.databaseName.startsWith(QLatin1String("file:"));
}

DataSourceLock::Report Outcome(DataSourceLock::State state, const QString &error = {},
                               const QString &holder = {})
{
    DataSourceLock::Report report;
    report.state = state;
    report.error = error;
    report.holder = holder;
    return report;
}

// The server's or client library's own words, on one line; the driver's ("Unable to connect")
// only where there are none.
QString Reason(const QSqlError &error)
{
    const QString words = error.databaseText().simplified();
    return words.isEmpty() ? error.text() : words;
}

QSqlQuery Run(QSqlDatabase &db, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery query(db);
    if (query.prepare(sql)) {
        for (const QVariant &value : values)
            query.addBindValue(value);
        query.exec();
    }
    return query;
}

} // namespace

// The session holding the lock on the server, as the server's activity view shows it.
struct DataSourceLock::Holder
{
    qint64 pid = 0;
    QString start;                       // the session's start, as the server writes it
    QString address;                     // where it connects from
    std::optional<qint64> silentSeconds; // unknown where this user may not see the session
};

std::chrono::seconds DataSourceLock::SilenceLimit()
{
    const auto setting
        = IniFile::Read(DataFolder::FilePath(QStringLiteral("General.ini")),
                        QStringLiteral("Database"), QStringLiteral("StaleLockSeconds"));
    if (!setting || setting->trimmed().isEmpty())
        return kDefaultSilenceLimit;
    return std::max(std::chrono::seconds(IniFile::ParseInt(*setting)), kLeastSilenceLimit);
}

DataSourceLock::DataSourceLock(QString dataSource, std::chrono::seconds silenceLimit)
    : m_dataSource(std::move(dataSource)), m_silenceLimit(silenceLimit),
      m_connectionName(m_dataSource + QStringLiteral("#lock") + QString::number(++g_lockCounter))
{
}

DataSourceLock::~DataSourceLock()
{
    CloseConnection();
    m_file.reset();
}

bool DataSourceLock::NeedsKeeping() const
{
    return !Database::IsSqlite(m_dataSource);
}

QString DataSourceLock::Where(const QString &dataSource)
{
    const DataSourceConfig config = Database::Config(dataSource);
    if (Database::IsSqlite(dataSource))
        return config.databaseName;
    QString server = config.host.isEmpty() ? QStringLiteral("localhost") : config.host;
    if (config.port > 0)
        server += QLatin1Char(':') + QString::number(config.port);
    return QStringLiteral("database \"%1\" on %2").arg(config.databaseName, server);
}

QString DataSourceLock::LockFilePath(const QString &dataSource)
{
    const DataSourceConfig config = Database::Config(dataSource);
    if (!Database::IsSqlite(dataSource) || !IsFile(config))
        return {};
    return config.databaseName + QStringLiteral(".lock");
}

DataSourceLock::Report DataSourceLock::Take()
{
    if (!Database::IsSqlite(m_dataSource))
        return TakeOnServer();
    const QString path = LockFilePath(m_dataSource);
    if (path.isEmpty())
        return Outcome(State::Held); // a database in memory belongs to this program alone
    m_file = std::make_unique<LockFile>(path);
    Report report;
    switch (m_file->TryLock()) {
    case LockFile::Result::Held:
        m_held = true;
        return Outcome(State::Held);
    case LockFile::Result::HeldElsewhere:
        report.state = State::HeldElsewhere;
        break;
    case LockFile::Result::NamedElsewhere:
        report.state = State::HeldElsewhere;
        report.otherPc = m_file->OtherPc();
        break;
    case LockFile::Result::Failed:
        report.error = QStringLiteral("The lock file %1 cannot be written: %2")
                           .arg(m_file->Path(), m_file->ErrorText());
        break;
    }
    m_file.reset();
    return report;
}

DataSourceLock::Report DataSourceLock::Keep()
{
    if (!NeedsKeeping())
        return m_held ? Outcome(State::Held) : Take();
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (m_held && db.isOpen() && QSqlQuery(db).exec(QStringLiteral("SELECT 1")))
            return Outcome(State::Held); // the same session: the lock is still its own
    }
    return TakeOnServer();
}

DataSourceLock::Report DataSourceLock::TakeOnServer()
{
    CloseConnection();
    Report report;
    {
        QSqlDatabase db = Database::AddConnection(m_dataSource, m_connectionName);
        if (db.open())
            report = TakeOn(db);
        else
            report.error = Reason(db.lastError());
    }
    m_held = report.state == State::Held;
    if (!m_held)
        CloseConnection();
    return report;
}

DataSourceLock::Report DataSourceLock::TakeOn(QSqlDatabase &db)
{
    // The server notices this session's end as soon as the client does (DeadNetworkLimits):
    // a PC that loses its power then leaves its lock behind for a minute, not for hours. A server
    // without one of these settings keeps its own.
    using Limits = DeadNetworkLimits;
    for (const auto &[name, value] :
         {std::pair{"tcp_keepalives_idle", Limits::KeepAliveIdleSeconds},
          std::pair{"tcp_keepalives_interval", Limits::KeepAliveIntervalSeconds},
          std::pair{"tcp_keepalives_count", Limits::KeepAliveCount},
          std::pair{"tcp_user_timeout", Limits::UnacknowledgedSeconds * 1000}})
        Run(db, QStringLiteral("SELECT set_config(?, ?, false)"),
            {QString::fromLatin1(name), QString::number(value)});

    // The holder may let go between the look at the lock and the look at its holder.
    for (int attempt = 0; attempt < 3; ++attempt) {
        QSqlQuery take = Run(db, QStringLiteral("SELECT pg_try_advisory_lock(?, ?)"),
                             {kLockClass, kProgramLock});
        if (!take.next())
            return Outcome(State::Unreachable, Reason(take.lastError()));
        if (take.value(0).toBool()) {
            RememberSession(db);
            return Outcome(State::Held);
        }
        QSqlQuery find = Run(
            db,
            QStringLiteral(
                "SELECT a.pid, a.backend_start::text, host(a.client_addr), a.client_port, "
                "floor(EXTRACT(EPOCH FROM now() - a.state_change)), a.usename FROM pg_locks l JOIN "
                "pg_stat_activity a ON a.pid = l.pid WHERE l.locktype = 'advisory' AND "
                "l.granted AND l.classid::bigint = ? AND l.objid::bigint = ? AND l.objsubid = 2 "
                "AND l.database = (SELECT oid FROM pg_database WHERE datname = "
                "current_database())"),
            {kLockClass, kProgramLock});
        if (!find.isActive())
            return Outcome(State::Unreachable, Reason(find.lastError()));
        if (!find.next())
            continue;
        Holder holder;
        holder.pid = find.value(0).toLongLong();
        holder.start = find.value(1).toString();
        // The server hides where another database user's session comes from and when it was
        // last active, unless this user may read all activity; a local socket has port -1.
        const bool hidden = find.value(3).isNull();
        if (hidden)
            holder.address
                = QStringLiteral("a session of the database user %1").arg(find.value(5).toString());
        else if (find.value(3).toInt() < 0)
            holder.address = QStringLiteral("the database server's own computer");
        else
            holder.address = find.value(2).toString() + QLatin1Char(':') + find.value(3).toString();
        if (!find.value(4).isNull())
            holder.silentSeconds = find.value(4).toLongLong();
        if (IsLeftover(holder))
            return EndAndTake(db, holder);
        Report elsewhere = Outcome(State::HeldElsewhere, {}, holder.address);
        if (hidden)
            elsewhere.error = QStringLiteral("this database user may not see how long the "
                                             "session has been silent");
        return elsewhere;
    }
    return Outcome(State::HeldElsewhere);
}

bool DataSourceLock::IsLeftover(const Holder &holder) const
{
    if (holder.pid == m_sessionPid && holder.start == m_sessionStart)
        return true;
    return holder.silentSeconds && *holder.silentSeconds >= m_silenceLimit.count();
}

DataSourceLock::Report DataSourceLock::EndAndTake(QSqlDatabase &db, const Holder &holder)
{
    const bool own = holder.pid == m_sessionPid && holder.start == m_sessionStart;
    // The same user may end its own sessions; another user's needs a superuser or a member of
    // pg_signal_backend. The server answers false for a session that has ended meanwhile.
    QSqlQuery end = Run(db, QStringLiteral("SELECT pg_terminate_backend(?)"), {holder.pid});
    if (!end.isActive()) {
        return Outcome(
            State::HeldElsewhere,
            QStringLiteral("the server refused to end it: %1").arg(Reason(end.lastError())),
            holder.address);
    }
    // The server ends the session at once and its lock with it. The wait for the lock is bounded:
    // another start may have taken it first.
    Run(db, QStringLiteral("SELECT set_config('lock_timeout', ?, false)"), {QStringLiteral("10s")});
    QSqlQuery take
        = Run(db, QStringLiteral("SELECT pg_advisory_lock(?, ?)"), {kLockClass, kProgramLock});
    const bool taken = take.isActive();
    Run(db, QStringLiteral("SELECT set_config('lock_timeout', '0', false)"));
    if (!taken)
        return Outcome(State::HeldElsewhere);
    RememberSession(db);
    const QString silence = holder.silentSeconds
                                ? QStringLiteral("silent since %1 (%2 s)")
                                      .arg(QDateTime::currentDateTime()
                                               .addSecs(-*holder.silentSeconds)
                                               .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                                      .arg(*holder.silentSeconds)
                                : QStringLiteral("of unknown activity");
    Report report = Outcome(State::Held);
    report.endedSession
        = own ? QStringLiteral("Ended this program's earlier session %1 on %2, from %3 and %4: "
                               "the server kept it, with the program's lock, after its "
                               "connection was lost")
                    .arg(holder.pid)
                    .arg(Where(m_dataSource), holder.address, silence)
              : QStringLiteral("Ended session %1 on %2, from %3 and %4: it held the lock of a "
                               "Vexa program that stopped checking it (a PC that lost its power "
                               "or its network), and this program holds the lock now")
                    .arg(holder.pid)
                    .arg(Where(m_dataSource), holder.address, silence);
    return report;
}

void DataSourceLock::RememberSession(QSqlDatabase &db)
{
    QSqlQuery session = Run(db, QStringLiteral("SELECT pid, backend_start::text FROM "
                                               "pg_stat_activity WHERE pid = pg_backend_pid()"));
    if (session.next()) {
        m_sessionPid = session.value(0).toLongLong();
        m_sessionStart = session.value(1).toString();
    }
}

void DataSourceLock::CloseConnection()
{
    if (!QSqlDatabase::contains(m_connectionName))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
    m_held = m_held && !NeedsKeeping();
}

} // namespace vexa::platform
