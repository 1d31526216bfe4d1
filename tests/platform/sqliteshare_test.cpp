// An SQLite file on a network or FUSE file system, which several PCs reach: it is used with the
// rollback journal, which needs only file locks, never in WAL mode, whose shared-memory index only
// one host's processes share. A file left in WAL mode keeps every commit of its -wal. A connection
// whose file fails with an I/O error is opened again, and a transaction on it fails whole.
#include "platform/database.h"
#include "platform/sharedfilesystem.h"
#include "stalefilehandles.h"
#include "support/backend.h"
#include "support/tempdatafolder.h"

#include <QFile>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <sqlite3.h>

using vexa::platform::Database;
using vexa::platform::FileSystemKindForTests;
using vexa::platform::Transaction;

namespace {

const QString kMain = Database::MainSource;

QString JournalMode()
{
    QString mode;
    Database::Select(kMain, "PRAGMA journal_mode", {}, [&](const QSqlQuery &q) {
        mode = q.value(0).toString();
        return false;
    });
    return mode;
}

int Count(const QString &table)
{
    int count = -1;
    Database::Select(kMain, QStringLiteral("SELECT COUNT(*) FROM %1").arg(table), {},
                     [&](const QSqlQuery &q) {
                         count = q.value(0).toInt();
                         return false;
                     });
    return count;
}

// The file's read and write versions in its header: 2 for WAL mode, 1 for the rollback journal.
QByteArray HeaderVersions(const QString &file)
{
    QFile header(file);
    return header.open(QIODevice::ReadOnly) ? header.read(20).mid(18, 2) : QByteArray();
}

// A database whose last commits are still in its -wal, as a program in WAL mode leaves it when it
// is killed: the files are copied while their writer still has them open.
void LeaveInWalModeWithCommitsInItsWal(const vexa::test::TempDataFolder &copyTo, int rows)
{
    vexa::test::TempDataFolder writerFolder;
    const QByteArray file = QFile::encodeName(writerFolder.File("VexaMain.db"));
    sqlite3 *writer = nullptr;
    ASSERT_EQ(sqlite3_open(file.constData(), &writer), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(writer,
                           "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; "
                           "CREATE TABLE t(n INTEGER);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    for (int i = 0; i < rows; ++i)
        ASSERT_EQ(sqlite3_exec(writer, "INSERT INTO t VALUES (1)", nullptr, nullptr, nullptr),
                  SQLITE_OK);
    for (const char *suffix : {"", "-wal", "-shm"})
        ASSERT_TRUE(QFile::copy(writerFolder.File(QStringLiteral("VexaMain.db") + suffix),
                                copyTo.File(QStringLiteral("VexaMain.db") + suffix)));
    sqlite3_close(writer);
    ASSERT_GT(QFile(copyTo.File("VexaMain.db-wal")).size(), 0) << "the commits were checkpointed";
}

} // namespace

TEST(SqliteOnAShare, AFileThereUsesTheRollbackJournalAndOneLeftInWalModeKeepsEveryCommit)
{
    const struct
    {
        const char *what;
        bool shared;
        bool leftInWalMode;
        const char *mode;
        const char *header;
    } cases[] = {
        {"a new file on a local disk", false, false, "wal", "\x02\x02"},
        {"a new file on a share", true, false, "delete", "\x01\x01"},
        {"a file left in WAL mode, on a share", true, true, "delete", "\x01\x01"},
        {"a file left in WAL mode, on a local disk", false, true, "wal", "\x02\x02"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        vexa::test::TempDataFolder folder;
        const QString file = folder.File("VexaMain.db");
        if (c.leftInWalMode)
            LeaveInWalModeWithCommitsInItsWal(folder, 50);
        const FileSystemKindForTests kind(c.shared);
        if (!c.leftInWalMode) {
            ASSERT_TRUE(Database::Exec(kMain, "CREATE TABLE t(n INTEGER)"));
        }
        EXPECT_EQ(JournalMode(), c.mode);
        EXPECT_EQ(Count("t"), c.leftInWalMode ? 50 : 0);
        ASSERT_TRUE(Database::Exec(kMain, "INSERT INTO t VALUES (2)"));
        Database::CloseThreadConnections();
        EXPECT_EQ(HeaderVersions(file), QByteArray(c.header));
        if (c.shared) {
            EXPECT_FALSE(QFile::exists(file + "-wal")) << "a -wal is left beside the file";
        }
        EXPECT_EQ(Count("t"), c.leftInWalMode ? 51 : 1);
        Database::CloseThreadConnections();
    }
}

// The share's server restarted or replaced the file: the handles open until then fail each read
// and write. The statement that meets it fails (a failure that may pass when tried again); the
// next one opens the file anew and goes through.
TEST(SqliteOnAShare, AConnectionWhoseFileFailedIsOpenedAgainForTheNextStatement)
{
    vexa::test::TempDataFolder folder;
    const FileSystemKindForTests shared(true);
    const vexa::test::StaleFileHandles handles;
    ASSERT_TRUE(Database::Exec(kMain, "CREATE TABLE t(n INTEGER)"));
    ASSERT_TRUE(Database::Exec(kMain, "INSERT INTO t VALUES (1)"));
    vexa::test::StaleFileHandles::MakeOpenHandlesStale();
    const auto failed = Database::Select(kMain, "SELECT COUNT(*) FROM t", {},
                                         [](const QSqlQuery &) { return false; });
    EXPECT_FALSE(failed);
    EXPECT_TRUE(failed.transient);
    EXPECT_TRUE(failed.error.contains("I/O error")) << failed.error.toStdString();
    EXPECT_EQ(Count("t"), 1);
    EXPECT_TRUE(Database::Exec(kMain, "INSERT INTO t VALUES (2)"));
    EXPECT_EQ(Count("t"), 2);
    Database::CloseThreadConnections();
}

// A transaction whose file fails midway fails whole: its later statements and its commit fail,
// nothing of it is in the file, and the thread's next write goes through on a new connection.
TEST(SqliteOnAShare, ATransactionWhoseFileFailsMidwayFailsWhole)
{
    vexa::test::TempDataFolder folder;
    const FileSystemKindForTests shared(true);
    const vexa::test::StaleFileHandles handles;
    ASSERT_TRUE(Database::Exec(kMain, "CREATE TABLE a(n INTEGER)"));
    ASSERT_TRUE(Database::Exec(kMain, "CREATE TABLE b(n INTEGER)"));
    {
        Transaction transaction(kMain);
        ASSERT_TRUE(transaction.IsActive());
        ASSERT_TRUE(Database::Exec(kMain, "INSERT INTO a VALUES (1)"));
        vexa::test::StaleFileHandles::MakeOpenHandlesStale();
        EXPECT_FALSE(Database::Exec(kMain, "INSERT INTO b VALUES (1)"));
        EXPECT_FALSE(Database::Exec(kMain, "INSERT INTO a VALUES (2)"));
        EXPECT_FALSE(transaction.Commit());
    }
    EXPECT_EQ(Count("a"), 0);
    EXPECT_EQ(Count("b"), 0);
    EXPECT_TRUE(Database::Exec(kMain, "INSERT INTO a VALUES (3)"));
    EXPECT_EQ(Count("a"), 1);
    Database::CloseThreadConnections();
}
