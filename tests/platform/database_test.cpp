// The database layer every engine stores through: one connection per thread, concurrent writers
// on one SQLite file that neither lose rows nor fail with "database is locked", bound values kept
// byte for byte, and settings that choose where a data source lives.
#include "platform/database.h"
#include "platform/inifile.h"
#include "platform/schema.h"
#include "support/backend.h"
#include "support/pgserver.h"
#include "support/tempdatafolder.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <thread>

using vexa::platform::ColumnKind;
using vexa::platform::Database;
using vexa::platform::Schema;
using vexa::platform::TableSpec;
using vexa::platform::Transaction;

namespace {

const QString kMain = Database::MainSource;

TEST(Database, DefaultsToAnSqliteFileInTheDataFolder)
{
    vexa::test::TempDataFolder folder;
    const auto config = Database::Config(kMain);
    EXPECT_EQ(config.driver, "QSQLITE");
    EXPECT_EQ(config.databaseName, folder.File("VexaMain.db"));
    EXPECT_EQ(Database::Config(Database::ExtSource).databaseName, folder.File("VexaExt.db"));
    ASSERT_TRUE(Database::Exec(kMain, "CREATE TABLE t (a INTEGER)"));
    EXPECT_TRUE(QFile::exists(folder.File("VexaMain.db")));
}

TEST(Database, SettingsChooseTheDataSource)
{
    vexa::test::TempDataFolder folder;
    folder.WriteFile("General.ini",
                     "[Database]\nVexaMainDatabase=other.sqlite\nVexaExtDriver=QPSQL\n"
                     "VexaExtHost=db\nVexaExtUser=u\n");
    EXPECT_EQ(Database::Config(kMain).databaseName, folder.File("other.sqlite"));
    EXPECT_EQ(Database::Config(kMain).user, "admin");
    EXPECT_EQ(Database::Config(kMain).password, "") << "no password is built in";
    const auto ext = Database::Config(Database::ExtSource);
    EXPECT_EQ(ext.driver, "QPSQL");
    EXPECT_EQ(ext.host, "db");
    EXPECT_EQ(ext.user, "u");
    EXPECT_EQ(ext.password, "");
    // Said at start for the server data source only; a password set silences it.
    const QStringList notes = Database::NoPasswordNotes();
    ASSERT_EQ(notes.size(), 1) << notes.join("\n").toStdString();
    EXPECT_TRUE(notes[0].startsWith("Database \"VexaExt\": General.ini [Database] sets no "
                                    "VexaExtPassword"))
        << notes[0].toStdString();
    vexa::platform::IniFile::Write(folder.File("General.ini"), "Database", "VexaExtPassword", "pw");
    Database::ReloadConfig();
    EXPECT_TRUE(Database::NoPasswordNotes().isEmpty());
}

// With no password set, none is sent: a server that asks for one refuses the connection for want
// of it (not for a wrong one), and the client library's own sources (here PGPASSWORD) give it.
TEST(DatabaseOnServer, WithNoPasswordSetTheClientLibraryGivesIt)
{
    vexa::test::PgServer server;
    if (!server.Start(vexa::test::PgServer::Authentication::PasswordsButSuperuser)) {
        if (!server.SkipReason().isEmpty())
            GTEST_SKIP() << server.SkipReason().toStdString();
        FAIL() << server.Error().toStdString();
    }
    QString name, error;
    ASSERT_TRUE(server.CreateDatabase(name, &error)) << error.toStdString();
    ASSERT_TRUE(server.RunAdmin("CREATE ROLE clerk LOGIN PASSWORD 'Counter-7'", &error))
        << error.toStdString();
    vexa::test::TempDataFolder folder;
    folder.WriteFile("General.ini", QString("[Database]\nVexaMainDriver=QPSQL\n"
                                            "VexaMainHost=127.0.0.1\nVexaMainPort=%1\n"
                                            "VexaMainDatabase=%2\nVexaMainUser=clerk\n")
                                        .arg(server.Port())
                                        .arg(name)
                                        .toUtf8());
    // Only the environment may give the password: no user's password file.
    const QByteArray passwordFile = folder.File("no-pgpass").toLocal8Bit();
    qputenv("PGPASSFILE", passwordFile);
    qunsetenv("PGPASSWORD");

    EXPECT_FALSE(Database::Connection(kMain, &error).isValid());
    EXPECT_TRUE(error.contains("no password supplied")) << error.toStdString();
    EXPECT_FALSE(Database::Exec(kMain, "SELECT 1"));

    Database::CloseThreadConnections();
    qputenv("PGPASSWORD", "Counter-7");
    EXPECT_TRUE(Database::Connection(kMain, &error).isValid()) << error.toStdString();
    EXPECT_TRUE(Database::Exec(kMain, "SELECT 1"));

    Database::CloseThreadConnections();
    qunsetenv("PGPASSWORD");
    qunsetenv("PGPASSFILE");
}

// Every start runs each CREATE TABLE IF NOT EXISTS again on a server database that exists. The
// server's notice that each is there already is no news, and standard error, where a start that
// waits says what it waits for, gets none of them; a server's warning still gets there.
TEST(DatabaseOnServer, ASchemaThatExistsWritesNoServerNoticeToStandardError)
{
    vexa::test::TempDataFolder folder;
    VEXA_USE_BACKEND(vexa::test::Backend::PostgreSql, folder.Path());
    const QStringList schema{"CREATE TABLE IF NOT EXISTS t (a INTEGER)",
                             "CREATE INDEX IF NOT EXISTS t_a ON t (a)"};
    ASSERT_TRUE(Database::EnsureSchema(kMain, schema));
    Database::CloseThreadConnections(); // a start opens its connections afresh

    testing::internal::CaptureStderr();
    const bool again = Database::EnsureSchema(kMain, schema).ok;
    const QString notices = QString::fromStdString(testing::internal::GetCapturedStderr());
    testing::internal::CaptureStderr();
    Database::Exec(kMain, "COMMIT"); // with no transaction open
    const QString warning = QString::fromStdString(testing::internal::GetCapturedStderr());
    Database::CloseThreadConnections();

    EXPECT_TRUE(again);
    EXPECT_FALSE(notices.contains("already exists")) << notices.toStdString();
    EXPECT_TRUE(warning.contains("there is no transaction in progress")) << warning.toStdString();
}

// The same cases on each database server.
using DatabaseOnBackend = vexa::test::BackendTest;
VEXA_INSTANTIATE_ON_BACKENDS(DatabaseOnBackend);

TEST_P(DatabaseOnBackend, BoundValuesAreStoredUnchanged)
{
    const TableSpec table{"t", {{"s", ColumnKind::LongText}, {"d", ColumnKind::DateTime}}, {}};
    ASSERT_TRUE(Database::Exec(kMain, Schema::CreateTable(kMain, table)));
    const QString tricky = QString::fromUtf8("O'Brien \"x\"; DROP TABLE t; -- \xe2\x82\xac");
    const QDateTime when(QDate(2026, 3, 5), QTime(9, 5, 3));
    ASSERT_TRUE(Database::Exec(kMain, "INSERT INTO t (s, d) VALUES (?, ?)",
                               {tricky, Database::ToDb(when)}));
    ASSERT_TRUE(Database::Exec(kMain, "INSERT INTO t (s, d) VALUES (?, ?)",
                               {QString("null date"), Database::ToDb(QDateTime())}));
    QList<std::pair<QString, QDateTime>> rows;
    ASSERT_TRUE(
        Database::Select(kMain, "SELECT s, d FROM t ORDER BY " + Schema::InsertionOrder(kMain), {},
                         [&](const QSqlQuery &q) {
                             rows.append({q.value(0).toString(), Database::DateFromDb(q.value(1))});
                             return true;
                         }));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].first, tricky);
    EXPECT_EQ(rows[0].second, when);
    EXPECT_FALSE(rows[1].second.isValid());
}

TEST_P(DatabaseOnBackend, ErrorsAreReportedNotThrown)
{
    const auto result = Database::Exec(kMain, "INSERT INTO missing VALUES (1)");
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.isEmpty());
}

TEST_P(DatabaseOnBackend, TwoThreadsWritingLoseNothing)
{
    ASSERT_TRUE(
        Database::EnsureSchema(kMain, {"CREATE TABLE IF NOT EXISTS t (w INTEGER, n INTEGER)"}));
    std::atomic<int> failures{0};
    QStringList errors;
    std::mutex errorLock;
    auto writer = [&](int who) {
        for (int i = 0; i < 1000; ++i) {
            // Every tenth write goes through a transaction, as engine write passes do.
            if (i % 10 == 0) {
                Transaction tx(kMain);
                auto r = Database::Exec(kMain, "INSERT INTO t VALUES (?, ?)", {who, i});
                if (!r || !tx.Commit()) {
                    ++failures;
                    std::lock_guard l(errorLock);
                    errors << r.error;
                }
                continue;
            }
            auto r = Database::Exec(kMain, "INSERT INTO t VALUES (?, ?)", {who, i});
            if (!r) {
                ++failures;
                std::lock_guard l(errorLock);
                errors << r.error;
            }
        }
    };
    std::thread a(writer, 1), b(writer, 2);
    a.join();
    b.join();
    EXPECT_EQ(failures.load(), 0) << errors.join("\n").toStdString();
    int count = 0;
    ASSERT_TRUE(Database::Select(kMain, "SELECT COUNT(*) FROM t", {}, [&](const QSqlQuery &q) {
        count = q.value(0).toInt();
        return false;
    }));
    EXPECT_EQ(count, 2000);
}

TEST_P(DatabaseOnBackend, UncommittedTransactionRollsBack)
{
    ASSERT_TRUE(Database::Exec(kMain, "CREATE TABLE t (a INTEGER)"));
    {
        Transaction tx(kMain);
        ASSERT_TRUE(tx.IsActive());
        ASSERT_TRUE(Database::Exec(kMain, "INSERT INTO t VALUES (1)"));
    }
    int count = -1;
    Database::Select(kMain, "SELECT COUNT(*) FROM t", {}, [&](const QSqlQuery &q) {
        count = q.value(0).toInt();
        return false;
    });
    EXPECT_EQ(count, 0);
}

// Work that hands data to another thread (an SMS to a modem) must wait until the data is
// committed: it runs after the outermost commit, and never for a transaction or savepoint that
// was rolled back.
TEST_P(DatabaseOnBackend, WorkAfterCommitRunsOnlyOnceTheOutermostTransactionCommits)
{
    QStringList done;
    const auto note = [&done](const QString &what) {
        return [&done, what] { done << what; };
    };
    Transaction::AfterCommit(kMain, note("no transaction: at once"));
    EXPECT_EQ(done, QStringList{"no transaction: at once"});
    done.clear();
    {
        Transaction outer(kMain);
        ASSERT_TRUE(outer.IsActive());
        Transaction::AfterCommit(kMain, note("outer"));
        {
            Transaction kept(kMain);
            ASSERT_TRUE(kept.IsActive());
            Transaction::AfterCommit(kMain, note("kept savepoint"));
            ASSERT_TRUE(kept.Commit());
        }
        {
            Transaction undone(kMain);
            ASSERT_TRUE(undone.IsActive());
            Transaction::AfterCommit(kMain, note("undone savepoint"));
            undone.Rollback();
        }
        EXPECT_TRUE(done.isEmpty()) << "nothing before the outer commit";
        ASSERT_TRUE(outer.Commit());
    }
    EXPECT_EQ(done, (QStringList{"outer", "kept savepoint"}));
    done.clear();
    {
        Transaction rolledBack(kMain);
        ASSERT_TRUE(rolledBack.IsActive());
        Transaction::AfterCommit(kMain, note("rolled back"));
    }
    Transaction::AfterCommit(kMain, note("after"));
    EXPECT_EQ(done, QStringList{"after"});
}

// The server's password is a General.ini setting: the file must not be readable by other users.
TEST(Database, AGeneralIniHoldingAPasswordIsKeptReadableByItsOwnerOnly)
{
    struct Case
    {
        const char *text;
        QFile::Permissions before;
        bool changed;
    };
    const auto shared = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    const auto own = QFile::ReadOwner | QFile::WriteOwner;
    const Case cases[] = {
        {"[Database]\nVexaExtDriver=QPSQL\nVexaExtPassword=s3cret\n", shared, true},
        {"[Database]\nVexaMainPassword=s3cret\n", own, false},
        {"[Database]\nVexaExtDriver=QPSQL\nVexaExtPassword=\n", shared, false},
        {"[Debug]\nDebugOn=1\n", shared, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        vexa::test::TempDataFolder folder;
        folder.WriteFile("General.ini", c.text);
        const QString ini = folder.File("General.ini");
        ASSERT_TRUE(QFile::setPermissions(ini, c.before));
        const QString note = Database::ProtectPasswordFile();
        EXPECT_EQ(!note.isEmpty(), c.changed) << note.toStdString();
        EXPECT_FALSE(note.contains("s3cret")) << "the password is never logged";
        const auto after
            = QFile::permissions(ini) & (shared | QFile::WriteGroup | QFile::WriteOther);
        EXPECT_EQ(after, c.changed ? own : c.before);
        // A later write of a setting keeps the file's mode.
        ASSERT_TRUE(vexa::platform::IniFile::Write(ini, "Debug", "DebugOn", "0"));
        EXPECT_EQ(QFile::permissions(ini) & (shared | QFile::WriteGroup | QFile::WriteOther),
                  after);
    }
}

TEST(Database, ANewDataFolderGetsANewConnection)
{
    {
        vexa::test::TempDataFolder first;
        ASSERT_TRUE(Database::Exec(kMain, "CREATE TABLE only_first (a INTEGER)"));
    }
    vexa::test::TempDataFolder second;
    EXPECT_TRUE(Database::Exec(kMain, "CREATE TABLE only_first (a INTEGER)"));
}

} // namespace

// A PC whose local zone is not the database server's keeps its local times: a shop in London
// writes 09:05 in summer and reads 09:05, and the table holds 09:05 as SQLite would, not the
// server's wall-clock time of that instant.
TEST_P(DatabaseOnBackend, DateTimesKeepTheLocalTimeOfAPCInAnotherZone)
{
    const QByteArray previous = qgetenv("TZ");
    qputenv("TZ", "Europe/London");
    tzset();
    Database::CloseThreadConnections();
    const TableSpec table{"t", {{"d", ColumnKind::DateTime}}, {}};
    ASSERT_TRUE(Database::Exec(kMain, Schema::CreateTable(kMain, table)));
    const QDateTime summer(QDate(2026, 6, 5), QTime(9, 5, 3));
    ASSERT_TRUE(Database::Exec(kMain, "INSERT INTO t (d) VALUES (?)", {Database::ToDb(summer)}));
    QDateTime read;
    QString stored;
    ASSERT_TRUE(
        Database::Select(kMain, "SELECT d, CAST(d AS TEXT) FROM t", {}, [&](const QSqlQuery &q) {
            read = Database::DateFromDb(q.value(0));
            stored = q.value(1).toString();
            return false;
        }));
    int selected = -1;
    ASSERT_TRUE(Database::Select(kMain, "SELECT COUNT(*) FROM t WHERE d >= ? AND d <= ?",
                                 {Database::ToDb(summer), Database::ToDb(summer)},
                                 [&](const QSqlQuery &q) {
                                     selected = q.value(0).toInt();
                                     return false;
                                 }));
    Database::CloseThreadConnections();
    if (previous.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", previous);
    tzset();
    EXPECT_EQ(read, summer);
    EXPECT_TRUE(stored.startsWith("2026-06-05") && stored.contains("09:05:03"))
        << stored.toStdString();
    EXPECT_EQ(selected, 1) << "bounds compare in local time too";
}

// A committed row must survive a power cut, not only a crash: every SQLite connection the program
// opens (the setting belongs to the connection, not the file) syncs each commit to the disk, in
// WAL mode, on the calling thread and on any other.
TEST(Database, SqliteConnectionsSyncEveryCommitToTheDisk)
{
    vexa::test::TempDataFolder folder;
    // "synchronous journal_mode" of the calling thread's connection; synchronous 2 is FULL.
    const auto settings = [](const QString &source) {
        QString shown;
        Database::Select(source, "PRAGMA synchronous", {}, [&](const QSqlQuery &q) {
            shown = q.value(0).toString();
            return false;
        });
        Database::Select(source, "PRAGMA journal_mode", {}, [&](const QSqlQuery &q) {
            shown += " " + q.value(0).toString();
            return false;
        });
        return shown;
    };
    for (const QString &source : {kMain, QString(Database::ExtSource)}) {
        EXPECT_EQ(settings(source), "2 wal") << source.toStdString();
        QString onAnotherThread;
        std::thread other([&] {
            onAnotherThread = settings(source);
            Database::CloseThreadConnections();
        });
        other.join();
        EXPECT_EQ(onAnotherThread, "2 wal") << source.toStdString();
    }
    Database::CloseThreadConnections();
}
