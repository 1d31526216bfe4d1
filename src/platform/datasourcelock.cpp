#include "datasourcelock.h"

#include "database.h"
#include "privatefiles.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <atomic>

namespace vexa::platform {

namespace {

// The lock's key on a server: the two-number form, which no lock named through Transaction (one
// 64-bit key each) can ever meet. 0x56657861 is "Vexa" in ASCII.
constexpr int kLockClass = 0x56657861;
constexpr int kProgramLock = 1;

std::atomic<int> g_lockCounter{0};

bool IsFile(const DataSourceConfig &config)
{
    return !config.databaseName.startsWith(QLatin1Char(':'))
           && !config.databaseName.startsWith(QLatin1String("file:"));
}

} // namespace

DataSourceLock::DataSourceLock(QString dataSource)
    : m_dataSource(std::move(dataSource)),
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

QString DataSourceLock::Where() const
{
    const DataSourceConfig config = Database::Config(m_dataSource);
    if (Database::IsSqlite(m_dataSource))
        return config.databaseName;
    QString server = config.host.isEmpty() ? QStringLiteral("localhost") : config.host;
    if (config.port > 0)
        server += QLatin1Char(':') + QString::number(config.port);
    return QStringLiteral("database \"%1\" on %2").arg(config.databaseName, server);
}

DataSourceLock::State DataSourceLock::Take(QString *error)
{
    const DataSourceConfig config = Database::Config(m_dataSource);
    if (!Database::IsSqlite(m_dataSource))
        return TakeOnServer(error);
    if (!IsFile(config))
        return State::Held; // a database in memory belongs to this program alone
    const QString path = config.databaseName + QStringLiteral(".lock");
    m_file = std::make_unique<QLockFile>(path);
    m_file->setStaleLockTime(0); // held by a live process or not at all
    if (m_file->tryLock(0)) {
        QFile::setPermissions(path, PrivateFiles::OwnerOnly);
        m_held = true;
        return State::Held;
    }
    const bool elsewhere = m_file->error() == QLockFile::LockFailedError;
    m_file.reset();
    if (error && !elsewhere)
        *error = QStringLiteral("The lock file %1 cannot be written").arg(path);
    return elsewhere ? State::HeldElsewhere : State::Unreachable;
}

DataSourceLock::State DataSourceLock::Keep(QString *error)
{
    if (!NeedsKeeping())
        return m_held ? State::Held : Take(error);
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (m_held && db.isOpen() && QSqlQuery(db).exec(QStringLiteral("SELECT 1")))
            return State::Held; // the same session: the lock is still its own
    }
    return TakeOnServer(error);
}

DataSourceLock::State DataSourceLock::TakeOnServer(QString *error)
{
    CloseConnection();
    State state = State::Unreachable;
    {
        QSqlDatabase db = Database::AddConnection(m_dataSource, m_connectionName);
        if (!db.open()) {
            if (error)
                *error = db.lastError().text();
        } else {
            QSqlQuery query(db);
            query.prepare(QStringLiteral("SELECT pg_try_advisory_lock(?, ?)"));
            query.addBindValue(kLockClass);
            query.addBindValue(kProgramLock);
            if (query.exec() && query.next())
                state = query.value(0).toBool() ? State::Held : State::HeldElsewhere;
            else if (error)
                *error = query.lastError().text();
        }
    }
    m_held = state == State::Held;
    if (!m_held)
        CloseConnection();
    return state;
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
