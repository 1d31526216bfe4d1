/*
 * Takes and keeps the lock that lets only one program use a data source. For a SQLite file, Take
 * uses a LockFile beside the database, and for an in-memory database no lock is needed. On a
 * server, it opens a connection of its own, named per object, and takes an advisory lock there.
 * TakeOn tries the lock up to three times, looks up the holder, and either ends a leftover session
 * through EndAndTake or reports how long the holder has been silent. Keep checks a file's note, or
 * runs a query on the connection and takes the lock again once that fails. RememberSession stores
 * this object's own session, so it is known again later, and m_lastHolder lets HasAnswered see
 * whether another holder's activity changed between takes.
 */
#include "datasourcelock.h"

#include "database.h"
#include "datafolder.h"
#include "inifile.h"
#include "serverping.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <atomic>

namespace vexa::platform {

namespace {

// The lock's key on a server: the two-number form, which no lock named through Transaction (one
// 64-bit key each) can ever meet. 0x56657861 is "Vexa" in ASCII.
constexpr int kLockClass = 0x56657861;
// The second key of the lock. The server queries match it by objid with objsubid 2, which marks a
// lock taken in the two-key form.
constexpr int kProgramLock = 1;

// Used when General.ini gives no StaleLockSeconds value.
constexpr std::chrono::seconds kDefaultSilenceLimit{120};

// Makes each object's connection name distinct, because Qt connection names are shared across the
// whole process: "main#lock1", then "main#lock2". It is atomic because objects may be created on
// different threads.
std::atomic<int> g_lockCounter{0};

// Names starting with ":" or "file:" are treated as having no file of their own to lock, so
// LockFilePath returns empty for them.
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

// Values are bound by position, in list order. If prepare fails, nothing is executed, so next()
// gives false and lastError() holds the reason.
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

// A missing or blank setting gives 120 s. Any other value is raised to at least LeastSilenceLimit:
// "5" gives 15 s, and "300" gives 300 s.
std::chrono::seconds DataSourceLock::SilenceLimit()
{
    const auto setting
        = IniFile::Read(DataFolder::FilePath(QStringLiteral("General.ini")),
                        QStringLiteral("Database"), QStringLiteral("StaleLockSeconds"));
    if (!setting || setting->trimmed().isEmpty())
        return kDefaultSilenceLimit;
    return std::max(std::chrono::seconds(IniFile::ParseInt(*setting)), LeastSilenceLimit);
}

// m_connectionName is declared after m_dataSource, so the name is built from the data source that
// is already initialized.
DataSourceLock::DataSourceLock(QString dataSource, std::chrono::seconds silenceLimit)
    : m_dataSource(std::move(dataSource)), m_silenceLimit(silenceLimit),
      m_connectionName(m_dataSource + QStringLiteral("#lock") + QString::number(++g_lockCounter))
{
}

DataSourceLock::~DataSourceLock()
{
    // Closing the connection ends the server session that holds an advisory lock. Dropping m_file
    // afterwards releases the file object.
    CloseConnection();
    m_file.reset();
}

bool DataSourceLock::NeedsKeeping() const
{
    return !Database::IsSqlite(m_dataSource);
}

bool DataSourceLock::NeedsChecking() const
{
    return NeedsKeeping() || (m_file && m_file->OnShare());
}

QString DataSourceLock::Where(const QString &dataSource)
{
    const DataSourceConfig config = Database::Config(dataSource);
    if (Database::IsSqlite(dataSource))
        return config.databaseName;
    // An empty host reads as localhost, and a port of 0 or less is left out: port 5432 gives
    // "database "x" on localhost:5432".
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
    // "/data/main.db" gives "/data/main.db.lock".
    return config.databaseName + QStringLiteral(".lock");
}

QString DataSourceLock::HeldByThisProgram()
{
    // Matches a granted two-key lock in the current database whose session has the same
    // application_name as the session running the statement. The condition therefore only holds
    // when it runs on a connection that carries this program's mark.
    return QStringLiteral("EXISTS (SELECT 1 FROM pg_locks l JOIN pg_stat_activity a ON a.pid = "
                          "l.pid WHERE l.locktype = 'advisory' AND l.granted AND l.classid::bigint "
                          "= %1 AND l.objid::bigint = %2 AND l.objsubid = 2 AND l.database = "
                          "(SELECT oid FROM pg_database WHERE datname = current_database()) AND "
                          "a.application_name = current_setting('application_name'))")
        .arg(kLockClass)
        .arg(kProgramLock);
}

DataSourceLock::Report DataSourceLock::Take()
{
    if (!Database::IsSqlite(m_dataSource))
        return TakeOnServer();
    const QString path = LockFilePath(m_dataSource);
    if (path.isEmpty())
        return Outcome(State::Held); // a database in memory belongs to this program alone
    // A new LockFile is made for each take. It is reset below on every failure, so after Take,
    // m_file exists only while the file is held.
    m_file = std::make_unique<LockFile>(path);
    Report report;
    switch (m_file->TryLock()) {
    case LockFile::Result::Held:
        m_held = true;
        m_replacing = m_file->IsReplacing();
        // The deadline is kept on the steady clock for the checks in HeldFile, and as wall-clock
        // time for the report's usableAt.
        m_replacingUntil = std::chrono::steady_clock::now() + ReplacedRunStops;
        m_usableAt = QDateTime::currentDateTime().addSecs(ReplacedRunStops.count());
        return HeldFile();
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
    if (!NeedsKeeping()) {
        // A file lock that was not held is simply tried again.
        if (!m_held)
            return Take();
        // Another PC took the file over: its note stands in this one's place. The file is kept
        // as it is, so this program never takes it back.
        if (m_file && !m_file->KeepsItsNote()) {
            Report lost = Outcome(State::HeldElsewhere);
            lost.otherPc = m_file->OtherPc();
            return lost;
        }
        return HeldFile();
    }
    {
        // The false argument looks up the connection without opening it. The handle is scoped so
        // that it is released before TakeOnServer removes the connection.
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        // The server drops an advisory lock only when its session ends, so a working query on the
        // same open session proves the lock is still held.
        if (m_held && db.isOpen() && QSqlQuery(db).exec(QStringLiteral("SELECT 1")))
            return Outcome(State::Held); // the same session: the lock is still its own
    }
    return TakeOnServer();
}

DataSourceLock::Report DataSourceLock::HeldFile()
{
    // Replacing ends once the replaced run has stopped or the wait has passed. Only Take sets
    // m_replacing again.
    if (m_replacing
        && (m_file->ReplacedRunHasStopped()
            || std::chrono::steady_clock::now() >= m_replacingUntil))
        m_replacing = false;
    if (!m_replacing)
        return Outcome(State::Held);
    Report replacing = Outcome(State::Replacing);
    replacing.otherPc = m_file->ReplacedPc();
    replacing.usableAt = m_usableAt;
    return replacing;
}

bool DataSourceLock::NoteStands(const QString &dataSource)
{
    const QString path = LockFilePath(dataSource);
    // Sources without a lock file, such as a server or memory, always count as standing.
    return path.isEmpty() || LockFile::NoteStands(path);
}

DataSourceLock::Report DataSourceLock::TakeOnServer()
{
    // Frees the connection name that AddConnection reuses below.
    CloseConnection();
    Report report;
    {
        QSqlDatabase db = Database::AddConnection(m_dataSource, m_connectionName);
        report = db.open() ? TakeOn(db) : NotOpened(db);
    }
    // A failed take closes the new connection again, so no session lingers without the lock.
    m_held = report.state == State::Held;
    if (!m_held)
        CloseConnection();
    return report;
}

DataSourceLock::Report DataSourceLock::NotOpened(QSqlDatabase &db)
{
    const Report unreachable = Outcome(State::Unreachable, ServerWords(db.lastError()));
    const ServerAnswer answer = PingServer(db);
    // NotYet or Silent means the server itself is not answering, so the first login error is
    // reported as Unreachable.
    if (answer == ServerAnswer::NotYet || answer == ServerAnswer::Silent)
        return unreachable;
    // The server answers logins now. The one that failed may have come while it was not up yet:
    // one more try, and a failure now is the server's refusal.
    if (db.open())
        return TakeOn(db);
    return Outcome(State::Refused, ServerWords(db.lastError()));
}

DataSourceLock::Report DataSourceLock::TakeOn(QSqlDatabase &db)
{
    // The server notices this session's end as soon as the client does: a PC that loses its
    // power then leaves its lock behind for a minute, not for hours.
    Database::PrepareServerSession(db);

    // The holder may let go between the look at the lock and the look at its holder.
    for (int attempt = 0; attempt < 3; ++attempt) {
        QSqlQuery take = Run(db, QStringLiteral("SELECT pg_try_advisory_lock(?, ?)"),
                             {kLockClass, kProgramLock});
        // No row means the statement itself failed.
        if (!take.next())
            return Outcome(State::Unreachable, ServerWords(take.lastError()));
        if (take.value(0).toBool()) {
            RememberSession(db);
            return Outcome(State::Held);
        }
        QString error;
        const auto holders = ServerSessions::Find(
            db,
            QStringLiteral("JOIN pg_locks l ON l.pid = a.pid WHERE l.locktype = 'advisory' AND "
                           "l.granted AND l.classid::bigint = ? AND l.objid::bigint = ? AND "
                           "l.objsubid = 2 AND l.database = (SELECT oid FROM pg_database WHERE "
                           "datname = current_database())"),
            {kLockClass, kProgramLock}, &error);
        if (!holders)
            return Outcome(State::Unreachable, error);
        // The lock was busy, but its holder let go before the lookup, so the take is tried again.
        // After three such tries the result is HeldElsewhere with no details.
        if (holders->empty())
            continue;
        // A granted exclusive advisory lock belongs to one session, so only the first row is used.
        const ServerSession &holder = holders->front();
        if (IsLeftover(holder))
            return EndAndTake(db, holder);
        Report elsewhere = Outcome(State::HeldElsewhere, {}, holder.address);
        if (holder.hidden) {
            elsewhere.error = QStringLiteral("this database user may not see how long the "
                                             "session has been silent");
        } else if (holder.silentSeconds && holder.silentSince.isValid()) {
            // Silent for at least LiveSilence (10 s): silentSince 12:00:00 with a 120 s limit
            // gives leftoverAt 12:02:00. For an earlier run's session, it gives 12:00:15.
            if (*holder.silentSeconds >= LiveSilence.count()) {
                elsewhere.silentSince = holder.silentSince;
                const std::chrono::seconds limit
                    = IsOfEarlierRun(holder) ? LeastSilenceLimit : m_silenceLimit;
                elsewhere.leftoverAt = holder.silentSince.addSecs(limit.count());
            } else if (!HasAnswered(holder)) {
                elsewhere.silentSince = holder.silentSince;
                elsewhere.lookAgain = true;
            }
        }
        // Kept so that the next take's HasAnswered can compare against this holder.
        m_lastHolder = holder;
        return elsewhere;
    }
    return Outcome(State::HeldElsewhere);
}

bool DataSourceLock::IsOwn(const ServerSession &holder) const
{
    // A server process ID can be reused by a later session, so the start time must match too.
    // Before RememberSession has run, the ID is 0.
    return holder.pid == m_sessionPid && holder.start == m_sessionStart;
}

bool DataSourceLock::IsOfEarlierRun(const ServerSession &holder) const
{
    // With no earlier run set, nothing matches, not even a holder whose program is empty.
    return !m_earlierRun.isEmpty() && holder.program == m_earlierRun;
}

bool DataSourceLock::IsLeftover(const ServerSession &holder) const
{
    const auto silentFor = [&](std::chrono::seconds limit) {
        return holder.silentSeconds && *holder.silentSeconds >= limit.count();
    };
    // An earlier run that may still run is live while it answers its checks: a copy of a live
    // PC's data folder, a clone of a running image.
    return IsOwn(holder)
           || (IsOfEarlierRun(holder) && (m_earlierRunEnded || silentFor(LeastSilenceLimit)))
           || silentFor(m_silenceLimit);
}

bool DataSourceLock::HasAnswered(const ServerSession &holder) const
{
    // Only the same session (same ID and start) counts. A different silentSince means its activity
    // moved between the two looks.
    return m_lastHolder && m_lastHolder->pid == holder.pid && m_lastHolder->start == holder.start
           && m_lastHolder->silentSince != holder.silentSince;
}

DataSourceLock::Report DataSourceLock::EndAndTake(QSqlDatabase &db, const ServerSession &holder)
{
    const bool own = IsOwn(holder);
    if (const QString refused = ServerSessions::End(db, holder.pid); !refused.isEmpty()) {
        return Outcome(State::HeldElsewhere,
                       QStringLiteral("the server refused to end it: %1").arg(refused),
                       holder.address);
    }
    // A program's other sessions are its own live ones; another program's went down with it.
    const QString others = own ? QString() : EndProgramSessions(db, holder);
    // The server ends the session at once and its lock with it. The wait for the lock is bounded:
    // another start may have taken it first.
    Run(db, QStringLiteral("SELECT set_config('lock_timeout', ?, false)"), {QStringLiteral("10s")});
    QSqlQuery take
        = Run(db, QStringLiteral("SELECT pg_advisory_lock(?, ?)"), {kLockClass, kProgramLock});
    // A wait that times out or fails leaves the query inactive.
    const bool taken = take.isActive();
    Run(db, QStringLiteral("SELECT set_config('lock_timeout', '0', false)"));
    if (!taken)
        return Outcome(State::HeldElsewhere);
    RememberSession(db);
    // Both the silence time and its length are needed for the "silent since" wording; otherwise it
    // reads "of unknown activity".
    const QString silence = holder.silentSeconds && holder.silentSince.isValid()
                                ? QStringLiteral("silent since %1 (%2 s)")
                                      .arg(holder.silentSince.toLocalTime().toString(
                                          QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                                      .arg(*holder.silentSeconds)
                                : QStringLiteral("of unknown activity");
    const QString why
        = own ? QString()
          : IsOfEarlierRun(holder) && m_earlierRunEnded
              ? QStringLiteral("it held the lock of this data folder's earlier Vexa program, which "
                               "has ended (a power cut or a crash left its session behind)")
          : IsOfEarlierRun(holder)
              ? QStringLiteral("it held the lock of this data folder's earlier Vexa program, which "
                               "stopped checking it (a power cut or a PC that slept left its "
                               "session behind)")
              : QStringLiteral("it held the lock of a Vexa program that stopped checking it (a PC "
                               "that lost its power or its network)");
    Report report = Outcome(State::Held);
    report.endedSession
        = own ? QStringLiteral("Ended this program's earlier session %1 on %2, from %3 and %4: "
                               "the server kept it, with the program's lock, after its "
                               "connection was lost")
                    .arg(holder.pid)
                    .arg(Where(m_dataSource), holder.address, silence)
              : QStringLiteral("Ended session %1 on %2, from %3 and %4: %5, and this program "
                               "holds the lock now")
                        .arg(holder.pid)
                        .arg(Where(m_dataSource), holder.address, silence, why)
                    + others;
    return report;
}

QString DataSourceLock::EndProgramSessions(QSqlDatabase &db, const ServerSession &holder)
{
    // Only a program's own mark names its sessions; an older program's sessions carry none.
    if (!holder.program.startsWith(QLatin1String(Database::SessionMarkPrefix))
        || holder.program == Database::SessionMark())
        return {};
    QString error;
    const auto sessions = ServerSessions::Find(
        db,
        QStringLiteral("WHERE a.application_name = ? AND a.pid <> ? AND a.pid <> "
                       "pg_backend_pid() ORDER BY a.pid"),
        {holder.program, holder.pid}, &error);
    if (!sessions)
        return QStringLiteral(". Its program's other sessions could not be looked up: %1")
            .arg(error);
    std::vector<ServerSession> ended;
    QStringList refused;
    // Each session is ended on its own, so one refusal does not stop the others.
    for (const ServerSession &session : *sessions) {
        if (const QString words = ServerSessions::End(db, session.pid); words.isEmpty())
            ended.push_back(session);
        else
            refused << QStringLiteral("%1, which the server refused to end: %2")
                           .arg(session.Describe(), words);
    }
    // Starts with ". " because it is appended to the endedSession sentence.
    QString told;
    if (!ended.empty())
        told += QStringLiteral(". Ended that program's other sessions as well: %1")
                    .arg(ServerSessions::DescribeAll(ended));
    if (!refused.isEmpty())
        told += QStringLiteral(". Left that program's %1").arg(refused.join(QStringLiteral("; ")));
    return told;
}

void DataSourceLock::RememberSession(QSqlDatabase &db)
{
    QSqlQuery session = Run(db, QStringLiteral("SELECT pid, backend_start::text FROM "
                                               "pg_stat_activity WHERE pid = pg_backend_pid()"));
    // If no row comes back, the earlier ID and start stay as they were.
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
        // Scoped so that the handle is released before removeDatabase.
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
    // A server lock ends with its connection, so m_held is cleared for servers. A held lock file
    // is not affected.
    m_held = m_held && !NeedsKeeping();
}

} // namespace vexa::platform
