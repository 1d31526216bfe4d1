// The local engine answers every read from its cache, so the cache must always equal the table:
// after each write, a failed one included, a fresh start must see exactly what the running engine
// sees. Its counters must never hand out an ID twice, even after a crash.
#include "addrbkfixture.h"
#include "platform/database.h"
#include "platform/progress.h"
#include "support/backend.h"

using vexa::platform::Database;

namespace {

// SetUp starts a fresh engine for each test, on each backend the parameterised suite runs.
class LocalEngineFixture : public vexa::test::AddrBkTest
{
protected:
    void SetUp() override { engine = Start(); }

    // A fresh engine loaded from the same database sees what the live cache holds.
    void ExpectTableEqualsCache(const char *step)
    {
        SCOPED_TRACE(step);
        CAddressBookManager fresh(&host);
        ASSERT_EQ(fresh.Init(), 0);
        std::vector<CUser> live, loaded = fresh.Contacts;
        engine->GetAllContacts(live);
        std::stable_sort(live.begin(), live.end());
        std::stable_sort(loaded.begin(), loaded.end());
        ASSERT_EQ(live.size(), loaded.size());
        for (size_t i = 0; i < live.size(); ++i)
            EXPECT_TRUE(live[i].SameContents(loaded[i])) << "contact " << live[i].UserID;
        std::vector<CUserGrp> groups;
        engine->GetAllGroups(groups);
        EXPECT_EQ(groups, fresh.Groups);
    }

    std::unique_ptr<CAddressBookManager> engine;
};
using LocalEngine = vexa::test::OnEachBackend<LocalEngineFixture>;
VEXA_INSTANTIATE_ON_BACKENDS(LocalEngine);

} // namespace

TEST_P(LocalEngine, EveryWriteLeavesTheCacheEqualToTheTable)
{
    host.points = 5;
    // With the cache lock handed to the host, the host counts every database-lock taking made
    // while that lock is held. The last check of this test requires that count to be zero.
    host.cacheLock = &engine->CacheLock; // and no write asks for the database lock under it
    const QString source = Database::MainSource;
    // The triggers turn the array index into a one-based table column: ContactInfoStr[0] is stored
    // as "ContactInfoStr1" and the mobile as "ContactInfoStr2". So a name "FAIL" fails an update
    // or insert, a mobile changed to "FAIL" fails, and deleting the contact named "Keep" fails.
    ASSERT_TRUE(vexa::test::RefuseRowChanges(
        source, "User", "UPDATE",
        "NEW.\"ContactInfoStr1\" = 'FAIL' OR NEW.\"ContactInfoStr2\" = 'FAIL'"));
    ASSERT_TRUE(
        vexa::test::RefuseRowChanges(source, "User", "INSERT", "NEW.\"ContactInfoStr1\" = 'FAIL'"));
    ASSERT_TRUE(
        vexa::test::RefuseRowChanges(source, "User", "DELETE", "OLD.\"ContactInfoStr1\" = 'Keep'"));
    auto &e = *engine;
    const long ann = Add(e, "Ann", "91234567", [](CUser &c) { c.ContactInfoStr[5] = "A-1"; });
    ExpectTableEqualsCache("AddContact");
    std::vector<CUser> batch{Contact("Ben", "82222222"), Contact("Keep", "83333333"),
                             Contact("Cat", "+6584444444")};
    // Column 15 holds "a-1", which differs only in case from Ann's column 5 "A-1". AddContacts is
    // given ByReferrerID.
    batch[0].ContactInfoStr[15] = "a-1";
    // AddContacts writes each new UserID back into batch, and later steps use those IDs.
    ASSERT_EQ(e.AddContacts(batch, CBaseAddrBkManager::ByReferrerID), 0);
    ExpectTableEqualsCache("AddContacts with a referral");
    ASSERT_EQ(e.AddGroup("G", "d", {ann, batch[0].UserID}), 0);
    // The new group's ID is read straight after AddGroup, while it is still the highest.
    const long group = e.GetHighestGrpID();
    ExpectTableEqualsCache("AddGroup");

    CUser changed;
    ASSERT_TRUE(e.GetContact(ann, changed));
    changed.ContactInfoStr[2] = "Annie";
    ASSERT_EQ(e.UpdateContact(changed), 0);
    ExpectTableEqualsCache("UpdateContact");
    // Only UserID and GrpIDs are set, so MergeContact is driven by a contact that is mostly empty.
    CUser merge;
    merge.UserID = batch[1].UserID;
    merge.GrpIDs = {group};
    ASSERT_EQ(e.MergeContact(merge), 0);
    ExpectTableEqualsCache("MergeContact");
    int count = 0;
    ASSERT_EQ(e.ChangeMobileNumber("84444444", "85555555", count), 0);
    ExpectTableEqualsCache("ChangeMobileNumber");
    ASSERT_EQ(e.SetSubscriptionByMobile("+6591234567", false), 0);
    ExpectTableEqualsCache("SetSubscriptionByMobile");
    CUser registered;
    // A do-not-call entry carries the mobile in text column 0 and its flag in int column 0.
    registered.ContactInfoStr[0] = "82222222";
    registered.ContactInfoInt[0] = 1;
    ASSERT_EQ(e.ImportDNCList({registered}, nullptr), 0);
    ExpectTableEqualsCache("ImportDNCList");
    ASSERT_EQ(e.AwardReferralPointsByMobile({"91234567"}), 0);
    ExpectTableEqualsCache("AwardReferralPointsByMobile");
    ASSERT_EQ(e.UpdateGroup(group, "G2", "", {batch[2].UserID}), 0);
    ExpectTableEqualsCache("UpdateGroup");
    CVirtualUser trial;
    trial.GrpID = group;
    trial.Name = "T";
    trial.FirstNumber = 100;
    trial.LastNumber = 102;
    ASSERT_EQ(e.AddVirtualGroupContacts(trial), 0);
    ExpectTableEqualsCache("AddVirtualGroupContacts");
    ASSERT_EQ(e.DeleteGroup(group), 0);
    ExpectTableEqualsCache("DeleteGroup");
    std::vector<long> gone{batch[2].UserID};
    ASSERT_EQ(e.DeleteContacts(gone), 0);
    ExpectTableEqualsCache("DeleteContacts");

    // Injected failures: the table refuses, the cache keeps exactly what the table has.
    notices.Clear();
    CUser failing = changed;
    failing.ContactInfoStr[0] = "FAIL";
    EXPECT_EQ(e.UpdateContact(failing), CBaseAddrBkManager::DatabaseFailed);
    ExpectTableEqualsCache("failed UpdateContact");
    CUser refused = Contact("FAIL", "1");
    EXPECT_EQ(e.AddContact(refused), CBaseAddrBkManager::DatabaseFailed);
    // A refused insert hands out no ID and leaves UserID at 0.
    EXPECT_EQ(refused.UserID, 0);
    ExpectTableEqualsCache("failed AddContact");
    EXPECT_EQ(e.ChangeMobileNumber("91234567", "FAIL", count), CBaseAddrBkManager::DatabaseFailed);
    ExpectTableEqualsCache("failed ChangeMobileNumber");
    // Ann could be deleted, but "Keep" cannot, so the delete is refused as a whole. Six then
    // counts Ann, Ben, Keep and the three trial contacts numbered 100 to 102, with Cat removed by
    // the earlier delete.
    std::vector<long> partly{ann, batch[1].UserID};
    EXPECT_EQ(e.DeleteContacts(partly), CBaseAddrBkManager::DatabaseFailed);
    ExpectTableEqualsCache("failed DeleteContacts");
    EXPECT_EQ(e.GetContactCount(), 6) << "nothing of the refused delete happened";
    // Notices were cleared before the four injected failures, so each failure must add exactly one
    // notice.
    EXPECT_EQ(notices.Notices().size(), 4u) << "each failure reaches the user through the notifier";
    EXPECT_EQ(host.takenUnderCacheLock, 0) << "the database lock comes first, then the cache lock";
}

// The next ID is one more than the larger of the saved counter and the highest ID in the table. A
// saved 40 against row 35 gives 41, and a saved 10 gives 36.
TEST_P(LocalEngine, CountersComeFromTheIniAndTheTable)
{
    engine->CleanUp();
    const struct
    {
        int saved;
        long expected;
    } cases[] = {{40, 41}, {10, 36}};
    ASSERT_TRUE(
        Database::Exec(Database::MainSource,
                       "INSERT INTO \"User\" (\"UserID\", \"ContactInfoStr1\") VALUES (35, 'x')"));
    for (const auto &c : cases) {
        folder.WriteFile("AddressBook.ini",
                         QString("[General]\nHighestID=%1\n").arg(c.saved).toUtf8());
        auto started = Start();
        EXPECT_EQ(Add(*started, "New", "1"), c.expected) << c.saved;
        std::vector<long> undo{c.expected};
        // The added row is deleted again so that 41 does not raise the table's highest ID for the
        // next case.
        started->DeleteContacts(undo);
    }
}

// An empty book starts at 1. ID 2 is deleted and the engine is dropped without CleanUp, yet the
// restart hands out 3, so a deleted ID is never reused. The group counter likewise gives H the ID
// 2 after G.
TEST_P(LocalEngine, AnEmptyBookStartsAtOneAndNoIDIsHandedOutTwiceAfterACrash)
{
    const long first = Add(*engine, "First", "1");
    EXPECT_EQ(first, 1);
    const long second = Add(*engine, "Second", "2");
    std::vector<long> gone{second};
    ASSERT_EQ(engine->DeleteContacts(gone), 0);
    ASSERT_EQ(engine->AddGroup("G", "", {}), 0);
    // No clean-up: the program died. The counters were saved when the IDs were handed out.
    auto restarted = Start();
    EXPECT_EQ(Add(*restarted, "Third", "3"), second + 1);
    ASSERT_EQ(restarted->AddGroup("H", "", {}), 0);
    EXPECT_EQ(restarted->GetHighestGrpID(), 2);

    // CleanUp drops the layout, resets the counter in memory and writes HighestID 3 to the ini
    // file.
    restarted->CleanUp();
    EXPECT_EQ(restarted->ContactInfo, nullptr);
    EXPECT_EQ(restarted->GetHighestID(), 0);
    EXPECT_TRUE(folder.ReadFile("AddressBook.ini").contains("HighestID=3"));
}

// One write takes the database lock exactly once, and the two reads after it take it zero times.
TEST_P(LocalEngine, EveryWriteTakesTheDatabaseLock)
{
    const long id = Add(*engine, "A", "91234567");
    const int before = host.lockTakings;
    int count = 0;
    ASSERT_EQ(engine->ChangeMobileNumber("91234567", "92222222", count), 0);
    EXPECT_EQ(host.lockTakings, before + 1);
    // Reads never take it.
    QString name;
    engine->GetNameByUserID(id, name);
    long found = 0;
    engine->FindUserIDByMobile(found, "92222222");
    EXPECT_EQ(host.lockTakings, before + 1);
}

// Lookup by mobile returns the first match in cache order. A and B both match "+6591234567", so A
// is found. After B is rewritten, it is the match. Once C is added and B is deleted, C is the
// match.
TEST_P(LocalEngine, LookupsFollowTheCacheOrderThroughChanges)
{
    const long a = Add(*engine, "A", "91234567");
    const long b = Add(*engine, "B", "6591234567");
    long found = 0;
    ASSERT_TRUE(engine->FindUserIDByMobile(found, "+6591234567"));
    EXPECT_EQ(found, a);
    int count = 0;
    // Both stored forms match "91234567", so both contacts change and the old number finds no one.
    ASSERT_EQ(engine->ChangeMobileNumber("91234567", "1234", count), 0); // both change
    EXPECT_FALSE(engine->FindUserIDByMobile(found, "+6591234567"));
    CUser contact;
    ASSERT_TRUE(engine->GetContact(b, contact));
    contact.ContactInfoStr[1] = "+6591234567";
    ASSERT_EQ(engine->UpdateContact(contact), 0);
    ASSERT_TRUE(engine->FindUserIDByMobile(found, "91234567"));
    EXPECT_EQ(found, b);
    const long c = Add(*engine, "C", "+6591234567");
    std::vector<long> gone{b};
    ASSERT_EQ(engine->DeleteContacts(gone), 0);
    ASSERT_TRUE(engine->FindUserIDByMobile(found, "91234567"));
    EXPECT_EQ(found, c);
    EXPECT_FALSE(engine->GetContact(b, contact));
}

// A do-not-call import runs entries times contacts comparisons; the sending threads ask the cache
// for every recipient meanwhile, so the import must not hold the cache between entries, nor
// while it drives the progress window.
TEST_P(LocalEngine, ADoNotCallImportLeavesTheCacheFreeBetweenEntries)
{
    // Each StepIt of the progress window checks whether LockIsHeld reports the cache mutex held,
    // and counts the steps where it is.
    class CheckingProgress : public vexa::platform::SilentProgress
    {
    public:
        explicit CheckingProgress(std::recursive_mutex &cache) : m_cache(cache) {}
        void StepIt() override { lockedSteps += vexa::test::LockIsHeld(m_cache) ? 1 : 0; }
        int lockedSteps = 0;

    private:
        std::recursive_mutex &m_cache;
    };
    const long id = Add(*engine, "A", "+6591234567");
    CheckingProgress progress(engine->CacheLock);
    CUser entry;
    entry.ContactInfoStr[0] = "91234567";
    entry.ContactInfoInt[0] = 1;
    // The entry is imported twice, so a duplicate entry is also covered. It must still succeed and
    // unsubscribe the contact.
    ASSERT_EQ(engine->ImportDNCList({entry, entry}, &progress), 0);
    EXPECT_EQ(progress.lockedSteps, 0);
    EXPECT_FALSE(engine->IsSMSSubscribed(id));
}

TEST_P(LocalEngine, ReadersOnOtherThreadsSeeWholeWrites)
{
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    // Each contact added below has its name in both column 0 and column 2. A contact whose two
    // columns differ was therefore seen half written.
    std::thread reader([&] {
        while (!done) {
            std::vector<CUser> all;
            engine->GetAllContacts(all);
            for (const CUser &c : all)
                if (c.ContactInfoStr[0] != c.ContactInfoStr[2])
                    ++torn;
            long found = 0;
            engine->FindUserIDByMobile(found, "91234567");
        }
        // The reader thread releases its database connections before it ends.
        vexa::platform::Database::CloseThreadConnections();
    });
    for (int i = 0; i < 30; ++i) {
        const QString name = QString("N%1").arg(i);
        // Thirty adds with mobiles 91234567 to 91234596 must leave exactly 30 contacts.
        Add(*engine, name, QString("9123%1").arg(4567 + i),
            [&](CUser &c) { c.ContactInfoStr[2] = name; });
    }
    done = true;
    reader.join();
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(engine->GetContactCount(), 30);
}

TEST_P(LocalEngine, OperationsOnUnmappedSpecialFieldsDoNothingAndSaySo)
{
    host.points = 5;
    const long id = Add(*engine, "A", "91234567", [](CUser &c) {
        c.ContactInfoInt[0] = 1;
        c.ContactInfoStr[0] = "A";
        c.ContactInfoStr[5] = "U-1";
    });
    // A column of -1 marks the field as unmapped. The subscription calls then report
    // NoSubscription, and the points award changes nothing. Neither is applied to column 0, so
    // Gender and the name stay as stored, and at least two log lines report the skipped
    // operations.
    engine->SMSSubscriptionColumn = -1;
    engine->MembershipPointsColumn = -1;
    CUser entry;
    entry.ContactInfoStr[0] = "91234567";
    entry.ContactInfoInt[0] = 0;
    EXPECT_EQ(engine->SetSubscriptionByMobile("91234567", true),
              CBaseAddrBkManager::NoSubscription);
    EXPECT_EQ(engine->ImportDNCList({entry}, nullptr), CBaseAddrBkManager::NoSubscription);
    EXPECT_TRUE(engine->IsSMSSubscribed(id));
    QString mobile;
    EXPECT_TRUE(engine->GetContactRecipientMobile(id, mobile, true));
    EXPECT_EQ(engine->AwardReferralPointsByUserID({"U-1"}), 0);
    CUser stored;
    ASSERT_TRUE(engine->GetContact(id, stored));
    EXPECT_EQ(stored.ContactInfoInt[0], 1) << "column 0 is Gender, not the subscription";
    EXPECT_EQ(stored.ContactInfoStr[0], "A") << "text column 0 is the name, not the points";
    EXPECT_GE(host.LogLines().size(), 2);
}
