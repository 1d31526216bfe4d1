// An import stores thousands of contacts in chunks: each chunk must come out exactly as the
// merges and adds one by one would (columns, groups, referral points, "Date Added"), and a row the
// database refuses must leave the whole chunk unwritten, so the user can be told where it stopped.
#include "addrbkfixture.h"
#include "platform/database.h"
#include "support/backend.h"

namespace {

// Layout 20's columns.
constexpr unsigned UserIDText = 5, Points = 12, ReferrerMobile = 14, ReferrerID = 15;
constexpr unsigned DateAdded = 1;

class StoreFixture : public vexa::test::AddrBkTest
{
protected:
    void SetUp() override
    {
        // Each referral is expected to add 10 to the referrer's Points column. This is why the
        // tests below expect "10" after exactly one referral.
        host.points = 10;
        engine = Start();
    }
    // Reads the contact back through GetContact. A missing ID fails the test without stopping it,
    // and the streamed ID names which contact was missing.
    CUser Stored(long userID)
    {
        CUser contact;
        EXPECT_TRUE(engine->GetContact(userID, contact)) << userID;
        return contact;
    }
    std::unique_ptr<CAddressBookManager> engine;
};
using StoreContacts = vexa::test::OnEachBackend<StoreFixture>;
VEXA_INSTANTIATE_ON_BACKENDS(StoreContacts);

} // namespace

// The chunk holds one merge and three adds. The expectations below are what storing each row by
// itself would give.
TEST_P(StoreContacts, AChunkMergesAddsAndAwardsAsOneByOne)
{
    const long ann = Add(*engine, "Ann", "+6591111111", [](CUser &c) {
        c.ContactInfoStr[UserIDText] = "M-1";
        c.ContactInfoStr[4] = "kept";
        c.GrpIDs = {1};
    });
    const long ben = Add(*engine, "Ben", "+6592222222");
    clock.AdvanceSecs(3600);

    std::vector<CUser> chunk(4);
    chunk[0] = Contact("", "+6591111111"); // merges into Ann: only set columns overwrite
    chunk[0].UserID = ann;
    chunk[0].ContactInfoStr[6] = "6123";
    chunk[0].ContactInfoStr[ReferrerMobile] = "+6592222222"; // new: Ben earns points
    chunk[0].GrpIDs = {1, 2};
    chunk[1] = Contact("Cat", "+6593333333");
    // Ann's UserIDText is "M-1". The test expects this lower-case reference to still credit her.
    chunk[1].ContactInfoStr[ReferrerID] = "m-1"; // Ann earns points
    chunk[1].ContactInfoStr[UserIDText] = "C-1";
    chunk[2] = Contact("Dan", "+6594444444");
    // The referrer must be found among rows stored earlier in the same call, not only among
    // contacts that existed before it.
    chunk[2].ContactInfoStr[ReferrerID] = "C-1"; // Cat, added earlier in this chunk
    chunk[3] = Contact("Eve", "+6595555555");
    chunk[3].ContactInfoStr[ReferrerMobile] = "+6595555555"; // herself: nothing
    // StoreContacts returns 0 on success and writes assigned IDs and dates back into the chunk.
    ASSERT_EQ(engine->StoreContacts(chunk), 0);

    EXPECT_EQ(chunk[0].UserID, ann);
    ASSERT_GT(chunk[1].UserID, ben);
    EXPECT_EQ(chunk[2].UserID, chunk[1].UserID + 1);
    // Two existing contacts plus three adds gives 5; the merge adds no row.
    EXPECT_EQ(engine->GetContactCount(), 5);
    const CUser merged = Stored(ann);
    EXPECT_EQ(merged.ContactInfoStr[0], "Ann");
    EXPECT_EQ(merged.ContactInfoStr[4], "kept");
    EXPECT_EQ(merged.ContactInfoStr[6], "6123");
    EXPECT_EQ(merged.GrpIDs, (std::vector<long>{1, 2}));
    // Ann, Ben and Cat are each referred once (by Cat, by the merge row and by Dan), so each holds
    // one award of 10.
    EXPECT_EQ(merged.ContactInfoStr[Points], "10");
    EXPECT_EQ(Stored(ben).ContactInfoStr[Points], "10");
    EXPECT_EQ(Stored(chunk[1].UserID).ContactInfoStr[Points], "10");
    // A self-referral awards nothing, and the Points column stays empty rather than "0".
    EXPECT_EQ(Stored(chunk[3].UserID).ContactInfoStr[Points], "");
    const QDateTime now = clock.Now();
    // Starts at 1 because chunk[0] is the merge. Each added row gets the current clock time, both
    // in storage and in the chunk it was passed in.
    for (size_t k = 1; k < chunk.size(); ++k) {
        EXPECT_EQ(Stored(chunk[k].UserID).ContactInfoDate[DateAdded], now) << k;
        EXPECT_EQ(chunk[k].ContactInfoDate[DateAdded], now) << k;
    }
    EXPECT_NE(merged.ContactInfoDate[DateAdded], now) << "a merge keeps its date";

    // What a fresh start reads from the table is what the cache holds.
    CAddressBookManager fresh(&host);
    ASSERT_EQ(fresh.Init(), 0);
    std::vector<CUser> live;
    engine->GetAllContacts(live);
    // Comparing index by index also checks that the reloaded order matches the cache's order.
    ASSERT_EQ(live.size(), fresh.Contacts.size());
    for (size_t i = 0; i < live.size(); ++i)
        EXPECT_TRUE(live[i].SameContents(fresh.Contacts[i])) << live[i].UserID;
}

TEST_P(StoreContacts, ARefusedRowLeavesTheWholeChunkUnwritten)
{
    const long ann = Add(*engine, "Ann", "+6591111111");
    // The database is set to refuse only the insert of the third row, named "Bad". The merge and
    // the "Ok" add before it would succeed on their own.
    ASSERT_TRUE(vexa::test::RefuseRowChanges(vexa::platform::Database::MainSource, "User", "INSERT",
                                             "NEW.\"ContactInfoStr1\" = 'Bad'"));
    std::vector<CUser> chunk{Contact("", "+6591111111"), Contact("Ok", "1"), Contact("Bad", "2")};
    chunk[0].UserID = ann;
    chunk[0].ContactInfoStr[4] = "changed";
    EXPECT_EQ(engine->StoreContacts(chunk), CBaseAddrBkManager::DatabaseFailed);
    EXPECT_EQ(engine->GetContactCount(), 1);
    // The rollback covers the merge as well: Ann's column 4 is still empty.
    EXPECT_EQ(Stored(ann).ContactInfoStr[4], "") << "the merge was not written either";
    EXPECT_EQ(chunk[1].UserID, 0) << "no UserID for a contact that was not stored";
    EXPECT_EQ(notices.Texts().size(), 1u) << "the engine told the user the database's reason";
    // Rereading the table shows nothing reached it, not just that the cache was restored.
    CAddressBookManager fresh(&host);
    ASSERT_EQ(fresh.Init(), 0);
    EXPECT_EQ(fresh.Contacts.size(), 1u);
}

TEST_P(StoreContacts, DuplicateMobilesAreFoundThroughTheIndexAsTheyChange)
{
    const long ann = Add(*engine, "Ann", "+6591111111");
    const long ben = Add(*engine, "Ben", "+6591111111");
    // Cat shares Ann's last eight digits, so the checks below show that the lookup compares whole
    // numbers.
    Add(*engine, "Cat", "+6581111111"); // the same last digits, another number
    struct Case
    {
        const char *mobile;
        long ownID;
        // On a duplicate, CheckDuplicateMobile returns false, writes the duplicate's ID into
        // UserID and sets the error text. Otherwise it returns true and leaves both unchanged. The
        // record's own ID is skipped, so the second case finds Ben instead of Ann.
        long expected; // -1: no duplicate
    } cases[] = {
        {"+6591111111", 0, ann},
        {"+6591111111", ann, ben},
        {"+6571111111", 0, -1},
        {"91111111", 0, -1},
        {"", 0, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mobile);
        CUser record = Contact("X", c.mobile);
        record.UserID = c.ownID;
        QString error;
        EXPECT_EQ(engine->CheckDuplicateMobile(record, error), c.expected < 0);
        EXPECT_EQ(record.UserID, c.expected < 0 ? c.ownID : c.expected);
        EXPECT_EQ(error, c.expected < 0 ? "" : "Duplicated mobile phone number found.");
    }
    int changed = 0;
    // After the change, a record with ID 0 carrying the new number must be found as Ann, the first
    // match. The count in changed is not checked.
    ASSERT_EQ(engine->ChangeMobileNumber("+6591111111", "+6599999999", changed), 0);
    CUser record = Contact("X", "+6599999999");
    QString error;
    EXPECT_FALSE(engine->CheckDuplicateMobile(record, error));
    EXPECT_EQ(record.UserID, ann) << "the index follows a changed mobile";
}

// A DNC import cancelled partway must leave every contact's column 1 at -1, both in the cache and
// in the table.
TEST_P(StoreContacts, ACancelledDoNotCallImportChangesNothing)
{
    class CancelAfter : public vexa::platform::SilentProgress
    {
    public:
        // Cancelled turns true after the second step, so the import stops before the third record.
        void StepIt() override { ++steps; }
        bool Cancelled() const override { return steps >= 2; }
        int steps = 0;
    };
    const long ann = Add(*engine, "Ann", "+6591111111");
    const long ben = Add(*engine, "Ben", "+6592222222");
    CUser first, second, third;
    first.ContactInfoStr[0] = "91111111";
    first.ContactInfoInt[0] = 1;
    second = first;
    second.ContactInfoStr[0] = "92222222";
    // The third record repeats the second's number.
    third = second;
    CancelAfter progress;
    EXPECT_EQ(engine->ImportDNCList({first, second, third}, &progress),
              CBaseAddrBkManager::Cancelled);
    EXPECT_EQ(Stored(ann).ContactInfoInt[1], -1);
    EXPECT_EQ(Stored(ben).ContactInfoInt[1], -1);
    CAddressBookManager fresh(&host);
    ASSERT_EQ(fresh.Init(), 0);
    for (const CUser &contact : fresh.Contacts)
        EXPECT_EQ(contact.ContactInfoInt[1], -1);
}
