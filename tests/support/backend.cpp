/*
 * Lets a test run on SQLite or on a shared PostgreSQL test server. For PostgreSQL, each data
 * source gets driver, database, host, port and user keys written to General.ini in the data
 * folder, after which the database configuration is reloaded. An empty returned string means the
 * backend is ready; otherwise the string is the reason the test cannot run. RefuseRowChanges and
 * AllowRowChanges add and drop a trigger that aborts matching row changes, which lets a test make
 * a write fail; each of them has one SQL form per backend.
 */
#include "backend.h"

#include "pgserver.h"
#include "platform/database.h"
#include "platform/datafolder.h"
#include "platform/inifile.h"
#include "platform/schema.h"

#include <QDir>
#include <atomic>

using vexa::platform::Database;
using vexa::platform::IniFile;

namespace vexa::test {

// gtest appends this name to each test name, and it accepts only letters, digits and underscores,
// so the spelling here differs from PrintTo's.
std::string BackendName(const ::testing::TestParamInfo<Backend> &info)
{
    return info.param == Backend::Sqlite ? "Sqlite" : "PostgreSql";
}

void PrintTo(Backend backend, std::ostream *os)
{
    *os << (backend == Backend::Sqlite ? "SQLite" : "PostgreSQL");
}

QString UseBackendFor(Backend backend, const QString &dataFolder, const QString &dataSource,
                      const QString &database)
{
    // SQLite needs no settings, so General.ini is left untouched.
    if (backend == Backend::Sqlite)
        return {};
    PgServer &server = PgServer::Shared();
    // An unavailable server is returned as a reason without ADD_FAILURE, so the test can be
    // skipped rather than failed.
    if (!server.SkipReason().isEmpty())
        return server.SkipReason();
    QString name = database, error;
    // With no database name given, a new database is created on the server and its name is written
    // below.
    if (name.isEmpty() && !server.CreateDatabase(name, &error)) {
        ADD_FAILURE() << "PostgreSQL test server: " << error.toStdString();
        return error;
    }
    QString prefix = dataSource;
    // The keys are the data source name with its spaces removed plus a suffix; for example, a
    // source "A B" gets "ABDriver".
    prefix.remove(QLatin1Char(' '));
    const QString ini = QDir(dataFolder).filePath(QStringLiteral("General.ini"));
    const QString section = QStringLiteral("Database");
    // The && chain stops at the first write that fails, so later keys are not written.
    const bool written
        = IniFile::Write(ini, section, prefix + "Driver", QStringLiteral("QPSQL"))
          && IniFile::Write(ini, section, prefix + "Database", name)
          && IniFile::Write(ini, section, prefix + "Host", "127.0.0.1")
          && IniFile::Write(ini, section, prefix + "Port", QString::number(server.Port()))
          && IniFile::Write(ini, section, prefix + "User", "postgres");
    if (!written) {
        ADD_FAILURE() << "cannot write " << ini.toStdString();
        return QStringLiteral("cannot write ") + ini;
    }
    // Reloaded so the new keys take effect without restarting.
    Database::ReloadConfig();
    return {};
}

QString UseBackend(Backend backend, const QString &dataFolder)
{
    // Stops at the first source that reports a reason; the sources after it are left unconfigured.
    for (const char *source : {Database::MainSource, Database::ExtSource}) {
        const QString reason = UseBackendFor(backend, dataFolder, QLatin1String(source));
        if (!reason.isEmpty())
            return reason;
    }
    return {};
}

QString CurrentDataFolder()
{
    return platform::DataFolder::Path();
}

bool RefuseRowChanges(const QString &dataSource, const QString &table, const QString &event,
                      const QString &condition, QString *triggerName)
{
    // Atomic, so each call in the process gets a distinct trigger name even when threads call this
    // at once.
    static std::atomic<int> counter{0};
    const QString trigger = QStringLiteral("Refuse%1").arg(++counter);
    if (triggerName)
        *triggerName = trigger;
    const QString quotedTable = platform::Schema::Quote(table);
    // The condition is pasted into the SQL unquoted, so it must be a valid expression for the
    // backend in use.
    if (Database::IsSqlite(dataSource))
        return Database::Exec(dataSource,
                              QStringLiteral("CREATE TRIGGER \"%1\" BEFORE %2 ON %3 WHEN %4 BEGIN "
                                             "SELECT RAISE(ABORT, 'injected failure'); END")
                                  .arg(trigger, event, quotedTable, condition))
            .ok;
    // PostgreSQL triggers need a function; CREATE OR REPLACE lets every refusing trigger share
    // one, and dropping a trigger leaves it in place.
    return Database::Exec(dataSource,
                          "CREATE OR REPLACE FUNCTION vexa_refuse() RETURNS trigger LANGUAGE "
                          "plpgsql AS $$ BEGIN RAISE EXCEPTION 'injected failure'; END $$")
           && Database::Exec(dataSource,
                             QStringLiteral("CREATE TRIGGER \"%1\" BEFORE %2 ON %3 FOR EACH ROW "
                                            "WHEN (%4) EXECUTE FUNCTION vexa_refuse()")
                                 .arg(trigger, event, quotedTable, condition));
}

bool AllowRowChanges(const QString &dataSource, const QString &table, const QString &trigger)
{
    // PostgreSQL's DROP TRIGGER needs the table in an ON clause, while SQLite's takes none.
    const QString drop = QStringLiteral("DROP TRIGGER %1").arg(platform::Schema::Quote(trigger));
    return Database::Exec(dataSource, Database::IsSqlite(dataSource)
                                          ? drop
                                          : drop + " ON " + platform::Schema::Quote(table))
        .ok;
}

void BackendTest::SetUp()
{
    VEXA_USE_BACKEND(GetParam(), m_dataFolder.Path());
}

} // namespace vexa::test
