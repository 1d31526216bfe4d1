// A statement that waits on a lock another server session holds (a PC that lost its power in the
// middle of a write leaves that session in its transaction, its locks held): under
// ScopedLockWaits it says which session holds it up and runs again, alone or inside a
// transaction, until it goes through or the listener ends the wait. A wait on a session of this
// same program (its own threads) is not told.
#include "platform/database.h"
#include "platform/schema.h"
#include "support/backend.h"
#include "support/serverlockholder.h"

#include <QSqlError>
#include <gtest/gtest.h>

using namespace vexa::platform;

namespace {

const QString kMain = Database::MainSource;

class LockWaitsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VEXA_USE_BACKEND(vexa::test::Backend::PostgreSql, m_folder.Path());
        ASSERT_TRUE(Database::Exec(kMain, "CREATE TABLE \"Thing\" (\"ID\" INTEGER)"));
        m_other = vexa::test::OtherProgramsConnection(kMain, "other session");
        ASSERT_TRUE(m_other.open()) << m_other.lastError().text().toStdString();
        QSqlQuery pid(m_other);
        ASSERT_TRUE(pid.exec("SELECT pg_backend_pid()") && pid.next());
        m_otherPid = pid.value(0).toLongLong();
    }
    void TearDown() override
    {
        m_other.close();
        m_other = {};
        QSqlDatabase::removeDatabase("other session");
        Database::CloseThreadConnections();
    }

    // The other session begins a write on the table and leaves it open.
    void OtherSessionWrites()
    {
        QSqlQuery write(m_other);
        ASSERT_TRUE(write.exec("BEGIN") && write.exec("INSERT INTO \"Thing\" VALUES (1)"))
            << write.lastError().text().toStdString();
    }
    void OtherSessionCommits() { QSqlQuery(m_other).exec("COMMIT"); }

    const QString m_index = Schema::CreateIndex("Thing", "ThingByID", {"ID"});
    vexa::test::TempDataFolder m_folder;
    QSqlDatabase m_other;
    qint64 m_otherPid = 0;
};

} // namespace

// The index waits on the other session's write, alone and inside the schema's transaction: each
// time it gives up it tells which session holds it up, and it goes through once that session
// commits, with the wait's end told last.
TEST_F(LockWaitsTest, AWaitingStatementSaysWhichSessionHoldsItUpAndGoesOnOnceItLetsGo)
{
    const struct
    {
        const char *name;
        std::function<SqlResult()> run;
    } cases[] = {
        {"alone", [&] { return Database::Exec(kMain, m_index); }},
        {"in a transaction",
         [&] {
             return Database::EnsureSchema(kMain, {"SELECT 1", m_index, "SELECT 2"});
         }},
    };
    for (const auto &[name, run] : cases) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(Database::Exec(kMain, "DROP INDEX IF EXISTS \"ThingByID\""));
        OtherSessionWrites();
        std::vector<LockWait> told;
        SqlResult result;
        {
            const ScopedLockWaits waits([&](const LockWait &wait) {
                told.push_back(wait);
                if (!wait.holders.isEmpty())
                    OtherSessionCommits();
                return true;
            });
            result = run();
        }
        ASSERT_TRUE(result) << result.error.toStdString();
        ASSERT_GE(told.size(), 2u);
        const LockWait &waited = told[told.size() - 2];
        EXPECT_FALSE(waited.over);
        EXPECT_EQ(waited.dataSource, kMain);
        EXPECT_TRUE(waited.statement.startsWith("CREATE INDEX IF NOT EXISTS \"ThingByID\""))
            << waited.statement.toStdString();
        EXPECT_TRUE(
            waited.holders.startsWith(QStringLiteral("session %1 from 127.0.0.1:").arg(m_otherPid)))
            << waited.holders.toStdString();
        EXPECT_TRUE(waited.holders.contains("idle in transaction since"))
            << waited.holders.toStdString();
        EXPECT_TRUE(told.back().over);
        EXPECT_GE(told.back().waited, ScopedLockWaits::TryFor);
    }
}

// A listener that ends the wait fails the statement, and the transaction around it; the thread's
// connection works on, back to the server's own lock time-out once the scope has gone.
TEST_F(LockWaitsTest, AWaitItsListenerEndsFailsTheStatementAndLeavesTheConnectionWorking)
{
    OtherSessionWrites();
    for (const bool inTransaction : {false, true}) {
        SCOPED_TRACE(inTransaction ? "in a transaction" : "alone");
        int told = 0;
        const ScopedLockWaits waits([&](const LockWait &) {
            ++told;
            return false;
        });
        const SqlResult result = inTransaction ? Database::EnsureSchema(kMain, {m_index})
                                               : Database::Exec(kMain, m_index);
        EXPECT_FALSE(result);
        EXPECT_TRUE(result.error.contains("lock timeout")) << result.error.toStdString();
        EXPECT_EQ(told, 1);
    }
    QString timeout;
    ASSERT_TRUE(Database::Select(kMain, "SHOW lock_timeout", {}, [&](const QSqlQuery &row) {
        timeout = row.value(0).toString();
        return false;
    }));
    EXPECT_EQ(timeout, "0");
    OtherSessionCommits();
    EXPECT_TRUE(Database::Exec(kMain, m_index));
}
