// A shop whose PCs share one database: two programs, each on its own data folder, add contacts
// and write transaction rows at the same moment. No ID may be handed out twice and no row lost,
// and a contact one of them added is found by the other once it reloads its address book.
#include "addressbook/addressbookmanager.h"
#include "addressbook/serveraddrbkmanager.h"
#include "core/resourcehandler.h"
#include "platform/database.h"
#include "platform/inifile.h"
#include "support/backend.h"

#include <QDir>
#include <QProcess>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <memory>

using vexa::platform::Database;
using vexa::test::Backend;

namespace {

struct Setup
{
    Backend backend;
    bool server; // server mode with the server address book and transaction database
};

void PrintTo(const Setup &setup, std::ostream *os)
{
    *os << (setup.server ? "server mode" : "standalone") << " on ";
    vexa::test::PrintTo(setup.backend, os);
}

std::string SetupName(const ::testing::TestParamInfo<Setup> &info)
{
    // Gives names such as "ServerModeOnSqlite"; any backend other than SQLite is named PostgreSql.
    return std::string(info.param.server ? "ServerMode" : "Standalone")
           + (info.param.backend == Backend::Sqlite ? "OnSqlite" : "OnPostgreSql");
}

class SharedDatabaseTest : public ::testing::TestWithParam<Setup>
{
protected:
    void SetUp() override
    {
        // The test's own folder and the peer folders "a" and "b" must all name the same main and
        // external databases.
        const QString root = m_folder.Path();
        ASSERT_TRUE(QDir(root).mkpath("a") && QDir(root).mkpath("b"));
        for (const char *source : {Database::MainSource, Database::ExtSource}) {
            // The test's own folder gets the databases; both programs' folders name the same.
            const QString reason = vexa::test::UseBackendFor(GetParam().backend, root, source);
            // A non-empty reason means the backend is unavailable, and the test is skipped.
            if (!reason.isEmpty())
                GTEST_SKIP() << reason.toStdString();
            const auto config = Database::Config(source);
            for (const char *peer : {"a", "b"}) {
                const QString folder = root + "/" + peer;
                if (GetParam().backend == Backend::Sqlite) {
                    QString prefix = source;
                    // For SQLite, each peer's General.ini gets a key made of the source name
                    // without spaces followed by "Database", set to the shared database file.
                    prefix.remove(' ');
                    ASSERT_TRUE(vexa::platform::IniFile::Write(folder + "/General.ini", "Database",
                                                               prefix + "Database",
                                                               config.databaseName));
                } else {
                    // For PostgreSQL, the peer folder is configured with the database name the
                    // test's folder got.
                    ASSERT_TRUE(vexa::test::UseBackendFor(Backend::PostgreSql, folder, source,
                                                          config.databaseName)
                                    .isEmpty());
                }
            }
        }
    }
    // The resource handler singleton is released after each run, so no state carries over to the
    // next setup.
    void TearDown() override { CResourceHandler::Release(); }

    QString Source() const
    {
        // Contacts live in the external source in server mode and in the main source otherwise;
        // transaction rows are checked in the main source in both modes.
        return GetParam().server ? Database::ExtSource : Database::MainSource;
    }
    static QStringList Row(const QString &source, const QString &sql)
    {
        QStringList values;
        // Only the first two columns of the first row are read; the callback returns false to
        // stop.
        EXPECT_TRUE(Database::Select(source, sql, {}, [&](const QSqlQuery &row) {
            for (int i = 0; i < 2; ++i)
                values << row.value(i).toString();
            return false;
        }));
        return values;
    }

    vexa::test::TempDataFolder m_folder;
};

TEST_P(SharedDatabaseTest, TwoProgramsAddingAtOnceNeverShareAnIDAndSeeEachOthersContacts)
{
    constexpr int perProgram = 40;
    const QString mode = GetParam().server ? "server" : "local";
    QProcess first, second;
    // Both peers start at once, each adding 40 contacts. Names are the prefix plus the index, and
    // mobiles are the prefix plus the index padded to six digits, so prefix 82 with index 7 gives
    // 82000007.
    first.start(SHARED_DB_PEER, {m_folder.File("a"), mode, "81", QString::number(perProgram)});
    second.start(SHARED_DB_PEER, {m_folder.File("b"), mode, "82", QString::number(perProgram)});
    for (QProcess *peer : {&first, &second}) {
        // Each peer gets up to 120 seconds; on failure its standard error, which names the failure
        // code, is printed.
        ASSERT_TRUE(peer->waitForFinished(120000));
        EXPECT_EQ(peer->exitCode(), 0) << peer->readAllStandardError().toStdString();
    }
    const QString total = QString::number(2 * perProgram);
    // COUNT(*) and COUNT(DISTINCT) both equal to 80 means no row was lost and no ID was handed out
    // twice.
    EXPECT_EQ(Row(Source(), "SELECT COUNT(*), COUNT(DISTINCT \"UserID\") FROM \"User\""),
              QStringList({total, total}));
    EXPECT_EQ(Row(Database::MainSource, "SELECT COUNT(*), COUNT(DISTINCT \"TransactionID\") FROM "
                                        "\"TransactionRecord\""),
              QStringList({total, total}));
    // Every row's UserID is positive and distinct, so each row points at its own contact.
    EXPECT_EQ(Row(Database::MainSource,
                  "SELECT COUNT(*), COUNT(DISTINCT \"UserID\") FROM \"TransactionRecord\" WHERE "
                  "\"UserID\" > 0"),
              QStringList({total, total}))
        << "each row carries the contact its program had just added";

    // The first program reloads its address book and finds what the second one added.
    std::unique_ptr<CBaseAddrBkManager> reloaded;
    // This process runs on the test's folder, which names the same databases as both peers, so a
    // fresh manager of the matching kind reads what both of them added.
    if (GetParam().server)
        reloaded = std::make_unique<CServerAddrBkManager>();
    else
        reloaded = std::make_unique<CAddressBookManager>();
    ASSERT_EQ(reloaded->Init(), 0);
    long found = -1;
    // 82000007 is the second program's contact number 7.
    EXPECT_TRUE(reloaded->FindUserIDByMobile(found, "82000007"));
    EXPECT_GT(found, 0);
    EXPECT_EQ(reloaded->GetContactCount(), 2 * perProgram);
    reloaded->CleanUp();
}

// Both modes run on both backends.
INSTANTIATE_TEST_SUITE_P(Backends, SharedDatabaseTest,
                         ::testing::Values(Setup{Backend::Sqlite, false},
                                           Setup{Backend::Sqlite, true},
                                           Setup{Backend::PostgreSql, false},
                                           Setup{Backend::PostgreSql, true}),
                         SetupName);

} // namespace
