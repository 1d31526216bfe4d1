// One program per main database: the lock a program holds on its data source while it runs, on
// both backends, and what becomes of it when a server drops the connection that held it.
#include "platform/database.h"
#include "platform/datasourcelock.h"
#include "platform/inifile.h"
#include "support/backend.h"
#include "support/pgserver.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace vexa::platform;
using State = DataSourceLock::State;

namespace {

const QString kMain = Database::MainSource;

using DataSourceLockTest = vexa::test::BackendTest;

// A second holder is refused while the first holds the lock, on SQLite also from a second data
// folder that names the same file by its path; once the first lets go, the lock is free again.
TEST_P(DataSourceLockTest, IsHeldByOneHolderAtATime)
{
    auto first = std::make_unique<DataSourceLock>(kMain);
    ASSERT_EQ(first->Take(), State::Held);
    EXPECT_EQ(DataSourceLock(kMain).Take(), State::HeldElsewhere);
    EXPECT_EQ(first->Keep(), State::Held);

    if (CurrentBackend() == vexa::test::Backend::Sqlite) {
        const QString file = Database::Config(kMain).databaseName;
        EXPECT_TRUE(first->Where().endsWith("VexaMain.db")) << first->Where().toStdString();
        vexa::test::TempDataFolder other; // installed as the data folder until it goes
        ASSERT_TRUE(
            IniFile::Write(other.File("General.ini"), "Database", "VexaMainDatabase", file));
        Database::ReloadConfig();
        EXPECT_EQ(DataSourceLock(kMain).Take(), State::HeldElsewhere);
    } else {
        EXPECT_TRUE(first->Where().startsWith("database \"")) << first->Where().toStdString();
    }
    Database::ReloadConfig();

    first.reset();
    DataSourceLock second(kMain);
    EXPECT_EQ(second.Take(), State::Held);
}

VEXA_INSTANTIATE_ON_BACKENDS(DataSourceLockTest);

// The server's lock goes with its connection. Keep() takes it again on a new one; when another
// holder took it in the meantime, Keep() says so.
TEST(DataSourceLock, AServersLockLostWithItsConnectionIsTakenAgainOrFoundTaken)
{
    vexa::test::TempDataFolder folder;
    VEXA_USE_BACKEND(vexa::test::Backend::PostgreSql, folder.Path());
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
    ASSERT_EQ(lock.Take(), State::Held);
    EXPECT_TRUE(lock.NeedsKeeping());

    endHolder();
    EXPECT_EQ(lock.Keep(), State::Held) << "taken again on a new connection";
    EXPECT_EQ(DataSourceLock(kMain).Take(), State::HeldElsewhere);

    endHolder();
    DataSourceLock other(kMain);
    ASSERT_EQ(other.Take(), State::Held);
    EXPECT_EQ(lock.Keep(), State::HeldElsewhere);
}

} // namespace
