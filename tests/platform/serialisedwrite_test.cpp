// Numbering "highest + 1" from several programs on one database: what lets two PCs share a
// PostgreSQL server without handing out one ID twice, and what a lost server connection does to
// a write in progress (nothing half written, the next statement works again).
#include "platform/database.h"
#include "platform/inifile.h"
#include "platform/notifier.h"
#include "platform/schema.h"
#include "platform/serialisedwrite.h"
#include "support/backend.h"
#include "support/commitcutproxy.h"
#include "support/pgserver.h"
#include "support/waituntil.h"

#include <QProcess>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <thread>

using namespace vexa::platform;
using vexa::test::Backend;

namespace {

const QString kMain = Database::MainSource;

qint64 Scalar(const QString &sql)
{
    qint64 value = -1;
    const SqlResult result = Database::Select(kMain, sql, {}, [&](const QSqlQuery &row) {
        value = row.value(0).toLongLong();
        return false;
    });
    EXPECT_TRUE(result) << result.error.toStdString();
    return value;
}

class SerialisedWriteTest : public vexa::test::BackendTest
{
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        if (IsSkipped())
            return;
        const TableSpec item{
            "Item", {{"ItemID", ColumnKind::Integer}, {"Writer", ColumnKind::Integer}}, {}};
        ASSERT_TRUE(Database::EnsureSchema(kMain, {Schema::CreateTable(kMain, item)}));
    }

    SqlResult AddItem(int writer, qint64 atLeast, qint64 *id = nullptr)
    {
        return SerialisedWrite::Run(kMain, "Item", [&] {
            qint64 next = 0;
            SqlResult result = SerialisedWrite::NextId(kMain, "Item", "ItemID", next, atLeast);
            if (id)
                *id = next;
            return result
                       ? Database::Exec(kMain, "INSERT INTO \"Item\" VALUES (?, ?)", {next, writer})
                       : result;
        });
    }
};

TEST_P(SerialisedWriteTest, TwoProcessesNumberingAtOnceHandOutEveryIdOnce)
{
    constexpr int perWriter = 150;
    QProcess first, second;
    for (auto [process, writer] : {std::pair{&first, 1}, std::pair{&second, 2}})
        process->start(ID_WRITER_PROCESS,
                       {m_dataFolder.Path(), QString::number(writer), QString::number(perWriter)});
    for (QProcess *process : {&first, &second}) {
        ASSERT_TRUE(process->waitForFinished(120000));
        EXPECT_EQ(process->exitCode(), 0) << process->readAllStandardError().toStdString();
    }
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM \"Item\""), 2 * perWriter) << "no row lost";
    EXPECT_EQ(Scalar("SELECT COUNT(DISTINCT \"ItemID\") FROM \"Item\""), 2 * perWriter)
        << "no ID handed out twice";
    EXPECT_EQ(Scalar("SELECT MAX(\"ItemID\") FROM \"Item\""), 2 * perWriter) << "no ID skipped";
}

TEST_P(SerialisedWriteTest, NextIdIsAboveTheTableAndAboveWhatTheCallerKnows)
{
    struct Case
    {
        qint64 atLeast;
        qint64 expected;
    };
    // The table is empty (IDs that start at 0 pass -1), then holds 0; the caller may know of a
    // higher ID (a deleted row).
    for (const Case &c : {Case{-1, 0}, Case{0, 1}, Case{0, 2}, Case{9, 10}, Case{3, 11}}) {
        qint64 id = 0;
        ASSERT_TRUE(AddItem(0, c.atLeast, &id));
        EXPECT_EQ(id, c.expected) << "at least " << c.atLeast;
    }
}

TEST_P(SerialisedWriteTest, FailedWorkWritesNothingAndIsNotRetried)
{
    int runs = 0;
    const SqlResult result = SerialisedWrite::Run(kMain, "Item", [&] {
        ++runs;
        SqlResult added = Database::Exec(kMain, "INSERT INTO \"Item\" VALUES (1, 1)");
        return added ? Database::Exec(kMain, "INSERT INTO \"Missing\" VALUES (1)") : added;
    });
    EXPECT_FALSE(result);
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_EQ(runs, 1) << "a plain error is not a reason to try again";
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM \"Item\""), 0);
}

TEST_P(SerialisedWriteTest, ARunInsideARunJoinsItsTransaction)
{
    // outerFails: the outer work fails after the inner one; innerFails: the inner work writes a
    // row, then fails.
    struct Case
    {
        bool innerFails;
        bool outerFails;
        qint64 rows; // what is written in the end
    };
    const Case cases[] = {{false, false, 2}, {false, true, 0}, {true, false, 1}, {true, true, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "inner fails " << c.innerFails << ", outer fails " << c.outerFails);
        ASSERT_TRUE(Database::Exec(kMain, "DELETE FROM \"Item\""));
        int innerRuns = 0;
        SqlResult inner;
        const SqlResult outer = SerialisedWrite::Run(kMain, "Outer", [&] {
            SqlResult added = Database::Exec(kMain, "INSERT INTO \"Item\" VALUES (1, 1)");
            inner = SerialisedWrite::Run(kMain, "Item", [&] {
                ++innerRuns;
                const SqlResult step = Database::Exec(kMain, "INSERT INTO \"Item\" VALUES (2, 2)");
                return step && c.innerFails ? Database::Exec(kMain, "INSERT INTO \"Missing\" "
                                                                    "VALUES (1)")
                                            : step;
            });
            // The outer row is still there after the inner rollback, and the transaction works.
            if (added)
                added = Database::Exec(kMain, "UPDATE \"Item\" SET \"Writer\" = 3 WHERE "
                                              "\"ItemID\" = 1");
            return added && c.outerFails ? Database::Exec(kMain, "SELECT * FROM \"Missing\"")
                                         : added;
        });
        EXPECT_EQ(bool(inner), !c.innerFails) << inner.error.toStdString();
        EXPECT_EQ(bool(outer), !c.outerFails) << outer.error.toStdString();
        EXPECT_EQ(innerRuns, 1);
        EXPECT_FALSE(Transaction::IsOpen(kMain)) << "the transaction ended";
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM \"Item\""), c.rows);
        if (c.rows == 1) {
            EXPECT_EQ(Scalar("SELECT \"Writer\" FROM \"Item\""), 3);
        }
    }
}

TEST_P(SerialisedWriteTest, TheInnerWritesWaitForTheOuterCommit)
{
    // Another connection (another thread) sees nothing until the outermost transaction commits.
    qint64 seenInside = -1;
    auto countElsewhere = [] {
        qint64 count = -1;
        std::thread reader([&] {
            Database::Select(kMain, "SELECT COUNT(*) FROM \"Item\"", {}, [&](const QSqlQuery &row) {
                count = row.value(0).toLongLong();
                return false;
            });
            Database::CloseThreadConnections();
        });
        reader.join();
        return count;
    };
    const SqlResult outer = SerialisedWrite::Run(kMain, "Outer", [&] {
        const SqlResult inner = SerialisedWrite::Run(kMain, "Item", [&] {
            return Database::Exec(kMain, "INSERT INTO \"Item\" VALUES (1, 1)");
        });
        seenInside = countElsewhere();
        return inner;
    });
    ASSERT_TRUE(outer) << outer.error.toStdString();
    EXPECT_EQ(seenInside, 0);
    EXPECT_EQ(countElsewhere(), 1);
}

VEXA_INSTANTIATE_ON_BACKENDS(SerialisedWriteTest);

// A lost server connection: the server ends this thread's session, as a restart or a network
// fault does.
class LostConnectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VEXA_USE_BACKEND(Backend::PostgreSql, m_folder.Path());
        ASSERT_TRUE(Database::Exec(kMain, "CREATE TABLE \"Item\" (\"ItemID\" INTEGER)"));
    }
    void EndSession()
    {
        const qint64 pid = Scalar("SELECT pg_backend_pid()");
        QString error;
        ASSERT_TRUE(vexa::test::PgServer::Shared().RunAdmin(
            QStringLiteral("SELECT pg_terminate_backend(%1, 10000)").arg(pid), &error))
            << error.toStdString();
    }

    vexa::test::TempDataFolder m_folder;
};

TEST_F(LostConnectionTest, TheNextStatementOpensANewConnection)
{
    EndSession();
    const SqlResult failed = Database::Exec(kMain, "INSERT INTO \"Item\" VALUES (1)");
    EXPECT_FALSE(failed);
    EXPECT_TRUE(failed.transient);
    EXPECT_TRUE(Database::Exec(kMain, "INSERT INTO \"Item\" VALUES (2)"));
    EXPECT_EQ(Scalar("SELECT SUM(\"ItemID\") FROM \"Item\""), 2);
}

TEST_F(LostConnectionTest, AnIdleConnectionLostBeforeATransactionIsReplacedAtItsStart)
{
    EndSession();
    Transaction transaction(kMain);
    ASSERT_TRUE(transaction.IsActive()) << transaction.Error().toStdString();
    ASSERT_TRUE(Database::Exec(kMain, "INSERT INTO \"Item\" VALUES (1)"));
    EXPECT_TRUE(transaction.Commit());
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM \"Item\""), 1);
}

TEST_F(LostConnectionTest, ATransactionLostHalfWayWritesNothingAndTheRestDoesNotRunOutsideIt)
{
    Transaction transaction(kMain);
    ASSERT_TRUE(transaction.IsActive());
    ASSERT_TRUE(Database::Exec(kMain, "INSERT INTO \"Item\" VALUES (1)"));
    EndSession();
    EXPECT_FALSE(Database::Exec(kMain, "INSERT INTO \"Item\" VALUES (2)"));
    EXPECT_FALSE(Database::Exec(kMain, "INSERT INTO \"Item\" VALUES (3)"))
        << "a new connection would write this outside the transaction";
    const SqlResult commit = transaction.Commit();
    EXPECT_FALSE(commit);
    EXPECT_TRUE(commit.transient);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM \"Item\""), 0);
}

// The server ends the session while its answer to a prepared statement of a transaction is on
// its way (another program taking the database over, a server restart): the answer and the
// session's end reach the client together, and the statement may even report success. The
// transaction went with the session: its later statements and its COMMIT fail as on a lost
// connection, none of them runs on a new connection, nothing of it is written and nothing waits
// for its commit.
TEST_F(LostConnectionTest, ATransactionWhoseSessionEndsWithAnAnswerOnItsWayFailsWhole)
{
    ASSERT_TRUE(Database::Exec(kMain, "INSERT INTO \"Item\" VALUES (1), (2)"));
    vexa::test::CommitCutProxy proxy(vexa::test::PgServer::Shared().Port());
    ASSERT_NE(proxy.StartInFrontOf(m_folder.Path()), 0);
    const qint64 session = Scalar("SELECT pg_backend_pid()");
    proxy.HoldAnswersUntilSessionEndsAfter("(101,");
    std::jthread ender([&] {
        if (vexa::test::WaitUntil([&] { return proxy.AnswerHeld(); }, std::chrono::seconds(30)))
            vexa::test::PgServer::Shared().RunAdmin(
                QStringLiteral("SELECT pg_terminate_backend(%1, 10000)").arg(session));
    });

    const QString update = "UPDATE \"Item\" SET \"ItemID\" = ? WHERE \"ItemID\" = ?";
    int handedOn = 0;
    SqlResult second, commit;
    {
        Transaction transaction(kMain);
        ASSERT_TRUE(transaction.IsActive());
        Transaction::AfterCommit(kMain, [&] { ++handedOn; });
        Database::Exec(kMain, update, {101, 1}); // its answer comes with the session's end
        second = Database::Exec(kMain, update, {102, 2});
        commit = transaction.Commit();
    }
    ender.join();
    ASSERT_TRUE(proxy.AnswerHeld());
    EXPECT_FALSE(second) << "a new connection would write it outside the transaction";
    EXPECT_FALSE(commit);
    EXPECT_TRUE(commit.transient) << "nothing written: trying again is safe";
    EXPECT_EQ(handedOn, 0);
    EXPECT_EQ(Scalar("SELECT SUM(\"ItemID\") FROM \"Item\""), 3) << "both rows as they were";
}

TEST_F(LostConnectionTest, ASerialisedWriteRunsAgainAfterALostConnection)
{
    int runs = 0;
    const SqlResult result = SerialisedWrite::Run(kMain, "Item", [&]() -> SqlResult {
        if (++runs == 1)
            EndSession();
        return Database::Exec(kMain, "INSERT INTO \"Item\" VALUES (?)", {runs});
    });
    EXPECT_TRUE(result) << result.error.toStdString();
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(Scalar("SELECT SUM(\"ItemID\") FROM \"Item\""), 2) << "only the second run written";
}

TEST_F(LostConnectionTest, AnOuterRetryRunsTheInnerWorkAgain)
{
    int outerRuns = 0;
    int innerRuns = 0;
    const SqlResult result = SerialisedWrite::Run(kMain, "Outer", [&]() -> SqlResult {
        ++outerRuns;
        return SerialisedWrite::Run(kMain, "Item", [&]() -> SqlResult {
            if (++innerRuns == 1)
                EndSession();
            return Database::Exec(kMain, "INSERT INTO \"Item\" VALUES (?)", {innerRuns});
        });
    });
    EXPECT_TRUE(result) << result.error.toStdString();
    EXPECT_EQ(outerRuns, 2);
    EXPECT_EQ(innerRuns, 2);
    EXPECT_EQ(Scalar("SELECT SUM(\"ItemID\") FROM \"Item\""), 2) << "only the second run written";
}

TEST_F(LostConnectionTest, ARetryLoopEndsAndReportsTheDriversText)
{
    int runs = 0;
    const SqlResult result = SerialisedWrite::Run(kMain, "Item", [&]() -> SqlResult {
        ++runs;
        EndSession();
        return Database::Exec(kMain, "INSERT INTO \"Item\" VALUES (1)");
    });
    EXPECT_FALSE(result);
    EXPECT_EQ(runs, SerialisedWrite::Attempts);
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM \"Item\""), 0);
}

// The server took the COMMIT but its answer was lost with the connection. Running the work again
// would write it twice (a received SMS answered twice): the write is found committed instead, the
// work runs once and what waited for the commit is done once. A plain transaction's Commit says
// it was written too.
TEST_F(LostConnectionTest, ACommitWhoseAnswerIsLostIsFoundWrittenAndNotRunAgain)
{
    vexa::test::CommitCutProxy proxy(vexa::test::PgServer::Shared().Port());
    const int port = proxy.Start();
    ASSERT_GT(port, 0);
    ASSERT_TRUE(IniFile::Write(m_folder.File("General.ini"), "Database", "VexaMainPort",
                               QString::number(port)));
    Database::ReloadConfig();

    proxy.CutAfterCommitFollowing("INSERT INTO \"Item\"");
    int runs = 0;
    int handedOn = 0;
    const SqlResult result = SerialisedWrite::Run(kMain, "Item", [&] {
        ++runs;
        Transaction::AfterCommit(kMain, [&] { ++handedOn; });
        return Database::Exec(kMain, "INSERT INTO \"Item\" VALUES (?)", {runs});
    });
    ASSERT_EQ(proxy.Cuts(), 1);
    EXPECT_TRUE(result) << result.error.toStdString();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(handedOn, 1);

    proxy.CutAfterCommitFollowing("DELETE FROM \"Item\"");
    {
        Transaction transaction(kMain);
        ASSERT_TRUE(Database::Exec(kMain, "DELETE FROM \"Item\" WHERE \"ItemID\" = 1"));
        ASSERT_TRUE(Database::Exec(kMain, "INSERT INTO \"Item\" VALUES (7)"));
        const SqlResult commit = transaction.Commit();
        ASSERT_EQ(proxy.Cuts(), 2);
        EXPECT_TRUE(commit) << commit.error.toStdString();
    }
    EXPECT_EQ(Scalar("SELECT SUM(\"ItemID\") FROM \"Item\""), 7);
}

TEST_F(LostConnectionTest, AConnectionThatCannotBeReopenedIsReportedOnceThroughTheNotifier)
{
    RecordingNotifier notices;
    Notifier::Install(&notices);
    const QString database = Database::Config(kMain).databaseName;
    EndSession();
    QString error;
    ASSERT_TRUE(vexa::test::PgServer::Shared().RunAdmin("DROP DATABASE " + database, &error))
        << error.toStdString();
    EXPECT_FALSE(Database::Exec(kMain, "INSERT INTO \"Item\" VALUES (1)")) << "finds it lost";
    EXPECT_FALSE(Database::Exec(kMain, "INSERT INTO \"Item\" VALUES (2)")) << "cannot reopen";
    EXPECT_FALSE(Database::Exec(kMain, "INSERT INTO \"Item\" VALUES (3)")) << "tries once more";
    Notifier::Install(nullptr);
    ASSERT_EQ(notices.Texts().size(), 1) << notices.Texts().join('\n').toStdString();
    EXPECT_TRUE(notices.Texts()[0].contains("\"Vexa Main\""));
    EXPECT_TRUE(notices.Texts()[0].contains(database));
}

} // namespace
