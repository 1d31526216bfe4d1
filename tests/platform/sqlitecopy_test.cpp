// A backup is worth only what can be restored from it. A copy of the live database must be one
// consistent moment of it however much the engines write meanwhile, a cancelled or failed copy
// must leave nothing that looks like a backup, a file that is not a sound Vexa database must be
// refused before it can replace anything, and a restored database must not be mixed with the
// write-ahead log of the database it replaces.
#include "platform/database.h"
#include "platform/sqlitecopy.h"
#include "support/sqlitefile.h"
#include "support/tempdatafolder.h"
#include "support/waituntil.h"

#include <QDir>
#include <QFile>
#include <atomic>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

using vexa::platform::Database;
using vexa::platform::SqliteCopy;

namespace {

const QString Main = QString::fromLatin1(Database::MainSource);

// The numbers of table T in a database file.
QList<int> Numbers(const QString &file)
{
    return vexa::test::SqliteNumbers(file, "SELECT n FROM T ORDER BY n");
}

void ExpectCopied(const SqliteCopy::Result &result)
{
    EXPECT_TRUE(result.ok) << result.error.toStdString();
}

QList<int> OneTo(int last)
{
    QList<int> numbers;
    for (int n = 1; n <= last; ++n)
        numbers << n;
    return numbers;
}

class SqliteCopyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Enough pages for a copy of many steps.
        ASSERT_TRUE(Database::Exec(Main, "CREATE TABLE T (n INTEGER)"));
        ASSERT_TRUE(Database::Exec(Main, "CREATE TABLE Filler (text TEXT)"));
        // SetUp fills Filler with 3000 rows of 2000-character text (printf pads each number to
        // 2000 digits), about 6 MB. A copy of that takes several progress steps, and the threaded
        // test depends on having steps to write between.
        ASSERT_TRUE(Database::Exec(Main, "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                         "FROM c WHERE i < 3000) INSERT INTO Filler "
                                         "SELECT printf('%.2000d', i) FROM c"));
        m_live = SqliteCopy::LiveFile(Main);
    }
    // This thread's connections are closed before the fixture's members, the temporary folder
    // among them, are destroyed, so no connection still holds the database files open then.
    void TearDown() override { Database::CloseThreadConnections(); }

    void Number(int from, int to)
    {
        for (int n = from; n <= to; ++n)
            ASSERT_TRUE(Database::Exec(Main, "INSERT INTO T VALUES (?)", {n}));
    }
    // Only plain files are listed, sorted by name. Comparing with an earlier listing shows any
    // temporary or half-written file a copy left behind.
    QStringList Files() const { return QDir(m_folder.Path()).entryList(QDir::Files, QDir::Name); }

    vexa::test::TempDataFolder m_folder;
    QString m_live;
};

TEST_F(SqliteCopyTest, TheLiveDatabaseIsTheMainSourcesFile)
{
    EXPECT_EQ(m_live, m_folder.File("VexaMain.db"));
    EXPECT_EQ(SqliteCopy::StagedFile(Main), m_folder.File("VexaMain.db.restore"));
}

TEST_F(SqliteCopyTest, ACopyIsTheMomentItBeganWhileAnotherThreadWrites)
{
    std::atomic<int> written{0};
    std::atomic<bool> copyUnderWay{false};
    QString writeError;
    std::thread writer([&] {
        // The writer adds rows 1 to 100 freely, then stops before row 101 until the copy is under
        // way. The copy's first step lets it go and waits until row 1000 is in, so rows 101 to
        // 1000 are all written while the copy is running.
        for (int n = 1; n <= 1000; ++n) {
            if (n == 101)
                vexa::test::WaitUntil([&] { return copyUnderWay.load(); });
            const auto result = Database::Exec(Main, "INSERT INTO T VALUES (?)", {n});
            if (!result) {
                writeError = result.error;
                return;
            }
            written = n;
        }
    });
    // The guard releases and joins the writer even when an ASSERT leaves the test early. Without
    // it the writer would wait at row 101, and the thread would be destroyed still joinable, which
    // calls std::terminate.
    const struct Join
    {
        std::thread &thread;
        std::atomic<bool> &release;
        ~Join()
        {
            release = true;
            thread.join();
        }
    } join{writer, copyUnderWay};
    // This waits for 100 rows or for an error, so a failing insert ends the wait instead of
    // running into the timeout.
    ASSERT_TRUE(vexa::test::WaitUntil([&] { return written >= 100 || !writeError.isEmpty(); }));
    ASSERT_EQ(writeError, "");

    int steps = 0;
    const QString archive = m_folder.File("archive.db");
    // The callback receives progress as done and total, and returns true to carry on. A false
    // return cancels the copy, as the cancel test shows.
    const auto result = SqliteCopy::Copy(m_live, archive, [&](int done, int total) {
        EXPECT_LE(done, total);
        // After the first step every other row is written while the rest is copied.
        if (++steps == 1) {
            copyUnderWay = true;
            EXPECT_TRUE(vexa::test::WaitUntil([&] { return written == 1000; }));
        }
        return true;
    });
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    // More than two steps proves the copy ran in pieces with writes in between. Even so, the
    // archive holds exactly rows 1 to 100.
    EXPECT_GT(steps, 2);
    EXPECT_EQ(SqliteCopy::Check(archive, {"T", "Filler"}), "");
    EXPECT_EQ(Numbers(archive), OneTo(100)) << "a whole prefix: the rows of the moment it began";
    EXPECT_EQ(Numbers(m_live), OneTo(1000));
    EXPECT_FALSE(QFile::exists(archive + "-wal")) << "the copy is a file of its own";
    EXPECT_FALSE(QFile::exists(archive + "-journal"));
}

TEST_F(SqliteCopyTest, ACopyReplacesTheTargetAndAStaleLogBesideIt)
{
    Number(1, 3);
    const QString archive = m_folder.File("archive.db");
    ExpectCopied(SqliteCopy::Copy(m_live, archive));
    Number(4, 5);
    // The live log is placed beside the archive as a stale log. If it were left there, SQLite
    // could apply it to the new archive file.
    QFile::copy(m_live + "-wal", archive + "-wal");
    const auto again = SqliteCopy::Copy(m_live, archive);
    ASSERT_TRUE(again.ok) << again.error.toStdString();
    EXPECT_FALSE(QFile::exists(archive + "-wal"));
    EXPECT_EQ(Numbers(archive), OneTo(5));
    // Apart from the live database and its own -shm and -wal files, only the archive may remain:
    // no temporary copy file.
    EXPECT_EQ(Files(),
              (QStringList{"VexaMain.db", "VexaMain.db-shm", "VexaMain.db-wal", "archive.db"}));
}

TEST_F(SqliteCopyTest, ACancelledCopyLeavesNoFileAndTheTargetAsItWas)
{
    Number(1, 3);
    const QStringList before = Files();
    const QString archive = m_folder.File("archive.db");
    // Returning false at the first step cancels before anything is written. The second run checks
    // that an existing target keeps its bytes.
    auto cancelled = SqliteCopy::Copy(m_live, archive, [](int, int) { return false; });
    EXPECT_FALSE(cancelled.ok);
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_EQ(Files(), before);

    m_folder.WriteFile("archive.db", "the earlier backup");
    cancelled = SqliteCopy::Copy(m_live, archive, [](int, int) { return false; });
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_EQ(m_folder.ReadFile("archive.db"), "the earlier backup");
}

TEST_F(SqliteCopyTest, AFailedCopySaysWhyAndLeavesNothing)
{
    // The INI text serves as a file that exists but is no database. It is written before the
    // folder listing is taken, so it is part of what must remain.
    m_folder.WriteFile("General.ini", "[Debug]\r\nDebugOn=1\r\n");
    const QStringList before = Files();
    const struct
    {
        const char *name;
        QString source;
        QString target;
        const char *why;
    } cases[] = {
        {"no source", m_folder.File("missing.db"), m_folder.File("copy.db"), "no database file"},
        {"not a database", m_folder.File("General.ini"), m_folder.File("copy.db"),
         "not a database"},
        {"no target folder", m_live, m_folder.File("gone/copy.db"), "cannot be written"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = SqliteCopy::Copy(c.source, c.target);
        EXPECT_FALSE(result.ok);
        EXPECT_FALSE(result.cancelled);
        EXPECT_TRUE(result.error.contains(c.why)) << result.error.toStdString();
        EXPECT_EQ(Files(), before) << "nothing left behind";
    }
}

TEST_F(SqliteCopyTest, CheckRefusesWhatIsNoSoundDatabaseWithTheTables)
{
    Number(1, 3);
    const QString sound = m_folder.File("sound.db");
    ExpectCopied(SqliteCopy::Copy(m_live, sound));
    m_folder.WriteFile("text.db", "VexaMain.db is not this text\n");
    m_folder.WriteFile("empty.db", "");
    // The truncated file keeps the first half of a sound copy's bytes.
    QByteArray bytes = m_folder.ReadFile("sound.db");
    m_folder.WriteFile("truncated.db", bytes.left(bytes.size() / 2));
    QByteArray damaged = bytes;
    // With 4096-byte pages, this changes offset 100 of every page after the first, past each
    // page's start. The header on page one stays whole, so the file still opens as a database and
    // only a deeper check finds the damage.
    for (qsizetype i = 4096; i < damaged.size(); i += 4096)
        damaged[i + 100] = char(0x5A); // a byte in the middle of each page but the first
    m_folder.WriteFile("damaged.db", damaged);

    const struct
    {
        const char *file;
        QStringList tables;
        const char *why; // empty when the file passes
    } cases[] = {
        {"sound.db", {"T", "Filler"}, ""},      {"sound.db", {"T", "User"}, "has no table User"},
        {"missing.db", {}, "no database file"}, {"text.db", {}, "not a database"},
        {"empty.db", {}, "not a database"},     {"truncated.db", {}, "damaged"},
        {"damaged.db", {}, "damaged"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const QString why = SqliteCopy::Check(m_folder.File(c.file), c.tables);
        // An empty why means the file must pass with no message at all.
        if (*c.why == 0)
            EXPECT_EQ(why, "");
        else
            EXPECT_TRUE(why.contains(c.why)) << why.toStdString();
    }
}

TEST_F(SqliteCopyTest, AStagedRestoreReplacesTheLiveFileAndItsLog)
{
    Number(1, 2);
    const QString archive = m_folder.File("archive.db");
    ExpectCopied(SqliteCopy::Copy(m_live, archive));

    // The live database moves on; its last writes wait in its write-ahead log when the program
    // stops without a checkpoint.
    ASSERT_TRUE(Database::Exec(Main, "PRAGMA wal_autocheckpoint=0"));
    Number(3, 50);
    const QByteArray log = m_folder.ReadFile("VexaMain.db-wal");
    ASSERT_FALSE(log.isEmpty());
    Database::CloseThreadConnections();
    m_folder.WriteFile("VexaMain.db-wal", log);

    bool failed = true;
    // With nothing staged there is nothing to report, and failed is set to false.
    EXPECT_EQ(SqliteCopy::PutStagedInPlace(Main, &failed), "") << "nothing staged yet";
    EXPECT_FALSE(failed);
    ExpectCopied(SqliteCopy::Copy(archive, SqliteCopy::StagedFile(Main)));
    const QString said = SqliteCopy::PutStagedInPlace(Main, &failed);
    EXPECT_FALSE(failed);
    EXPECT_TRUE(said.contains("now in use")) << said.toStdString();
    EXPECT_FALSE(QFile::exists(SqliteCopy::StagedFile(Main)));
    // The live log is gone, so rows 3 to 50 from the replaced database are not replayed onto the
    // restored file, which holds only rows 1 and 2.
    EXPECT_FALSE(QFile::exists(m_live + "-wal"));
    EXPECT_EQ(SqliteCopy::Check(m_live, {"T"}), "");
    EXPECT_EQ(Numbers(m_live), OneTo(2));
    // Backups and what is restored from them are their owner's alone, as the database is.
    for (const QString &file : {archive, m_live}) {
        struct stat info{};
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &info), 0);
        // Only the permission bits are compared: read and write for the owner, nothing for anyone
        // else.
        EXPECT_EQ(info.st_mode & 0777, 0600u) << file.toStdString();
    }
}

} // namespace
