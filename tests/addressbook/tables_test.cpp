// What the engine writes must come back exactly, across the table and a restart: unset numbers,
// null dates and every text column included, or contacts change each time the program starts.
#include "addrbkfixture.h"
#include "addressbook/userset.h"
#include "platform/database.h"
#include "support/backend.h"

using vexa::platform::Database;

namespace {

// Builds a contact that fills every column: each text column gets its own number plus an accented
// letter and both quote marks, text column 7 is left empty, the numbers start at the unset value,
// one date is left out and the groups are out of order, so any column that is lost or altered
// shows up in the comparisons.
CUser EveryColumnSet()
{
    CUser user;
    for (unsigned i = 0; i < CUser::StrColumns; ++i)
        user.ContactInfoStr[i] = QStringLiteral("text %1 é\"';").arg(i + 1);
    user.ContactInfoStr[7].clear();
    for (unsigned i = 0; i < CUser::IntColumns; ++i)
        user.ContactInfoInt[i] = long(i) * 3 - 1; // -1 (unset) first
    // Index 4 keeps its default date, so ContactInfoDate5 must go into the table as NULL, which is
    // checked after the write.
    for (unsigned i = 0; i < CUser::DateColumns; ++i)
        if (i != 4)
            user.ContactInfoDate[i]
                = QDateTime(QDate(2000 + int(i), int(i) + 1, 28), QTime(int(i), 5, 9));
    // The order is kept as written: the table must hold "7;120;4;", with a ';' after every ID
    // including the last.
    user.GrpIDs = {7, 120, 4};
    return user;
}

} // namespace

class AddrBkTablesFixture : public vexa::test::AddrBkTest
{
};
using AddrBkTables = vexa::test::OnEachBackend<AddrBkTablesFixture>;
VEXA_INSTANTIATE_ON_BACKENDS(AddrBkTables);

TEST_P(AddrBkTables, AContactRoundTripsThroughTheTableAndARestart)
{
    auto engine = Start();
    CUser user = EveryColumnSet();
    ASSERT_EQ(engine->AddContact(user), 0);
    // The table starts empty, so the first contact is numbered 1.
    EXPECT_EQ(user.UserID, 1);

    CUser stored;
    bool found = false;
    // Reads the row back through its own CUserSet rather than the engine's list, so this checks
    // what reached the table.
    ASSERT_TRUE(CUserSet(Database::MainSource).ReadOne(user.UserID, stored, &found));
    ASSERT_TRUE(found);
    EXPECT_TRUE(stored.SameContents(user));
    QVariant grpIDList, date5;
    // The callback returns false to stop after the first row; the table holds only this contact.
    Database::Select(Database::MainSource,
                     "SELECT \"GrpIDList\", \"ContactInfoDate5\" FROM \"User\"", {},
                     [&](const QSqlQuery &row) {
                         grpIDList = row.value(0);
                         date5 = row.value(1);
                         return false;
                     });
    EXPECT_EQ(grpIDList.toString(), "7;120;4;");
    EXPECT_TRUE(date5.isNull()) << "an unset date is NULL in the table";

    // The first engine is cleaned up before the second starts, so the second can only get the
    // contact from the table.
    engine->CleanUp();
    auto restarted = Start();
    ASSERT_EQ(restarted->Contacts.size(), 1u);
    EXPECT_TRUE(restarted->Contacts[0].SameContents(user));
    // After loading, the groups are held in GrpIDs and the list text stays empty.
    EXPECT_TRUE(restarted->Contacts[0].GrpIDList.isEmpty());
}

TEST_P(AddrBkTables, RowsWrittenElsewhereLoadWithTheirGroups)
{
    CUserSet table(Database::MainSource);
    ASSERT_TRUE(table.EnsureTables());
    // Rows are inserted out of ID order: one list ends with ';', one has no ';' after its last ID,
    // and one list is empty.
    for (auto [id, groups] : {std::pair{35, "4;9;"}, std::pair{3, "5;9"}, std::pair{8, ""}})
        ASSERT_TRUE(
            Database::Exec(Database::MainSource,
                           "INSERT INTO \"User\" (\"UserID\", \"ContactInfoStr1\", \"GrpIDList\") "
                           "VALUES (?, ?, ?)",
                           {id, QString("c%1").arg(id), groups}));
    auto engine = Start();
    ASSERT_EQ(engine->Contacts.size(), 3u);
    // Contacts come back in the order the rows were inserted, not sorted by UserID, so index 0 is
    // row 35.
    EXPECT_EQ(engine->Contacts[0].GrpIDs, (std::vector<long>{4, 9}));
    // From "5;9" only the 5 is loaded, because the 9 has no ';' after it.
    EXPECT_EQ(engine->Contacts[1].GrpIDs, std::vector<long>{5});
    EXPECT_TRUE(engine->Contacts[2].GrpIDs.empty());
    // Row 8 was inserted without ContactInfoInt1, so that column is NULL.
    EXPECT_EQ(engine->Contacts[2].ContactInfoInt[0], -1) << "a NULL number is unset";
    // The highest ID is the largest UserID, 35, even though that row was inserted first.
    EXPECT_EQ(engine->GetHighestID(), 35);
}

TEST_F(AddrBkTablesFixture, AnUnusableDatabaseStopsTheStartWith102)
{
    // An unknown driver name leaves the main database impossible to open.
    folder.WriteFile("General.ini", "[Database]\nVexaMainDriver=QNOSUCHDRIVER\n");
    Database::ReloadConfig();
    auto engine = Start(102);
    EXPECT_TRUE(engine->Contacts.empty());
    EXPECT_EQ(notices.Notices().size(), 1u) << "the user is told why";
}

TEST_F(AddrBkTablesFixture, AMisspelledAlgorithmStopsTheStartWith105)
{
    // This search algorithm name is not accepted, so the start ends with code 105.
    folder.WriteFile("AddressBook.ini",
                     "[SearchAlgo]\nNumOfAlgo=1\n[AlgoNames]\nAlgo1=Begins With\n");
    Start(105);
}
