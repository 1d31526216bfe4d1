#include "database.h"

#include "datafolder.h"
#include "inifile.h"

#include <QDir>
#include <QHash>
#include <QSqlError>
#include <atomic>
#include <mutex>
#include <optional>

namespace vexa::platform {

namespace {

std::mutex g_configLock;
QHash<QString, DataSourceConfig> g_configs; // key: data folder + '|' + data source
std::atomic<int> g_threadCounter{0};

struct DefaultAccount
{
    const char *source;
    const char *user;
    const char *password;
};
// The accounts the data sources were set up with; settings override them.
constexpr DefaultAccount kDefaultAccounts[] = {
    {"Vexa Main", "admin", "brambleoak"},
    {"VexaExt", "admin", "qlowt905"},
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
    QString user, password;
    for (const DefaultAccount &account : kDefaultAccounts)
        if (dataSource == QLatin1String(account.source)) {
            user = QLatin1String(account.user);
            password = QLatin1String(account.password);
        }
    config.driver = Setting(ini, prefix + QStringLiteral("Driver"), QStringLiteral("QSQLITE"));
    config.databaseName = Setting(ini, prefix + QStringLiteral("Database"), prefix + ".db");
    config.host = Setting(ini, prefix + QStringLiteral("Host"), QString());
    config.port = IniFile::ParseInt(Setting(ini, prefix + QStringLiteral("Port"), "-1"));
    config.user = Setting(ini, prefix + QStringLiteral("User"), user);
    config.password = Setting(ini, prefix + QStringLiteral("Password"), password);
    config.options = Setting(ini, prefix + QStringLiteral("Options"), QString());
    if (config.driver == QLatin1String("QSQLITE") && QDir::isRelativePath(config.databaseName)
        && config.databaseName != QLatin1String(":memory:"))
        config.databaseName = QDir(folder).filePath(config.databaseName);
    std::lock_guard lock(g_configLock);
    g_configs.insert(cacheKey, config);
    return config;
}

void Database::ReloadConfig()
{
    std::lock_guard lock(g_configLock);
    g_configs.clear();
}

bool Database::IsSqlite(const QString &dataSource)
{
    return Config(dataSource).driver == QLatin1String("QSQLITE");
}

QSqlDatabase Database::Connection(const QString &dataSource, QString *error)
{
    const DataSourceConfig config = Config(dataSource);
    const QString identity = Identity(config);
    ThreadConnections &mine = t_connections;
    const QString name = dataSource + QLatin1Char('#') + QString::number(mine.threadId);

    if (mine.names.contains(dataSource)) {
        if (mine.openedFor.value(name) == identity) {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            if (db.isOpen())
                return db;
        }
        mine.Close(name); // the data folder or settings changed since it was opened
        mine.names.remove(dataSource);
        mine.openedFor.remove(name);
    }

    if (!QSqlDatabase::isDriverAvailable(config.driver)) {
        if (error)
            *error = QStringLiteral("The database driver %1 is not available").arg(config.driver);
        return {};
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(config.driver, name);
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
    QString options = config.options;
    if (sqlite && !options.contains(QLatin1String("QSQLITE_BUSY_TIMEOUT")))
        options = (options.isEmpty() ? QString() : options + QLatin1Char(';'))
                  + QStringLiteral("QSQLITE_BUSY_TIMEOUT=30000");
    db.setConnectOptions(options);
    mine.names.insert(dataSource, name);
    mine.openedFor.insert(name, identity);
    if (!db.open()) {
        if (error)
            *error = db.lastError().text();
        return {};
    }
    if (sqlite) {
        QSqlQuery pragma(db);
        pragma.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        pragma.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    }
    return db;
}

void Database::CloseThreadConnections()
{
    t_connections.CloseAll();
}

namespace {

// Prepares the statement on the thread's connection, binds the values in order and runs it.
bool RunBound(const QString &dataSource, const QString &sql, const QVariantList &values,
              bool forwardOnly, std::optional<QSqlQuery> &query, QString &error)
{
    QSqlDatabase db = Database::Connection(dataSource, &error);
    if (!db.isOpen())
        return false;
    query.emplace(db);
    query->setForwardOnly(forwardOnly);
    // Statements without values (DDL, PRAGMA) run unprepared: PostgreSQL cannot prepare DDL.
    if (values.isEmpty()) {
        if (!query->exec(sql)) {
            error = query->lastError().text();
            return false;
        }
        return true;
    }
    if (!query->prepare(sql)) {
        error = query->lastError().text();
        return false;
    }
    for (int i = 0; i < values.size(); ++i)
        query->bindValue(i, values[i]);
    if (!query->exec()) {
        error = query->lastError().text();
        return false;
    }
    return true;
}

} // namespace

SqlResult Database::Exec(const QString &dataSource, const QString &sql, const QVariantList &values)
{
    SqlResult result;
    std::optional<QSqlQuery> query;
    if (!RunBound(dataSource, sql, values, false, query, result.error))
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
    if (!RunBound(dataSource, sql, values, true, query, result.error))
        return result;
    while (query->next()) {
        ++result.rowsAffected;
        if (!onRow(*query))
            break;
    }
    if (query->lastError().isValid()) {
        result.error = query->lastError().text();
        return result;
    }
    result.ok = true;
    return result;
}

SqlResult Database::EnsureSchema(const QString &dataSource, const QStringList &statements)
{
    Transaction transaction(dataSource);
    if (!transaction.IsActive())
        return SqlResult{false, transaction.Error(), 0};
    for (const QString &statement : statements) {
        SqlResult step = Exec(dataSource, statement);
        if (!step)
            return step;
    }
    return transaction.Commit();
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

Transaction::Transaction(const QString &dataSource) : m_dataSource(dataSource)
{
    QSqlDatabase db = Database::Connection(dataSource, &m_error);
    if (!db.isOpen())
        return;
    if (Database::IsSqlite(dataSource)) {
        QSqlQuery begin(db);
        m_active = begin.exec(QStringLiteral("BEGIN IMMEDIATE"));
        if (!m_active)
            m_error = begin.lastError().text();
    } else {
        m_active = db.transaction();
        if (!m_active)
            m_error = db.lastError().text();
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
        return result;
    }
    QSqlDatabase db = Database::Connection(m_dataSource, &result.error);
    if (!db.commit()) {
        result.error = db.lastError().text();
        Rollback();
        return result;
    }
    m_active = false;
    result.ok = true;
    return result;
}

void Transaction::Rollback()
{
    if (!m_active)
        return;
    m_active = false;
    QSqlDatabase db = Database::Connection(m_dataSource);
    if (db.isOpen())
        db.rollback();
}

} // namespace vexa::platform
