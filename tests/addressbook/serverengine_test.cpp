// The server engine shares its address book with other programs through the extension database:
// it must see their rows at once, number new rows from the table, and never hold the database lock.
#include "addrbkfixture.h"
#include "addressbook/serveraddrbkmanager.h"
#include "platform/database.h"

using vexa::platform::Database;

namespace {

class ServerEngine : public vexa::test::AddrBkTest
{
protected:
    void SetUp() override { engine = Start<CServerAddrBkManager>(); }
    std::unique_ptr<CServerAddrBkManager> engine;
};

} // namespace

TEST_F(ServerEngine, SeesOtherProgramsRowsAndNumbersFromTheTable)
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

TEST_F(ServerEngine, AnUnreachableDatabaseIsReportedAndSendsNothing)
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
