// The server engine shares its address book with other programs through the extension database:
// it must see their rows at once, number new rows from the table, and never hold the database lock.
#include "addrbkfixture.h"
#include "addressbook/serveraddrbkmanager.h"
#include "platform/database.h"
#include "platform/progress.h"
#include "support/backend.h"

#include <QSqlQuery>

using vexa::platform::Database;

namespace {

class ServerEngineFixture : public vexa::test::AddrBkTest
{
protected:
    void SetUp() override { engine = Start<CServerAddrBkManager>(); }
    std::unique_ptr<CServerAddrBkManager> engine;
};
using ServerEngine = vexa::test::OnEachBackend<ServerEngineFixture>;
VEXA_INSTANTIATE_ON_BACKENDS(ServerEngine);

} // namespace

TEST_P(ServerEngine, SeesOtherProgramsRowsAndNumbersFromTheTable)
{
    EXPECT_EQ(engine->GetHighestID(), 0);
    EXPECT_EQ(engine->GetHighestGrpID(), 0);
    ASSERT_TRUE(Database::Exec(
        Database::ExtSource,
        "INSERT INTO \"User\" (\"UserID\", \"ContactInfoStr1\", \"ContactInfoStr2\", "
        "\"GrpIDList\") VALUES (70, 'Elsewhere', '91234567', '3;7')"));
    long found = 0;
    EXPECT_TRUE(engine->FindUserIDByMobile(found, "+6591234567"));
    EXPECT_EQ(found, 70);
    EXPECT_TRUE(engine->IsUserInGroup(70, 3));
    EXPECT_FALSE(engine->IsUserInGroup(70, 7)) << "no delimiter after the 7";
    EXPECT_EQ(engine->GetHighestID(), 70);
    EXPECT_EQ(Add(*engine, "Next", "1"), 71);
    ASSERT_EQ(engine->AddGroup("G", "", {70}), 0);
    EXPECT_EQ(engine->GetHighestGrpID(), 1);
    EXPECT_EQ(StoredGroups(Database::ExtSource, 70), "3;1;");
    EXPECT_EQ(engine->GetContactCount(), 2);
    EXPECT_EQ(host.lockTakings, 0) << "the server engine takes no database lock";
    EXPECT_TRUE(engine->Contacts.empty()) << "and keeps no cache";
}

TEST_F(ServerEngineFixture, AnUnreachableDatabaseIsReportedAndSendsNothing)
{
    Add(*engine, "A", "91234567");
    folder.WriteFile("General.ini", "[Database]\nVexaExtDriver=QNOSUCHDRIVER\n");
    Database::ReloadConfig();
    long found = -3;
    EXPECT_FALSE(engine->FindUserIDByMobile(found, "91234567"));
    EXPECT_EQ(found, -3);
    EXPECT_EQ(engine->FindUserIDByNameAndMobile("A", "91234567"), -1);
    EXPECT_FALSE(engine->IsSMSSubscribed(1)) << "not sent while the database cannot be read";
    EXPECT_EQ(engine->GetHighestID(), 0);
    EXPECT_EQ(engine->AddContact(*std::make_unique<CUser>()), CBaseAddrBkManager::DatabaseFailed);
    EXPECT_GE(notices.Notices().size(), 4u);
}

// Other programs write the shared book while an import scans it. Their change must either wait or
// be refused: never accepted and then silently overwritten by the import's whole-row write.
TEST_P(ServerEngine, AnotherProgramsChangeDuringAnImportIsNeverOverwrittenUnseen)
{
    const long id = Add(*engine, "Before", "91234567");
    class RenamingProgress : public vexa::platform::SilentProgress
    {
    public:
        void StepIt() override
        {
            QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "another program");
            other.setDatabaseName(Database::Config(Database::ExtSource).databaseName);
            other.setConnectOptions("QSQLITE_BUSY_TIMEOUT=0"); // refused at once, not after a wait
            if (other.open())
                accepted
                    = QSqlQuery(other).exec("UPDATE \"User\" SET \"ContactInfoStr1\" = 'After'");
            other.close();
        }
        bool accepted = false;
    } progress;
    CUser registered;
    registered.ContactInfoStr[0] = "91234567";
    registered.ContactInfoInt[0] = 1;
    ASSERT_EQ(engine->ImportDNCList({registered}, &progress), 0);
    QSqlDatabase::removeDatabase("another program");
    CUser stored;
    ASSERT_TRUE(engine->GetContact(id, stored));
    EXPECT_EQ(stored.ContactInfoInt[1], 1);
    EXPECT_TRUE(!progress.accepted || stored.ContactInfoStr[0] == "After")
        << "the other program's change was accepted and then lost";
}
