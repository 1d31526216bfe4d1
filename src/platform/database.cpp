#include "database.h"

#include "datafolder.h"
#include "deadnetworklimits.h"
#include "inifile.h"
#include "notifier.h"
#include "privatefiles.h"
#include "serialisedwrite.h"
#include "serversessions.h"
#include "sharedfilesystem.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimeZone>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>

namespace vexa::platform {

namespace {

std::mutex g_configLock;
QHash<QString, DataSourceConfig> g_configs; // key: data folder + '|' + data source
std::atomic<int> g_threadCounter{0};

struct DefaultUser
{
    const char *source;
    const char *user;
};
// The users the data sources were set up with; settings override them. No password is built in:
// without one in the settings the client library finds its own (a password file, the
// environment, peer authentication).
constexpr DefaultUser kDefaultUsers[] = {
    {"Vexa Main", "admin"},
    {"VexaExt", "admin"},
    {"CallLog", ""},
};

QString KeyPrefix(const QString &dataSource)
{
    QString prefix = dataSource;
    prefix.remove(QLatin1Char(' '));
    return prefix;
}

QString Setting(const IniFile::Snapshot &ini, const QString &key, const QString &fallback)
{
    const auto value = ini.Value(QStringLiteral("Database"), key);
    return value && !value->isEmpty() ? *value : fallback;
}

struct ThreadConnections
{
    int threadId = ++g_threadCounter;
    QHash<QString, QString> names;     // data source -> connection name
    QHash<QString, QString> openedFor; // connection name -> database it was opened on
    QSet<QString> inTransaction;       // data sources with an open Transaction on this thread
    QHash<QString, int> nestedDepth;   // ... and how many transactions are nested inside it
    QSet<QString> lostInTransaction;   // ... whose connection was lost before it ended
    QSet<QString> failedInTransaction; // ... on a server, where a statement failed in it
    QSet<QString> lost;                // data sources whose server connection was lost
    QSet<QString> stale;               // ... and whose connection is still to be closed
    // Per data source, work waiting for the commit, each with the nesting depth it was given at.
    QHash<QString, std::vector<std::pair<int, std::function<void()>>>> afterCommit;
    // The ScopedLockWaits in force on this thread, and the server connections whose session's
    // lock_timeout has been set for one.
    const ScopedLockWaits *lockWaits = nullptr;
    QSet<QString> lockTimeoutSet;

    ~ThreadConnections() { CloseAll(); }
    void Close(const QString &connectionName)
    {
        {
            QSqlDatabase db = QSqlDatabase::database(connectionName, false);
            if (db.isValid())
                db.close();
        }
        QSqlDatabase::removeDatabase(connectionName);
    }
    void CloseAll()
    {
        for (const QString &name : std::as_const(names))
            Close(name);
        names.clear();
        openedFor.clear();
        lost.clear();
        stale.clear();
        lockTimeoutSet.clear();
    }
    // Drops the data source's connection so that its next statement opens a new one.
    void Drop(const QString &dataSource)
    {
        const QString name = names.take(dataSource);
        if (name.isEmpty())
            return;
        Close(name);
        openedFor.remove(name);
        lockTimeoutSet.remove(dataSource);
    }
};

thread_local ThreadConnections t_connections;

QString Identity(const DataSourceConfig &config)
{
    return config.driver + QLatin1Char('|') + config.databaseName + QLatin1Char('|') + config.host
           + QLatin1Char('|') + QString::number(config.port) + QLatin1Char('|') + config.user;
}

} // namespace

DataSourceConfig Database::Config(const QString &dataSource)
{
    const QString folder = DataFolder::Path();
    const QString cacheKey = folder + QLatin1Char('|') + dataSource;
    {
        std::lock_guard lock(g_configLock);
        auto it = g_configs.constFind(cacheKey);
        if (it != g_configs.constEnd())
            return *it;
    }
    const IniFile::Snapshot ini(DataFolder::FilePath(QStringLiteral("General.ini")));
    const QString prefix = KeyPrefix(dataSource);
    DataSourceConfig config;
    QString user;
    for (const DefaultUser &account : kDefaultUsers)
        if (dataSource == QLatin1String(account.source))
            user = QLatin1String(account.user);
    config.driver = Setting(ini, prefix + QStringLiteral("Driver"), QStringLiteral("QSQLITE"));
    config.databaseName = Setting(ini, prefix + QStringLiteral("Database"), prefix + ".db");
    config.host = Setting(ini, prefix + QStringLiteral("Host"), QString());
    config.port = IniFile::ParseInt(Setting(ini, prefix + QStringLiteral("Port"), "-1"));
    config.user = Setting(ini, prefix + QStringLiteral("User"), user);
    config.password = Setting(ini, prefix + QStringLiteral("Password"), QString());
    config.options = Setting(ini, prefix + QStringLiteral("Options"), QString());
    if (config.driver == QLatin1String("QSQLITE") && QDir::isRelativePath(config.databaseName)
        && config.databaseName != QLatin1String(":memory:"))
        config.databaseName = QDir(folder).filePath(config.databaseName);
    std::lock_guard lock(g_configLock);
    g_configs.insert(cacheKey, config);
    return config;
}

QString Database::ProtectPasswordFile()
{
    const QString ini = DataFolder::FilePath(QStringLiteral("General.ini"));
    const QString section = QStringLiteral("Database");
    bool holdsPassword = false;
    for (const QString &key : IniFile::Keys(ini, section))
        if (key.endsWith(QLatin1String("Password"), Qt::CaseInsensitive)
            && !IniFile::Read(ini, section, key).value_or(QString()).isEmpty())
            holdsPassword = true;
    constexpr auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
                            | QFileDevice::ReadOther | QFileDevice::WriteOther;
    if (!holdsPassword || !(QFile::permissions(ini) & others))
        return {};
    const bool set = QFile::setPermissions(ini, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return set ? QStringLiteral("%1 holds a database password and was readable by other users: "
                                "it is now readable by its owner only (mode 0600)")
                     .arg(ini)
               : QStringLiteral("%1 holds a database password and is readable by other users; "
                                "its mode could not be set to 0600")
                     .arg(ini);
}

QStringList Database::NoPasswordNotes()
{
    QStringList notes;
    for (const DefaultUser &account : kDefaultUsers) {
        const QString source = QLatin1String(account.source);
        if (source == QLatin1String("CallLog") && !IsConfigured(source))
            continue; // never connected to
        const DataSourceConfig config = Config(source);
        if (config.driver == QLatin1String("QSQLITE") || !config.password.isEmpty())
            continue;
        notes << QStringLiteral("Database \"%1\": General.ini [Database] sets no %2Password, so "
                                "the connection is made without one and the database client "
                                "takes it from its own sources (a password file, the "
                                "environment, peer authentication)")
                     .arg(source, KeyPrefix(source));
    }
    return notes;
}

void Database::ReloadConfig()
{
    std::lock_guard lock(g_configLock);
    g_configs.clear();
}

bool Database::IsConfigured(const QString &dataSource)
{
    const IniFile::Snapshot ini(DataFolder::FilePath(QStringLiteral("General.ini")));
    const QString prefix = KeyPrefix(dataSource);
    return !Setting(ini, prefix + QStringLiteral("Driver"), QString()).isEmpty()
           || !Setting(ini, prefix + QStringLiteral("Database"), QString()).isEmpty();
}

bool Database::IsSqlite(const QString &dataSource)
{
    return Config(dataSource).driver == QLatin1String("QSQLITE");
}

QSqlDatabase Database::AddConnection(const QString &dataSource, const QString &connectionName)
{
    const DataSourceConfig config = Config(dataSource);
    QSqlDatabase db = QSqlDatabase::addDatabase(config.driver, connectionName);
    db.setDatabaseName(config.databaseName);
    if (!config.host.isEmpty())
        db.setHostName(config.host);
    if (config.port > 0)
        db.setPort(config.port);
    const bool sqlite = config.driver == QLatin1String("QSQLITE");
    if (!sqlite) {
        db.setUserName(config.user);
        db.setPassword(config.password);
    }
    QStringList options = config.options.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    const auto named = [](const QString &option, const QString &name) {
        return option.section(QLatin1Char('='), 0, 0).trimmed() == name;
    };
    const auto add = [&](const QString &name, int value) {
        for (const QString &option : std::as_const(options))
            if (named(option, name))
                return; // the site's own value
        options << name + QLatin1Char('=') + QString::number(value);
    };
    if (sqlite)
        add(QStringLiteral("QSQLITE_BUSY_TIMEOUT"), 30000);
    if (config.driver == QLatin1String("QPSQL")) {
        using Limits = DeadNetworkLimits;
        add(QStringLiteral("connect_timeout"), Limits::ConnectSeconds);
        add(QStringLiteral("keepalives"), 1);
        add(QStringLiteral("keepalives_idle"), Limits::KeepAliveIdleSeconds);
        add(QStringLiteral("keepalives_interval"), Limits::KeepAliveIntervalSeconds);
        add(QStringLiteral("keepalives_count"), Limits::KeepAliveCount);
        add(QStringLiteral("tcp_user_timeout"), Limits::UnacknowledgedSeconds * 1000);
        // The program's mark wins over a name the site gives: a later program finds this one's
        // sessions by it.
        const QString mark = QStringLiteral("application_name");
        options.removeIf([&](const QString &option) { return named(option, mark); });
        options << mark + QLatin1Char('=') + SessionMark();
    }
    db.setConnectOptions(options.join(QLatin1Char(';')));
    return db;
}

void Database::PrepareServerSession(QSqlDatabase &db)
{
    // A server without one of these settings keeps its own: only those it knows are set.
    using Limits = DeadNetworkLimits;
    QSqlQuery set(db);
    set.prepare(QStringLiteral(
        "SELECT set_config(wanted.name, wanted.setting, false) FROM (VALUES "
        "('tcp_keepalives_idle', ?), ('tcp_keepalives_interval', ?), ('tcp_keepalives_count', ?), "
        "('tcp_user_timeout', ?), ('TimeZone', ?), ('client_min_messages', 'warning')) "
        "AS wanted(name, setting) WHERE wanted.name IN (SELECT name FROM pg_settings)"));
    // The driver hands the server every date-time as an instant, which the server turns into the
    // wall-clock time of the session's zone, and reads the stored wall-clock time back as local
    // time. With the session in this PC's zone the two agree, and the table holds the local times
    // SQLite holds; otherwise every date would move by the zones' difference. The server's notices
    // (each CREATE TABLE IF NOT EXISTS of a start finding its table there) are not sent at all:
    // the client library would write every one to standard error. Its warnings still are.
    for (const QString &value : {QString::number(Limits::KeepAliveIdleSeconds),
                                 QString::number(Limits::KeepAliveIntervalSeconds),
                                 QString::number(Limits::KeepAliveCount),
                                 QString::number(Limits::UnacknowledgedSeconds * 1000),
                                 QString::fromLatin1(QTimeZone::systemTimeZoneId())})
        set.addBindValue(value);
    set.exec();
}

QString Database::SessionMark()
{
    static const QString mark = [] {
        QString made = QString::fromLatin1(SessionMarkPrefix);
        made += QString::number(QRandomGenerator::system()->generate64(), 16)
                    .rightJustified(16, QLatin1Char('0'));
        return made;
    }();
    return mark;
}

namespace {

// Whether the SQLite file's header says WAL mode (its read and write versions 2).
bool InWalMode(const QString &file)
{
    QFile header(file);
    if (!header.open(QIODevice::ReadOnly))
        return false;
    const QByteArray start = header.read(20);
    return start.size() == 20 && start.startsWith(QByteArrayLiteral("SQLite format 3"))
           && (start[18] == 2 || start[19] == 2);
}

// Said once per file: a change of journal mode that did not take.
void TellJournalNotChanged(const QString &file, const QString &why)
{
    static std::mutex told;
    static QSet<QString> files;
    {
        const std::lock_guard lock(told);
        if (files.contains(file))
            return;
        files.insert(file);
    }
    Notifier::Post(QStringLiteral("The database file %1 lies on a network or FUSE file system and "
                                  "could not be taken out of WAL mode (%2). Over such a file "
                                  "system WAL mode fails with disk I/O errors, and another PC may "
                                  "not see what this one wrote. Stop every Vexa program that "
                                  "uses the file, then start one again.")
                       .arg(file, why),
                   QStringLiteral("Vexa"), NoticeKind::Error);
}

// The journal of an SQLite connection. WAL mode lets readers and writers of this PC work at
// once, but keeps its index in shared memory, which only the processes of one host share: over a
// network or FUSE file system another PC reads "disk I/O error", and commits of one PC may be
// lost to the other. A file there uses the rollback journal, which needs only file locks.
void UseJournalFor(QSqlDatabase &db, const QString &file)
{
    QSqlQuery pragma(db);
    const bool inFile
        = !file.startsWith(QLatin1Char(':')) && !file.startsWith(QLatin1String("file:"));
    if (!inFile || !OnSharedFileSystem(file)) {
        pragma.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        return;
    }
    // Threads of this program that open their connections at once take the file out of WAL
    // mode one after the other: the first does, the others find it done.
    static std::mutex leavingWal;
    const std::lock_guard oneAtATime(leavingWal);
    if (!InWalMode(file)) {
        pragma.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
        return;
    }
    // A file left in WAL mode (by a version that used it on shares, or moved onto the share)
    // may keep commits in its -wal. In exclusive locking mode SQLite reads them without the
    // shared memory, and leaving WAL mode writes them into the file. This program alone uses the
    // file now: it holds its lock.
    pragma.exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"));
    QString mode, why;
    if (pragma.exec(QStringLiteral("PRAGMA journal_mode=DELETE")) && pragma.next())
        mode = pragma.value(0).toString();
    else
        why = pragma.lastError().text();
    pragma.finish();
    pragma.exec(QStringLiteral("PRAGMA locking_mode=NORMAL"));
    // The exclusive lock goes with the next access after that.
    pragma.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    pragma.finish();
    if (mode.compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0)
        TellJournalNotChanged(file, why.isEmpty() ? QStringLiteral("it stays in %1 mode").arg(mode)
                                                  : why);
}

} // namespace

QSqlDatabase Database::Connection(const QString &dataSource, QString *error)
{
    const DataSourceConfig config = Config(dataSource);
    const QString identity = Identity(config);
    ThreadConnections &mine = t_connections;
    const QString name = dataSource + QLatin1Char('#') + QString::number(mine.threadId);
    const auto lostInTransaction = [&] {
        // A new connection would run the rest of the transaction's statements outside it.
        if (error)
            *error = QStringLiteral("The connection to the database was lost during a "
                                    "transaction; nothing of the transaction was written");
        return QSqlDatabase();
    };
    if (mine.lostInTransaction.contains(dataSource))
        return lostInTransaction();
    if (mine.stale.remove(dataSource))
        mine.Drop(dataSource);

    if (mine.names.contains(dataSource) && mine.openedFor.value(name) == identity) {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isOpen())
            return db;
    }
    if (mine.inTransaction.contains(dataSource)) {
        // The transaction's session has ended (the server may end it while its answer to a
        // statement is on the way, and that statement then reports success), or its settings now
        // name another database: the transaction went with that session.
        mine.lostInTransaction.insert(dataSource);
        mine.lost.insert(dataSource);
        mine.stale.insert(dataSource); // closed by the first statement after the transaction
        return lostInTransaction();
    }
    if (mine.names.contains(dataSource)) {
        mine.Close(name); // the data folder or settings changed since it was opened, or it closed
        mine.names.remove(dataSource);
        mine.openedFor.remove(name);
    }

    if (!QSqlDatabase::isDriverAvailable(config.driver)) {
        if (error)
            *error = QStringLiteral("The database driver %1 is not available").arg(config.driver);
        return {};
    }
    QSqlDatabase db = AddConnection(dataSource, name);
    const bool sqlite = config.driver == QLatin1String("QSQLITE");
    mine.names.insert(dataSource, name);
    mine.openedFor.insert(name, identity);
    // SQLite makes a new database file, and its journals after it, with the mode of the file
    // it finds: a file made 0600 first keeps all of them private.
    if (sqlite && !config.databaseName.startsWith(QLatin1Char(':'))
        && !config.databaseName.startsWith(QLatin1String("file:"))
        && !QFileInfo::exists(config.databaseName))
        PrivateFiles::CreateOwnerOnly(config.databaseName);
    if (!db.open()) {
        const QString reason = db.lastError().text();
        if (error)
            *error = reason;
        if (mine.lost.contains(dataSource)) {
            // Reported once per loss; each later statement tries to open it once again.
            mine.lost.remove(dataSource);
            Notifier::Post(QStringLiteral("The connection to the database \"%1\" was lost and "
                                          "could not be opened again:\n%2")
                               .arg(dataSource, reason),
                           QStringLiteral("Vexa"), NoticeKind::Error);
        }
        return {};
    }
    mine.lost.remove(dataSource);
    if (sqlite) {
        UseJournalFor(db, config.databaseName);
        QSqlQuery pragma(db);
        // Every commit reaches the disk before it returns: the send queue, the transaction log
        // and the received SMS must survive a power cut, not only a crash of the program.
        pragma.exec(QStringLiteral("PRAGMA synchronous=FULL"));
    } else if (config.driver == QLatin1String("QPSQL")) {
        PrepareServerSession(db);
    }
    mine.lockTimeoutSet.remove(dataSource); // a new session has the server's own
    return db;
}

void Database::CloseThreadConnections()
{
    t_connections.CloseAll();
}

namespace {

// SQLSTATE classes of a server: 08 connection exception, 57P0x the server ended the session.
bool ConnectionState(const QString &state)
{
    return state.startsWith(QLatin1String("08")) || state.startsWith(QLatin1String("57P0"));
}

// Whether a failed statement on a server lost its connection. A server that answered gave an
// SQLSTATE; an error without one came from the client library, so a probe tells whether the
// connection still works.
bool ServerConnectionLost(const QSqlDatabase &db, const QSqlError &error)
{
    const QString state = error.nativeErrorCode();
    if (!state.isEmpty())
        return ConnectionState(state);
    QSqlQuery probe(db);
    if (probe.exec(QStringLiteral("SELECT 1")))
        return false;
    const QString probeState = probe.lastError().nativeErrorCode();
    return probeState.isEmpty() || ConnectionState(probeState);
}

// SQLITE_IOERR, or one of its extended codes.
bool SqliteIoError(const QSqlError &error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    constexpr int kIoError = 10;
    return ok && (code & 0xFF) == kIoError;
}

// Fills the result from a failed statement. A lost server connection is dropped, so that the
// thread's next statement opens a new one; inside a transaction the transaction is then lost
// and its later statements fail until it ends.
void Failed(const QString &dataSource, const QSqlDatabase &db, const QSqlError &error,
            SqlResult &result)
{
    result.ok = false;
    result.error = error.text();
    ThreadConnections &mine = t_connections;
    if (Database::IsSqlite(dataSource)) {
        // A file that reported an I/O error (a share that went away for a moment, a disk that
        // failed a read) is opened again for the next statement; a transaction on it fails whole,
        // as one on a lost server connection does.
        if (SqliteIoError(error)) {
            result.transient = true;
            if (mine.inTransaction.contains(dataSource))
                mine.lostInTransaction.insert(dataSource);
            mine.stale.insert(dataSource);
        }
        return;
    }
    // The server aborts the whole transaction: its COMMIT would roll back without an error.
    if (mine.inTransaction.contains(dataSource))
        mine.failedInTransaction.insert(dataSource);
    const QString state = error.nativeErrorCode();
    // 40001 serialisation failure, 40P01 dead-lock detected.
    result.transient = state == QLatin1String("40001") || state == QLatin1String("40P01");
    if (ServerConnectionLost(db, error)) {
        result.transient = true;
        mine.lost.insert(dataSource);
        if (mine.inTransaction.contains(dataSource))
            mine.lostInTransaction.insert(dataSource);
        mine.stale.insert(dataSource); // closed by the next Connection(): the caller still holds it
    }
}

// Whether a statement may wait on another session's lock: the transaction's own statements
// (BEGIN, COMMIT, savepoints) never do, and must not run under a savepoint of their own.
enum class Statement
{
    Work,
    Control,
};

// The server's SQLSTATE for a statement that gave up waiting for a lock (lock_timeout).
const QLatin1String kLockNotAvailable("55P03");
const QLatin1String kLockWaitSavepoint("vexa_lock_wait");

// Sets the session's lock_timeout for a ScopedLockWaits, or back to the server's own: for the
// session where no transaction is open, else for the rest of the transaction only (a setting
// made inside a transaction would go with its rollback).
void SetLockTimeout(QSqlDatabase &db, const QString &dataSource, bool waitsReported)
{
    ThreadConnections &mine = t_connections;
    if (mine.lockTimeoutSet.contains(dataSource) == waitsReported)
        return;
    const bool inTransaction = mine.inTransaction.contains(dataSource);
    const QString scope = inTransaction ? QStringLiteral("LOCAL ") : QString();
    const QString value = waitsReported
                              ? QStringLiteral("'%1s'").arg(ScopedLockWaits::TryFor.count())
                              : QStringLiteral("DEFAULT");
    QSqlQuery(db).exec(QStringLiteral("SET %1lock_timeout TO %2").arg(scope, value));
    if (inTransaction)
        return;
    if (waitsReported)
        mine.lockTimeoutSet.insert(dataSource);
    else
        mine.lockTimeoutSet.remove(dataSource);
}

QString StatementHead(const QString &sql)
{
    constexpr int kLongest = 100;
    const QString line = sql.simplified();
    return line.size() > kLongest ? line.left(kLongest) + QStringLiteral("...") : line;
}

// Runs the statement until it goes through, each time for at most the lock_timeout, and tells
// the thread's listener after each time it gave up waiting which sessions hold it up; stops when
// the listener says so or the statement fails otherwise. The first give-up only starts the watch
// that sees the holders while the statement waits again.
bool RunReportingLockWaits(QSqlDatabase &db, const QString &dataSource, const QString &sql,
                           QSqlQuery &query, const std::function<bool()> &run,
                           const ScopedLockWaits &waits)
{
    const bool inTransaction = t_connections.inTransaction.contains(dataSource);
    const auto began = std::chrono::steady_clock::now();
    std::unique_ptr<LockHolderWatch> watch;
    bool told = false;
    const auto savepoint = [&db](const QString &command) {
        return QSqlQuery(db).exec(command + QLatin1Char(' ') + kLockWaitSavepoint);
    };
    for (;;) {
        if (inTransaction && !savepoint(QStringLiteral("SAVEPOINT")))
            return run(); // the transaction failed already, or the connection did
        if (run()) {
            if (inTransaction)
                savepoint(QStringLiteral("RELEASE SAVEPOINT"));
            if (told) {
                waits.Tell({dataSource,
                            StatementHead(sql),
                            {},
                            std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now() - began),
                            true});
            }
            return true;
        }
        if (query.lastError().nativeErrorCode() != kLockNotAvailable)
            return false;
        if (inTransaction && !savepoint(QStringLiteral("ROLLBACK TO SAVEPOINT")))
            return false;
        if (!watch) {
            QSqlQuery own(db);
            if (!own.exec(QStringLiteral("SELECT pg_backend_pid()")) || !own.next())
                return false;
            watch = std::make_unique<LockHolderWatch>(dataSource, own.value(0).toLongLong());
            continue;
        }
        // This program's own threads hold locks for a moment now and then: only a wait on
        // another program's session is told.
        const std::vector<ServerSession> holders = watch->Holders();
        if (!holders.empty()
            && std::all_of(holders.begin(), holders.end(), [](const ServerSession &holder) {
                   return holder.program == Database::SessionMark();
               }))
            continue;
        told = true;
        const LockWait wait{dataSource, StatementHead(sql), ServerSessions::DescribeAll(holders),
                            std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now() - began),
                            false};
        if (!waits.Tell(wait))
            return false;
    }
}

// Prepares the statement on the thread's connection, binds the values in order and runs it.
bool RunBound(const QString &dataSource, const QString &sql, const QVariantList &values,
              bool forwardOnly, std::optional<QSqlQuery> &query, SqlResult &result,
              Statement kind = Statement::Work)
{
    QSqlDatabase db = Database::Connection(dataSource, &result.error);
    if (!db.isOpen()) {
        result.transient = t_connections.lostInTransaction.contains(dataSource);
        return false;
    }
    const bool server = !Database::IsSqlite(dataSource);
    const ScopedLockWaits *waits = t_connections.lockWaits;
    if (server)
        SetLockTimeout(db, dataSource, waits != nullptr);
    if (!server || kind == Statement::Control)
        waits = nullptr;
    query.emplace(db);
    query->setForwardOnly(forwardOnly);
    // Statements without values (DDL, PRAGMA) run unprepared: PostgreSQL cannot prepare DDL.
    const bool prepared = values.isEmpty() || query->prepare(sql);
    if (prepared && !values.isEmpty())
        for (int i = 0; i < values.size(); ++i)
            query->bindValue(i, values[i]);
    const auto run
        = [&] { return values.isEmpty() ? query->exec(sql) : prepared && query->exec(); };
    const bool ran
        = waits ? RunReportingLockWaits(db, dataSource, sql, *query, run, *waits) : run();
    if (!ran) {
        const QSqlError error = query->lastError();
        query.reset();
        Failed(dataSource, db, error, result);
    }
    return ran;
}

// A statement of the transaction's own.
SqlResult ExecControl(const QString &dataSource, const QString &sql)
{
    SqlResult result;
    std::optional<QSqlQuery> query;
    if (RunBound(dataSource, sql, {}, false, query, result, Statement::Control))
        result.ok = true;
    return result;
}

} // namespace

ScopedLockWaits::ScopedLockWaits(Listener listener)
    : m_listener(std::move(listener)), m_outer(t_connections.lockWaits)
{
    t_connections.lockWaits = this;
}

ScopedLockWaits::~ScopedLockWaits()
{
    t_connections.lockWaits = m_outer;
}

SqlResult Database::Exec(const QString &dataSource, const QString &sql, const QVariantList &values)
{
    SqlResult result;
    std::optional<QSqlQuery> query;
    if (!RunBound(dataSource, sql, values, false, query, result))
        return result;
    result.ok = true;
    result.rowsAffected = query->numRowsAffected();
    return result;
}

SqlResult Database::Select(const QString &dataSource, const QString &sql,
                           const QVariantList &values,
                           const std::function<bool(const QSqlQuery &)> &onRow)
{
    SqlResult result;
    std::optional<QSqlQuery> query;
    if (!RunBound(dataSource, sql, values, true, query, result))
        return result;
    while (query->next()) {
        ++result.rowsAffected;
        if (!onRow(*query))
            break;
    }
    if (query->lastError().isValid()) {
        const QSqlError error = query->lastError();
        QSqlDatabase db = Database::Connection(dataSource);
        query.reset();
        Failed(dataSource, db, error, result);
        return result;
    }
    result.ok = true;
    return result;
}

SqlResult Database::EnsureSchema(const QString &dataSource, const QStringList &statements)
{
    // Two programs starting at once on one server would race on the same CREATE TABLE IF NOT
    // EXISTS (PostgreSQL then fails on its catalogue's unique index): one after the other.
    return SerialisedWrite::Run(dataSource, QStringLiteral("Vexa schema"), [&] {
        for (const QString &statement : statements) {
            SqlResult step = Exec(dataSource, statement);
            if (!step)
                return step;
        }
        return SqlResult{true, {}, 0};
    });
}

QVariant Database::ToDb(const QDateTime &value)
{
    return value.isValid() ? QVariant(value) : QVariant(QMetaType(QMetaType::QDateTime));
}

QDateTime Database::DateFromDb(const QVariant &value)
{
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    QDateTime parsed = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(value.toString(), Qt::ISODate);
    return parsed;
}

namespace {

// The advisory lock key of a lock name: the first 64 bits of its SHA-1, the same in every program.
qint64 LockKey(const QString &lockName)
{
    const QByteArray digest
        = QCryptographicHash::hash(lockName.toUtf8(), QCryptographicHash::Sha1).left(8);
    qint64 key = 0;
    for (char byte : digest)
        key = (key << 8) | quint8(byte);
    return key;
}

} // namespace

Transaction::Transaction(const QString &dataSource, const QString &lockName)
    : m_dataSource(dataSource)
{
    if (IsOpen(dataSource)) {
        BeginNested(lockName);
        return;
    }
    if (Database::IsSqlite(dataSource)) {
        // The whole file is the lock: every write transaction on it waits for the one before.
        SqlResult begin = ExecControl(dataSource, QStringLiteral("BEGIN IMMEDIATE"));
        m_active = begin.ok;
        m_error = begin.error;
        t_connections.inTransaction.insert(dataSource);
        if (!m_active)
            t_connections.inTransaction.remove(dataSource);
        return;
    }
    // A connection that was lost while idle fails at BEGIN: nothing is done yet, so the
    // transaction begins once more on a new connection.
    SqlResult begin = ExecControl(dataSource, QStringLiteral("BEGIN"));
    if (!begin && begin.transient)
        begin = ExecControl(dataSource, QStringLiteral("BEGIN"));
    if (!begin) {
        m_error = begin.error;
        m_transient = begin.transient;
        return;
    }
    m_active = true;
    t_connections.inTransaction.insert(dataSource);
    if (!lockName.isEmpty()) {
        const SqlResult lock = Database::Exec(
            dataSource, QStringLiteral("SELECT pg_advisory_xact_lock(?)"), {LockKey(lockName)});
        if (!lock) {
            m_error = lock.error;
            m_transient = lock.transient;
            Rollback();
        }
    }
}

bool Transaction::IsOpen(const QString &dataSource)
{
    return t_connections.inTransaction.contains(dataSource);
}

void Transaction::BeginNested(const QString &lockName)
{
    ThreadConnections &mine = t_connections;
    const int depth = mine.nestedDepth.value(m_dataSource) + 1;
    m_savepoint = QStringLiteral("nested_%1").arg(depth);
    m_outerFailed = mine.failedInTransaction.contains(m_dataSource);
    SqlResult begin = ExecControl(m_dataSource, QStringLiteral("SAVEPOINT ") + m_savepoint);
    if (begin && !lockName.isEmpty() && !Database::IsSqlite(m_dataSource))
        begin = Database::Exec(m_dataSource, QStringLiteral("SELECT pg_advisory_xact_lock(?)"),
                               {LockKey(lockName)});
    if (!begin) {
        // A savepoint that was made is undone; one that failed leaves nothing to undo.
        m_error = begin.error;
        m_transient = begin.transient;
        if (ExecControl(m_dataSource, QStringLiteral("ROLLBACK TO SAVEPOINT ") + m_savepoint)) {
            ExecControl(m_dataSource, QStringLiteral("RELEASE SAVEPOINT ") + m_savepoint);
            if (!m_outerFailed)
                mine.failedInTransaction.remove(m_dataSource);
        }
        return;
    }
    mine.nestedDepth.insert(m_dataSource, depth);
    m_active = true;
}

SqlResult Transaction::CommitNested()
{
    ThreadConnections &mine = t_connections;
    SqlResult result;
    if (mine.failedInTransaction.contains(m_dataSource) && !m_outerFailed
        && !mine.lostInTransaction.contains(m_dataSource))
        result.error = QStringLiteral("A statement of the transaction failed; nothing of the "
                                      "transaction was written");
    else
        result = ExecControl(m_dataSource, QStringLiteral("RELEASE SAVEPOINT ") + m_savepoint);
    if (!result) {
        RollbackNested();
        return result;
    }
    m_active = false;
    const int depth = mine.nestedDepth[m_dataSource]--;
    // What the savepoint was given now waits for the transaction around it.
    for (auto &[at, action] : mine.afterCommit[m_dataSource])
        if (at == depth)
            at = depth - 1;
    return result;
}

void Transaction::RollbackNested()
{
    ThreadConnections &mine = t_connections;
    m_active = false;
    const int depth = mine.nestedDepth[m_dataSource]--;
    std::erase_if(mine.afterCommit[m_dataSource],
                  [depth](const auto &waiting) { return waiting.first >= depth; });
    // A lost connection took the whole transaction with it: the outer one finds it lost.
    if (mine.lostInTransaction.contains(m_dataSource))
        return;
    if (ExecControl(m_dataSource, QStringLiteral("ROLLBACK TO SAVEPOINT ") + m_savepoint)) {
        ExecControl(m_dataSource, QStringLiteral("RELEASE SAVEPOINT ") + m_savepoint);
        if (!m_outerFailed)
            mine.failedInTransaction.remove(m_dataSource);
    }
}

Transaction::~Transaction()
{
    if (m_active)
        Rollback();
}

SqlResult Transaction::Commit()
{
    SqlResult result;
    if (!m_active) {
        result.error = m_error.isEmpty() ? QStringLiteral("No transaction") : m_error;
        result.transient = m_transient;
        return result;
    }
    if (IsNested())
        return CommitNested();
    if (Database::IsSqlite(m_dataSource)) {
        QSqlDatabase db = Database::Connection(m_dataSource, &result.error);
        result.ok = db.isOpen() && db.commit();
        if (db.isOpen() && !result.ok) {
            result.error = db.lastError().text();
            if (SqliteIoError(db.lastError())) {
                result.transient = true;
                t_connections.lostInTransaction.insert(m_dataSource);
                t_connections.stale.insert(m_dataSource);
            }
        }
    } else if (t_connections.failedInTransaction.contains(m_dataSource)
               && !t_connections.lostInTransaction.contains(m_dataSource)) {
        result.error = QStringLiteral("A statement of the transaction failed; nothing of the "
                                      "transaction was written");
    } else {
        // The server may commit and then lose the connection before its answer arrives: the
        // transaction's ID, read first, lets a new connection ask what became of it.
        qint64 serverId = 0;
        result = Database::Select(m_dataSource, QStringLiteral("SELECT txid_current_if_assigned()"),
                                  {}, [&](const QSqlQuery &row) {
                                      serverId = row.value(0).toLongLong();
                                      return false;
                                  });
        if (result)
            result = ExecControl(m_dataSource, QStringLiteral("COMMIT"));
        if (!result && serverId != 0 && t_connections.lostInTransaction.contains(m_dataSource))
            return SettleLostCommit(serverId, result);
    }
    if (!result) {
        Rollback();
        return result;
    }
    m_active = false;
    t_connections.inTransaction.remove(m_dataSource);
    t_connections.failedInTransaction.remove(m_dataSource);
    t_connections.nestedDepth.remove(m_dataSource);
    // Taken out first: an action may begin a transaction of its own.
    const auto committed = t_connections.afterCommit.take(m_dataSource);
    for (const auto &[depth, action] : committed)
        action();
    return result;
}

namespace {

enum class ServerOutcome
{
    Committed,
    RolledBack,
    Unknown
};

// What became of a server transaction whose connection was lost, asked on a new connection. One
// still in progress (its COMMIT not yet handled, or the server not yet aware the client left) is
// asked about again for a while.
ServerOutcome OutcomeOf(const QString &dataSource, qint64 serverId)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    do {
        QString status;
        const SqlResult asked
            = Database::Select(dataSource, QStringLiteral("SELECT txid_status(?)"), {serverId},
                               [&](const QSqlQuery &row) {
                                   status = row.value(0).toString();
                                   return false;
                               });
        if (asked && status == QLatin1String("committed"))
            return ServerOutcome::Committed;
        if (asked && status == QLatin1String("aborted"))
            return ServerOutcome::RolledBack;
        if (asked && status != QLatin1String("in progress"))
            return ServerOutcome::Unknown; // too old to be known any more
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < deadline);
    return ServerOutcome::Unknown;
}

} // namespace

SqlResult Transaction::SettleLostCommit(qint64 serverId, SqlResult failure)
{
    // The transaction is over on this thread either way; what waits for its commit is kept until
    // the server says whether it committed.
    auto waiting = t_connections.afterCommit.take(m_dataSource);
    Rollback();
    switch (OutcomeOf(m_dataSource, serverId)) {
    case ServerOutcome::Committed:
        for (const auto &[depth, action] : waiting)
            action();
        return SqlResult{true, {}, 0};
    case ServerOutcome::RolledBack:
        return failure; // nothing written: trying again is safe
    case ServerOutcome::Unknown:
        break;
    }
    // Trying again could write it twice, so this is a failure not to be retried.
    failure.transient = false;
    failure.error = QStringLiteral("The connection to the database was lost while committing, "
                                   "and whether the transaction was written could not be found "
                                   "out: %1")
                        .arg(failure.error);
    return failure;
}

void Transaction::AfterCommit(const QString &dataSource, std::function<void()> action)
{
    ThreadConnections &mine = t_connections;
    if (!mine.inTransaction.contains(dataSource)) {
        action();
        return;
    }
    mine.afterCommit[dataSource].emplace_back(mine.nestedDepth.value(dataSource),
                                              std::move(action));
}

void Transaction::Rollback()
{
    if (!m_active)
        return;
    if (IsNested()) {
        RollbackNested();
        return;
    }
    m_active = false;
    ThreadConnections &mine = t_connections;
    // Taken while the transaction is still open: a connection whose session has ended is found
    // lost, not replaced by a new one only to roll back nothing there.
    QSqlDatabase db = Database::Connection(m_dataSource);
    mine.inTransaction.remove(m_dataSource);
    mine.failedInTransaction.remove(m_dataSource);
    mine.nestedDepth.remove(m_dataSource);
    mine.afterCommit.remove(m_dataSource);
    if (mine.lostInTransaction.remove(m_dataSource)) {
        // A file's connection keeps its locks until it closes: closed now, not at the thread's
        // next statement, which may be long in coming.
        if (Database::IsSqlite(m_dataSource) && mine.stale.remove(m_dataSource))
            mine.Drop(m_dataSource);
        return; // the server ended the transaction with the connection
    }
    if (db.isOpen())
        db.rollback();
}

} // namespace vexa::platform
