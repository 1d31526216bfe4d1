// One program per main database: the lock a program holds on its data source while it runs, on
// both backends; what becomes of it when a server drops the connection that held it; and the
// session a PC that lost its power leaves holding it on the server.
#include "platform/database.h"
#include "platform/datasourcelock.h"
#include "platform/inifile.h"
#include "support/backend.h"
#include "support/commitcutproxy.h"
#include "support/pgserver.h"
#include "support/serverlockholder.h"

#include <gtest/gtest.h>
#include <unistd.h>

using namespace vexa::platform;
using State = DataSourceLock::State;
using namespace std::chrono_literals;

namespace {

const QString kMain = Database::MainSource;

using DataSourceLockTest = vexa::test::BackendTest;

// A second holder is refused while the first holds the lock, on SQLite also from a second data
// folder that names the same file by its path; once the first lets go, the lock is free again.
TEST_P(DataSourceLockTest, IsHeldByOneHolderAtATime)
{
    auto first = std::make_unique<DataSourceLock>(kMain);
    ASSERT_EQ(first->Take().state, State::Held);
    EXPECT_EQ(DataSourceLock(kMain).Take().state, State::HeldElsewhere);
    EXPECT_EQ(first->Keep().state, State::Held);

    if (CurrentBackend() == vexa::test::Backend::Sqlite) {
        const QString file = Database::Config(kMain).databaseName;
        EXPECT_TRUE(DataSourceLock::Where(kMain).endsWith("VexaMain.db"));
        vexa::test::TempDataFolder other; // installed as the data folder until it goes
        ASSERT_TRUE(
            IniFile::Write(other.File("General.ini"), "Database", "VexaMainDatabase", file));
        Database::ReloadConfig();
        EXPECT_EQ(DataSourceLock(kMain).Take().state, State::HeldElsewhere);
    } else {
        EXPECT_TRUE(DataSourceLock::Where(kMain).startsWith("database \""));
    }
    Database::ReloadConfig();

    first.reset();
    DataSourceLock second(kMain);
    EXPECT_EQ(second.Take().state, State::Held);
}

VEXA_INSTANTIATE_ON_BACKENDS(DataSourceLockTest);

using vexa::test::MainLockHolderPid;
using vexa::test::WaitUntilSessionSilent;

class DataSourceLockOnServer : public ::testing::Test
{
protected:
    void SetUp() override { VEXA_USE_BACKEND(vexa::test::Backend::PostgreSql, m_folder.Path()); }
    // The lock's connections log in as that database user from now on.
    void ConnectAs(const QString &user)
    {
        ASSERT_TRUE(IniFile::Write(m_folder.File("General.ini"), "Database", "VexaMainUser", user));
        Database::ReloadConfig();
    }

    vexa::test::TempDataFolder m_folder;
};

// The server's lock goes with its connection. Keep() takes it again on a new one; when another
// holder took it in the meantime, Keep() says so.
TEST_F(DataSourceLockOnServer, ALockLostWithItsConnectionIsTakenAgainOrFoundTaken)
{
    const auto endHolder = [] {
        QString error;
        ASSERT_TRUE(vexa::test::PgServer::Shared().RunAdmin(
            QStringLiteral("SELECT pg_terminate_backend(pid, 10000) FROM pg_locks WHERE "
                           "locktype = 'advisory' AND objsubid = 2 AND granted AND database = "
                           "(SELECT oid FROM pg_database WHERE datname = '%1')")
                .arg(Database::Config(kMain).databaseName),
            &error))
            << error.toStdString();
    };
    DataSourceLock lock(kMain);
    ASSERT_EQ(lock.Take().state, State::Held);
    EXPECT_TRUE(lock.NeedsKeeping());

    endHolder();
    EXPECT_EQ(lock.Keep().state, State::Held) << "taken again on a new connection";
    EXPECT_EQ(DataSourceLock(kMain).Take().state, State::HeldElsewhere);

    endHolder();
    DataSourceLock other(kMain);
    ASSERT_EQ(other.Take().state, State::Held);
    EXPECT_EQ(lock.Keep().state, State::HeldElsewhere);
}

// A holder that checks its lock is named by where it connects from. One whose session has been
// silent past the limit (a PC that lost its power keeps its session open on the server) has its
// session ended, and the lock is taken.
TEST_F(DataSourceLockOnServer, ASessionSilentPastTheLimitIsEndedAndALiveOneNamed)
{
    DataSourceLock gone(kMain);
    ASSERT_EQ(gone.Take().state, State::Held);
    const qint64 pid = MainLockHolderPid();
    ASSERT_NE(pid, 0);

    const DataSourceLock::Report refused = DataSourceLock(kMain).Take();
    EXPECT_EQ(refused.state, State::HeldElsewhere);
    EXPECT_TRUE(refused.holder.startsWith("127.0.0.1:")) << refused.holder.toStdString();
    EXPECT_TRUE(refused.error.isEmpty()) << refused.error.toStdString();

    ASSERT_TRUE(WaitUntilSessionSilent(pid, 2s));
    DataSourceLock taker(kMain, 2s);
    const DataSourceLock::Report taken = taker.Take();
    ASSERT_EQ(taken.state, State::Held) << taken.error.toStdString();
    EXPECT_TRUE(taken.endedSession.contains(QStringLiteral("Ended session %1 ").arg(pid)))
        << taken.endedSession.toStdString();
    EXPECT_TRUE(taken.endedSession.contains("from 127.0.0.1:")) << taken.endedSession.toStdString();
    EXPECT_TRUE(taken.endedSession.contains("silent since")) << taken.endedSession.toStdString();
    EXPECT_NE(MainLockHolderPid(), pid);
    // Were the program whose session was ended still running, it would find the lock taken.
    EXPECT_EQ(gone.Keep().state, State::HeldElsewhere);
}

// A silent session that this database user may not look at, or may not end (another user's;
// ending needs the same user, a superuser or pg_signal_backend), is left alone and the start is
// told why.
TEST_F(DataSourceLockOnServer, ASilentSessionThisUserMayNotSeeOrEndIsLeftAndSaidSo)
{
    const QString clerk = QStringLiteral("vexa_clerk_%1").arg(::getpid());
    vexa::test::PgServer &server = vexa::test::PgServer::Shared();
    ASSERT_TRUE(
        server.RunAdmin(QStringLiteral("DROP ROLE IF EXISTS %1; CREATE ROLE %1 LOGIN").arg(clerk)));

    DataSourceLock holder(kMain); // the server's superuser
    ASSERT_EQ(holder.Take().state, State::Held);
    const qint64 pid = MainLockHolderPid();
    ASSERT_TRUE(WaitUntilSessionSilent(pid, 1s));
    ConnectAs(clerk);
    const struct
    {
        const char *grant; // what the clerk is given first
        const char *error;
    } cases[] = {
        {nullptr, "may not see how long the session has been silent"},
        {"GRANT pg_read_all_stats TO %1", "the server refused to end it: "},
    };
    for (const auto &[grant, error] : cases) {
        SCOPED_TRACE(grant ? grant : "nothing");
        if (grant) {
            ASSERT_TRUE(server.RunAdmin(QString::fromLatin1(grant).arg(clerk)));
        }
        const DataSourceLock::Report report = DataSourceLock(kMain, 1s).Take();
        EXPECT_EQ(report.state, State::HeldElsewhere);
        EXPECT_TRUE(report.error.contains(error)) << report.error.toStdString();
        EXPECT_FALSE(report.holder.isEmpty());
        EXPECT_EQ(MainLockHolderPid(), pid);
    }
    ConnectAs("postgres");
    server.RunAdmin("DROP ROLE " + clerk);
}

// A connection lost on the way (the network, not the server, failed) leaves the session that
// held the lock on the server, silent. The holder finds its own earlier session holding the lock
// and ends it at once: it does not take it for another program and stop.
TEST_F(DataSourceLockOnServer, ItsOwnSessionLeftOnTheServerIsEndedAtOnce)
{
    vexa::test::CommitCutProxy proxy(vexa::test::PgServer::Shared().Port());
    ASSERT_NE(proxy.StartInFrontOf(m_folder.Path()), 0);

    DataSourceLock lock(kMain);
    ASSERT_EQ(lock.Take().state, State::Held);
    const qint64 pid = MainLockHolderPid();
    ASSERT_NE(pid, 0);
    proxy.LeaveSessionsBehind();

    const DataSourceLock::Report kept = lock.Keep();
    ASSERT_EQ(kept.state, State::Held) << kept.error.toStdString();
    EXPECT_TRUE(kept.endedSession.contains(QStringLiteral("earlier session %1 ").arg(pid)))
        << kept.endedSession.toStdString();
    const qint64 now = MainLockHolderPid();
    EXPECT_NE(now, 0);
    EXPECT_NE(now, pid);
    EXPECT_EQ(lock.Keep().state, State::Held);
}

} // namespace
