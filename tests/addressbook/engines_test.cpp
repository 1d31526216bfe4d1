// The rules both engines share, run against each: the local engine over its cache, the server
// engine over the extension database. Every phone number the system meets goes through these
// lookups, and every send resolves its recipients here.
#include "addrbkfixture.h"
#include "addressbook/serveraddrbkmanager.h"
#include "platform/database.h"
#include "support/backend.h"

using vexa::platform::Database;
using vexa::test::Backend;

namespace {

// Indices into CUser's ContactInfoInt, ContactInfoStr and ContactInfoDate arrays under the default
// layout. Points, ReferrerMobile, ReferrerID, UserIDText and DateAdded match the special-field
// columns that base_test checks.
constexpr unsigned Gender = 0, Subscription = 1; // choice columns
constexpr unsigned FirstName = 2, UserIDText = 5, Points = 12, ReferrerMobile = 14, ReferrerID = 15,
                   Remarks1 = 19;               // text columns
constexpr unsigned DateAdded = 1, Remarks4 = 3; // date columns

// One engine on one database server.
template <class EngineType, Backend OnBackend> struct EngineOn
{
    using Engine = EngineType;
    // Selects the database server that SetUp switches to before the engine starts.
    static constexpr Backend backend = OnBackend;
};

template <class Case> class EngineRules : public vexa::test::AddrBkTest
{
protected:
    using Engine = typename Case::Engine;
    // The backend must be chosen before Start, because the engine's Init opens the database.
    void SetUp() override
    {
        VEXA_USE_BACKEND(Case::backend, folder.Path());
        engine = Start<Engine>();
    }
    long Add(const QString &name, const QString &mobile,
             const std::function<void(CUser &)> &fill = {})
    {
        return AddrBkTest::Add(*engine, name, mobile, fill);
    }
    // A failed lookup is recorded as a test failure, and a default-constructed contact is
    // returned.
    CUser Stored(long userID)
    {
        CUser contact;
        EXPECT_TRUE(engine->GetContact(userID, contact)) << userID;
        return contact;
    }
    // The local engine keeps its rows in the main source and the server engine in the extension
    // source. StoredGroups and direct inserts must use the matching one.
    QString Source() const
    {
        return std::is_same_v<Engine, CAddressBookManager> ? Database::MainSource
                                                           : Database::ExtSource;
    }

    std::unique_ptr<Engine> engine;
};

using Engines = ::testing::Types<EngineOn<CAddressBookManager, Backend::Sqlite>,
                                 EngineOn<CServerAddrBkManager, Backend::Sqlite>,
                                 EngineOn<CAddressBookManager, Backend::PostgreSql>,
                                 EngineOn<CServerAddrBkManager, Backend::PostgreSql>>;
// Test names end in the engine and the backend: .../LocalOnSqlite, .../ServerOnPostgreSql.
class EngineNames
{
public:
    // For example, the server engine on PostgreSQL gives "ServerOnPostgreSql".
    template <class Case> static std::string GetName(int)
    {
        return std::string(std::is_same_v<typename Case::Engine, CAddressBookManager> ? "Local"
                                                                                      : "Server")
               + (Case::backend == Backend::Sqlite ? "OnSqlite" : "OnPostgreSql");
    }
};
// Each typed test runs four times, once for each engine-and-backend pair in Engines.
TYPED_TEST_SUITE(EngineRules, Engines, EngineNames);

} // namespace

TYPED_TEST(EngineRules, MobileLookupsUseTheLastDigitsRuleAndTheFirstMatch)
{
    auto &e = *this->engine;
    // "6591234567" is added before "91234567", and both match "+6591234567" and "91234567" by
    // their last 8 digits, so the earlier one is returned.
    const long longer = this->Add("Long", "6591234567");
    const long shorter = this->Add("Short", "91234567");
    const long seven = this->Add("Seven", "1234567");
    const long blank = this->Add("Blank", "");
    long id = -5;
    EXPECT_TRUE(e.FindUserIDByMobile(id, "+6591234567"));
    EXPECT_EQ(id, longer) << "the first in walk order wins";
    EXPECT_TRUE(e.FindUserIDByMobile(id, "91234567"));
    EXPECT_EQ(id, longer);
    // Seven characters are compared whole, so "1234567" matches only "Seven". "01234567" differs
    // from every stored number in its last 8 characters.
    EXPECT_TRUE(e.FindUserIDByMobile(id, "1234567"));
    EXPECT_EQ(id, seven);
    id = -5;
    EXPECT_FALSE(e.FindUserIDByMobile(id, "01234567"));
    EXPECT_EQ(id, -5) << "not found leaves the output alone";
    EXPECT_TRUE(e.FindUserIDByMobile(id, ""));
    EXPECT_EQ(id, blank);

    // The name must equal the stored one apart from case, so "SHORT" picks the second match and a
    // trailing space finds nothing.
    EXPECT_TRUE(e.FindUserIDByMobileAndName(id, "+6591234567", "SHORT"));
    EXPECT_EQ(id, shorter);
    EXPECT_FALSE(e.FindUserIDByMobileAndName(id, "+6591234567", "Short "));
    QString name;
    EXPECT_TRUE(e.GetNameByMobile(name, "+6591234567"));
    EXPECT_EQ(name, "Long");
}

TYPED_TEST(EngineRules, NameAndMobileContainment)
{
    auto &e = *this->engine;
    // On an empty book the lookup returns -1.
    EXPECT_EQ(e.FindUserIDByNameAndMobile("john tan", "91234567"), -1);
    const long other = this->Add("John Tan Jr", "91234567");
    const long contains = this->Add("John Tan", "+6591234567");
    const long contained = this->Add("John Tan", "1234567");
    // Containment works in either direction. "+6591234567" contains "91234567", and "1234567"
    // would as well, but it was added later. For "001234567", only "1234567" is contained. "John
    // Tan Jr" never matches because its name differs.
    EXPECT_EQ(e.FindUserIDByNameAndMobile("john tan", "91234567"), contains);
    EXPECT_EQ(e.FindUserIDByNameAndMobile("john tan", "001234567"), contained);
    // An empty name or an empty query mobile always gives -1.
    EXPECT_EQ(e.FindUserIDByNameAndMobile("", "91234567"), -1);
    EXPECT_EQ(e.FindUserIDByNameAndMobile("john tan", ""), -1);
    const long empty = this->Add("Ann", "");
    EXPECT_EQ(e.FindUserIDByNameAndMobile("ann", "555"), empty)
        << "an empty mobile is contained in any";
    (void)other;
}

TYPED_TEST(EngineRules, LookupsByUserID)
{
    auto &e = *this->engine;
    const long full
        = this->Add("Mary Tan", "91234567", [](CUser &c) { c.ContactInfoStr[FirstName] = "Mary"; });
    const long bare = this->Add("Nobody", "");
    QString text = "untouched";
    EXPECT_TRUE(e.GetNameByUserID(full, text));
    EXPECT_EQ(text, "Mary Tan");
    // A contact whose first name was never set still returns true, with an empty text.
    EXPECT_TRUE(e.GetFirstNameByUserID(full, text));
    EXPECT_EQ(text, "Mary");
    EXPECT_TRUE(e.GetFirstNameByUserID(bare, text));
    EXPECT_EQ(text, "");
    text = "untouched";
    // An empty stored mobile returns false but is still copied. An unknown UserID leaves the
    // output as it was.
    EXPECT_FALSE(e.GetMobileByUserID(bare, text));
    EXPECT_EQ(text, "") << "an empty mobile is copied";
    text = "untouched";
    EXPECT_FALSE(e.GetMobileByUserID(999, text));
    EXPECT_EQ(text, "untouched");
    EXPECT_FALSE(e.GetNameByUserID(999, text));

    // The field name is matched regardless of case; a field the layout lacks leaves the output
    // untouched.
    e.GetContactFieldText(full, "first name", text);
    EXPECT_EQ(text, "Mary");
    text = "untouched";
    e.GetContactFieldText(full, "Nickname", text);
    EXPECT_EQ(text, "untouched") << "a field the layout lacks gives nothing";

    CUser out;
    out.GrpIDList = "carrier";
    // GetContact fills the contact fields but leaves the caller's GrpIDList text as it was. A
    // failed lookup changes nothing.
    EXPECT_TRUE(e.GetContact(full, out));
    EXPECT_EQ(out.ContactInfoStr[0], "Mary Tan");
    EXPECT_EQ(out.GrpIDList, "carrier");
    CUser untouched = this->Contact("keep", "me");
    EXPECT_FALSE(e.GetContact(999, untouched));
    EXPECT_EQ(untouched.ContactInfoStr[0], "keep");
    EXPECT_EQ(e.GetContactCount(), 2);
}

TYPED_TEST(EngineRules, ListingsAndSearches)
{
    auto &e = *this->engine;
    // The output is cleared even when the search returns false.
    std::vector<CUser> found{this->Contact("stale", "")};
    EXPECT_FALSE(e.FindContactsByName(found, ""));
    EXPECT_TRUE(found.empty());
    this->Add("John Tan", "+6591234567");
    this->Add("Tanya", "81239123");
    this->Add("Lee", "70000000");
    // A case-insensitive substring match on the full name finds "John Tan" and "Tanya", in the
    // order they were added.
    EXPECT_TRUE(e.FindContactsByName(found, "TAN"));
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[1].ContactInfoStr[0], "Tanya");
    // Mobiles are matched by substring: "9123" occurs in "+6591234567" and in "81239123".
    EXPECT_TRUE(e.FindContactsByMobile(found, "9123"));
    EXPECT_EQ(found.size(), 2u);
    // On a non-empty book an empty name matches every contact.
    EXPECT_TRUE(e.FindContactsByName(found, ""));
    EXPECT_EQ(found.size(), 3u);
    std::vector<CUser> all;
    e.GetAllContacts(all);
    EXPECT_EQ(all.size(), 3u);
}

TYPED_TEST(EngineRules, DuplicateMobiles)
{
    auto &e = *this->engine;
    CUser blank = this->Contact("A", "");
    QString message = "m";
    // An empty mobile never counts as a duplicate.
    EXPECT_TRUE(e.CheckDuplicateMobile(blank, message));
    const long first = this->Add("First", "91234567");
    this->Add("Second", "91234567");
    const long prefixed = this->Add("Prefixed", "+6591234567");
    CUser self = this->Stored(prefixed);
    EXPECT_TRUE(e.CheckDuplicateMobile(self, message)) << "a contact is not its own duplicate";
    CUser incoming = this->Contact("New", "91234567");
    message = "Please enter a full name!";
    // The incoming number matches both "First" and "Second". The UserID of the earlier one,
    // "First", is copied, and the duplicate message is appended to the caller's text rather than
    // replacing it.
    EXPECT_FALSE(e.CheckDuplicateMobile(incoming, message));
    EXPECT_EQ(message, "Please enter a full name!Duplicated mobile phone number found.");
    EXPECT_EQ(incoming.UserID, first);
    CUser other = this->Contact("New", "6591234567");
    // No stored mobile equals "6591234567" as a whole text, not even "+6591234567", so this
    // contact passes.
    EXPECT_TRUE(e.CheckDuplicateMobile(other, message)) << "texts are compared whole";
}

TYPED_TEST(EngineRules, BatchAddsShareOneStampAndAwardOnlyByTheirKind)
{
    auto &e = *this->engine;
    this->host.points = 5;
    const long referrer = this->Add("Referrer", "91234567", [](CUser &c) {
        c.ContactInfoStr[UserIDText] = "M-1";
        // The leading spaces and trailing letters show how points text is read: 40 + 3 × 5 = 55 is
        // stored as the bare number.
        c.ContactInfoStr[Points] = "  40abc";
    });
    std::vector<CUser> batch{this->Contact("A", "1"), this->Contact("B", "2"),
                             this->Contact("C", "3")};
    for (CUser &c : batch) {
        // Every entry also names the referrer by ID, in another case. ByReferrerMobile awards only
        // the mobile referral, otherwise the total would exceed 55.
        c.ContactInfoStr[ReferrerID] = "m-1";
        c.ContactInfoStr[ReferrerMobile] = "+6591234567";
    }
    // Moving the clock makes the batch's stamp differ from the referrer's. Every entry must carry
    // this single new time, both in memory and in the database.
    this->clock.AdvanceSecs(60);
    ASSERT_EQ(e.AddContacts(batch, CBaseAddrBkManager::ByReferrerMobile), 0);
    // The new UserIDs are consecutive.
    EXPECT_EQ(batch[1].UserID, batch[0].UserID + 1);
    EXPECT_EQ(batch[2].UserID, batch[0].UserID + 2);
    for (const CUser &c : batch) {
        EXPECT_EQ(c.ContactInfoDate[DateAdded], this->clock.Now());
        EXPECT_EQ(this->Stored(c.UserID).ContactInfoDate[DateAdded], this->clock.Now());
    }
    EXPECT_EQ(this->Stored(referrer).ContactInfoStr[Points], "55")
        << "three mobile awards, the number alone";

    std::vector<CUser> none;
    // An empty batch returns 0 and adds nothing; four contacts remain.
    EXPECT_EQ(e.AddContacts(none, CBaseAddrBkManager::ByReferrerID), 0);
    EXPECT_EQ(e.GetContactCount(), 4);
}

TYPED_TEST(EngineRules, ReferralPoints)
{
    auto &e = *this->engine;
    this->host.points = 5;
    const long negative = this->Add("Neg", "81111111", [](CUser &c) {
        c.ContactInfoStr[UserIDText] = "N-1";
        c.ContactInfoStr[Points] = "-10";
    });
    const long word = this->Add("Word", "82222222", [](CUser &c) {
        c.ContactInfoStr[UserIDText] = "W-1";
        c.ContactInfoStr[Points] = "many";
    });
    // IDs are matched regardless of case, and an unknown ID is passed over. The result from "-10"
    // is 0.
    EXPECT_EQ(e.AwardReferralPointsByUserID({"n-1", "N-1", "nobody"}), 0);
    EXPECT_EQ(this->Stored(negative).ContactInfoStr[Points], "0");
    // "+6582222222" reaches "82222222" by the last-digits rule. The unreadable "many" counts as 0,
    // so one award gives 5.
    EXPECT_EQ(e.AwardReferralPointsByMobile({"+6582222222"}), 0);
    EXPECT_EQ(this->Stored(word).ContactInfoStr[Points], "5");
    EXPECT_EQ(e.AwardReferralPointsByMobile({}), 0);

    // A new contact with both referrers awards by "Referrer ID" only.
    this->Add("New", "83333333", [](CUser &c) {
        c.ContactInfoStr[ReferrerID] = "W-1";
        c.ContactInfoStr[ReferrerMobile] = "81111111";
    });
    EXPECT_EQ(this->Stored(word).ContactInfoStr[Points], "10");
    EXPECT_EQ(this->Stored(negative).ContactInfoStr[Points], "0");

    // Nobody earns points for referring themselves.
    const long self = this->Add("Self", "84444444", [](CUser &c) {
        c.ContactInfoStr[UserIDText] = "S-1";
        c.ContactInfoStr[ReferrerID] = "s-1";
        c.ContactInfoStr[Points] = "7";
    });
    EXPECT_EQ(this->Stored(self).ContactInfoStr[Points], "7");

    // Updates award only for a referrer text that changed (case aside).
    CUser changed = this->Stored(self);
    changed.ContactInfoStr[ReferrerID] = "";
    changed.ContactInfoStr[ReferrerMobile] = "82222222";
    // The referrer mobile changed from empty to "82222222", so Word gets a third award and reaches
    // 15. Storing the same text again awards nothing.
    ASSERT_EQ(e.UpdateContact(changed), 0);
    EXPECT_EQ(this->Stored(word).ContactInfoStr[Points], "15");
    changed.ContactInfoStr[ReferrerMobile] = "82222222";
    ASSERT_EQ(e.UpdateContact(changed), 0);
    EXPECT_EQ(this->Stored(word).ContactInfoStr[Points], "15") << "unchanged referrer: no award";
}

TYPED_TEST(EngineRules, UpdateMergeAndChangeMobile)
{
    auto &e = *this->engine;
    const long id = this->Add("Ann", "+6591234567", [](CUser &c) {
        c.GrpIDs = {3, 12};
        c.ContactInfoInt[Gender] = 1;
        c.ContactInfoStr[Remarks1] = "keep";
    });
    // Contact leaves UserID unset, so no stored row matches.
    EXPECT_EQ(e.UpdateContact(this->Contact("Ghost", "1")), 0)
        << "an unknown UserID changes nothing";
    CUser merge;
    merge.UserID = id;
    // Fields the merge leaves empty keep their stored values, such as the full name, Remarks 1 and
    // Gender. Subscription 0 is a set value and therefore overwrites.
    merge.ContactInfoInt[Subscription] = 0; // 0 is a set value
    merge.ContactInfoStr[FirstName] = "Ann";
    merge.GrpIDs = {12, 2, 2};
    ASSERT_EQ(e.MergeContact(merge), 0);
    CUser stored = this->Stored(id);
    EXPECT_EQ(stored.ContactInfoStr[0], "Ann");
    EXPECT_EQ(stored.ContactInfoStr[Remarks1], "keep");
    EXPECT_EQ(stored.ContactInfoInt[Gender], 1);
    EXPECT_EQ(stored.ContactInfoInt[Subscription], 0);
    // The incoming groups are appended after the stored ones. 12 was already stored and is not
    // added again, but the repeated 2 is added twice. The stored text ends each ID with ";".
    EXPECT_EQ(stored.GrpIDs, (std::vector<long>{3, 12, 2, 2}));
    EXPECT_EQ(this->StoredGroups(this->Source(), id), "3;12;2;2;");

    const long seven = this->Add("Seven", "1234567");
    int count = 5;
    // "+6591234567" matches "91234567" by its last 8 digits, so one contact changes and count
    // rises from 5 to 6.
    ASSERT_EQ(e.ChangeMobileNumber("91234567", "+6598765432", count), 0);
    EXPECT_EQ(count, 6);
    // "234567" has only 6 characters and is compared whole, so "1234567" is left alone.
    ASSERT_EQ(e.ChangeMobileNumber("234567", "x", count), 0);
    EXPECT_EQ(count, 6) << "short numbers compare whole";
    EXPECT_EQ(this->Stored(id).ContactInfoStr[1], "+6598765432");
    EXPECT_EQ(this->Stored(seven).ContactInfoStr[1], "1234567");

    // Limited to the contacts the user confirmed: another with the number is left alone.
    const long late = this->Add("Late", "+6598765432");
    const std::vector<long> confirmed{id};
    // When a confirmed list is given, only its UserIDs are changed, even though "Late" holds the
    // same number.
    ASSERT_EQ(e.ChangeMobileNumber("98765432", "+6590000000", count, &confirmed), 0);
    EXPECT_EQ(count, 7);
    EXPECT_EQ(this->Stored(id).ContactInfoStr[1], "+6590000000");
    EXPECT_EQ(this->Stored(late).ContactInfoStr[1], "+6598765432");
}

TYPED_TEST(EngineRules, GroupWrites)
{
    auto &e = *this->engine;
    const long a = this->Add("A", "81111111");
    const long b = this->Add("B", "82222222");
    // The repeated UserID joins the group twice, and the unknown 999 adds nothing.
    ASSERT_EQ(e.AddGroup("Staff", "all", {a, a, 999}), 0);
    const long staff = e.GetHighestGrpID();
    EXPECT_EQ(this->Stored(a).GrpIDs, (std::vector<long>{staff, staff}))
        << "listed twice, joined twice";
    long again = 0;
    // Group names need not be unique. The optional out parameter receives the new GrpID.
    ASSERT_EQ(e.AddGroup("staff", "again", {}, &again), 0);
    EXPECT_EQ(e.GetHighestGrpID(), staff + 1) << "a known name is no obstacle";
    EXPECT_EQ(again, staff + 1) << "the new group's GrpID is handed back";
    long found = 0;
    // A case-insensitive match on the whole name returns the first group; a trailing space finds
    // nothing.
    EXPECT_TRUE(e.FindGroupIDByName(found, "STAFF"));
    EXPECT_EQ(found, staff);
    EXPECT_FALSE(e.FindGroupIDByName(found, "Staff "));

    // The member list replaces the old one, so A loses the group and B gains it.
    ASSERT_EQ(e.UpdateGroup(staff, "Team", "renamed", {b}), 0);
    EXPECT_TRUE(this->Stored(a).GrpIDs.empty());
    EXPECT_EQ(this->Stored(b).GrpIDs, std::vector<long>{staff});
    QString name, description;
    EXPECT_TRUE(e.GetGroupInfo(staff, name, description));
    EXPECT_EQ(name, "Team");
    EXPECT_EQ(description, "renamed");
    EXPECT_EQ(e.UpdateGroup(4242, "None", "", {}), 0) << "no such group: still 0";

    // Deleting a group also removes it from its members' group lists.
    ASSERT_EQ(e.DeleteGroup(staff), 0);
    EXPECT_TRUE(this->Stored(b).GrpIDs.empty());
    EXPECT_FALSE(e.GetGroupInfo(staff, name, description));
    std::vector<CUserGrp> groups{CUserGrp(1, "stale", "")};
    // The output is replaced rather than appended to, so only the second "staff" group is left.
    e.GetAllGroups(groups);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].Name, "staff");
}

TYPED_TEST(EngineRules, StoredGroupTextsAreRewrittenByTheirItems)
{
    auto &e = *this->engine;
    // Rows are written past the engine in forms it may not write itself: no trailing ";" in one
    // row, and a 0 item in the others.
    ASSERT_TRUE(Database::Exec(
        this->Source(),
        "INSERT INTO \"User\" (\"UserID\", \"ContactInfoStr1\", \"GrpIDList\") VALUES "
        "(501, 'open', '3;5'), (502, 'zero', '0;4;9;'), (503, 'plain', '0;9;')"));
    // A new engine is started so that it loads the rows inserted directly.
    this->engine = this->template Start<typename TypeParam::Engine>();
    auto &fresh = *this->engine;
    (void)e;
    ASSERT_EQ(fresh.UpdateGroup(3, "Three", "", {501}), 0);
    // A touched row is rewritten from the items that are kept. "3;5" becomes "3;", and deleting
    // group 4 turns "0;4;9;" into "9;". Row 503 holds no group 4, so its text stays exactly as
    // stored.
    EXPECT_EQ(this->StoredGroups(this->Source(), 501), "3;");
    ASSERT_EQ(fresh.DeleteGroup(4), 0);
    EXPECT_EQ(this->StoredGroups(this->Source(), 502), "9;");
    EXPECT_EQ(this->StoredGroups(this->Source(), 503), "0;9;")
        << "rows without the item stay untouched";
}

TYPED_TEST(EngineRules, VirtualGroups)
{
    auto &e = *this->engine;
    ASSERT_EQ(e.AddGroup("Trial", "", {}), 0);
    CVirtualUser trial;
    trial.GrpID = e.GetHighestGrpID();
    trial.Name = "Trial";
    trial.FirstNumber = 7;
    trial.LastNumber = 9;
    // One contact is created for each number from 7 to 9. Each is named "<name>_user<n>", its
    // mobile gets the default "+65" prefix, and it is stamped with the clock and put in the group.
    ASSERT_EQ(e.AddVirtualGroupContacts(trial), 0);
    std::vector<CUser> all;
    e.GetAllContacts(all);
    ASSERT_EQ(all.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(all[size_t(i)].ContactInfoStr[0], QString("Trial_user%1").arg(i + 1));
        EXPECT_EQ(all[size_t(i)].ContactInfoStr[1], QString("+65%1").arg(7 + i));
        EXPECT_EQ(all[size_t(i)].GrpIDs, std::vector<long>{trial.GrpID});
        EXPECT_EQ(all[size_t(i)].ContactInfoDate[DateAdded], this->clock.Now());
        EXPECT_EQ(this->StoredGroups(this->Source(), all[size_t(i)].UserID),
                  QString("%1;").arg(trial.GrpID));
    }
    e.IncludeAreaCode = 0;
    // With IncludeAreaCode at 0 the number is used bare. The "%1" in the name must appear
    // literally, so it is not used as a format.
    trial.Name = "50%1 %2";
    trial.FirstNumber = trial.LastNumber = 5;
    ASSERT_EQ(e.AddVirtualGroupContacts(trial), 0);
    QString name;
    EXPECT_TRUE(e.GetNameByUserID(e.GetHighestID(), name));
    EXPECT_EQ(name, "50%1 %2_user1") << "the name is text, not a format";
    trial.Name = "Bare";
    // The largest quint64 must be written out in full, not wrapped or shortened.
    trial.FirstNumber = trial.LastNumber = 18446744073709551615ULL;
    ASSERT_EQ(e.AddVirtualGroupContacts(trial), 0);
    QString mobile;
    EXPECT_TRUE(e.GetMobileByUserID(e.GetHighestID(), mobile));
    EXPECT_EQ(mobile, "18446744073709551615");

    // A reversed or oversized range is refused before anything is written.
    for (auto [first, last] : {std::pair<quint64, quint64>{10, 9}, {1, 10001}, {5, 0}}) {
        trial.FirstNumber = first;
        trial.LastNumber = last;
        EXPECT_EQ(e.AddVirtualGroupContacts(trial), CBaseAddrBkManager::RangeRefused)
            << first << "-" << last;
    }
    EXPECT_EQ(e.GetContactCount(), 5);
    trial.FirstNumber = 1;
    trial.LastNumber = 10000;
    EXPECT_EQ(e.AddVirtualGroupContacts(trial), 0) << "10,000 numbers are allowed";
    // 3 + 1 + 1 earlier contacts plus the 10,000 new ones gives 10005 members of the group.
    EXPECT_EQ(e.CountGroupMembers(trial.GrpID), 10005);
}

TYPED_TEST(EngineRules, DeletingContacts)
{
    auto &e = *this->engine;
    const long a = this->Add("A", "1"), b = this->Add("B", "2"), c = this->Add("C", "3");
    std::vector<long> ids{c, 999, a, c};
    // Unknown and repeated UserIDs do not make the call fail.
    ASSERT_EQ(e.DeleteContacts(ids), 0);
    std::vector<CUser> all;
    e.GetAllContacts(all);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].UserID, b);
    // The local engine keeps its highest-ID counter at c after the delete. The server engine reads
    // the table, where b is now the highest.
    if constexpr (std::is_same_v<typename TypeParam::Engine, CAddressBookManager>)
        EXPECT_EQ(e.GetHighestID(), c) << "the counter is not lowered";
    else
        EXPECT_EQ(e.GetHighestID(), b) << "the server engine reads the table";
    std::vector<long> none;
    EXPECT_EQ(e.DeleteContacts(none), 0);
}

TYPED_TEST(EngineRules, GroupsAndRecipients)
{
    auto &e = *this->engine;
    ASSERT_EQ(e.AddGroup("Five", "", {}), 0);
    const long five = e.GetHighestGrpID();
    // The group 3 listed twice still counts as one membership in group 3.
    const long twelve = this->Add("Twelve", "91234567", [&](CUser &c) { c.GrpIDs = {3, five, 3}; });
    this->Add("NoMobile", "", [&](CUser &c) { c.GrpIDs = {five}; });
    this->Add("NoMobile2", "", [&](CUser &c) { c.GrpIDs = {five}; });
    const long refused = this->Add("Refused", "82222222", [&](CUser &c) {
        c.GrpIDs = {five};
        c.ContactInfoInt[Subscription] = 1;
    });
    const long unset = this->Add("Unset", "+6591234567", [&](CUser &c) { c.GrpIDs = {five}; });
    this->Add("Twin", "91234567");

    EXPECT_EQ(e.CountGroupMembers(3), 1);
    std::vector<QString> mobiles;
    e.GetGroupMobiles(3, mobiles);
    EXPECT_EQ(mobiles, std::vector<QString>{"91234567"});
    std::vector<long> ids;
    e.GetGroupMemberIDs(five, ids);
    EXPECT_EQ(ids.size(), 5u);
    EXPECT_TRUE(e.IsGroupMember(five, twelve));
    EXPECT_EQ(e.IsGroupMember(five, twelve), e.IsUserInGroup(twelve, five));
    EXPECT_FALSE(e.IsUserInGroup(999, five));

    mobiles = {"91234567"};
    // A mobile already in the output is not added again.
    e.GetRecipientMobiles(mobiles, {CRecipient(CRecipient::Contact, twelve)}, false);
    EXPECT_EQ(mobiles, std::vector<QString>{"91234567"}) << "already in the output";
    mobiles.clear();
    // Group five gives "91234567", one "" (the second member without a mobile is skipped as
    // already present), "82222222" and "+6591234567". That last one is kept because texts are
    // compared whole. The contact entry adds nothing new, and the recipient of kind 7 adds
    // nothing.
    e.GetRecipientMobiles(mobiles,
                          {CRecipient(CRecipient::Group, five),
                           CRecipient(CRecipient::Contact, twelve), CRecipient(7, twelve)},
                          false);
    EXPECT_EQ(mobiles, (std::vector<QString>{"91234567", "", "82222222", "+6591234567"}));
    mobiles.clear();
    // With the subscription filter on, "Refused" (Subscription 1) is dropped and the unset contact
    // passes. IsSMSSubscribed treats an unset contact differently in the Subscription test.
    e.GetRecipientMobiles(mobiles, {CRecipient(CRecipient::Group, five)}, true);
    EXPECT_EQ(mobiles, (std::vector<QString>{"91234567", "", "+6591234567"}))
        << "an unset subscription passes, \"NO\" does not";
    mobiles.clear();
    // An empty recipient list takes every contact with a non-empty mobile, in add order, and keeps
    // repeats.
    e.GetRecipientMobiles(mobiles, {}, false);
    EXPECT_EQ(mobiles, (std::vector<QString>{"91234567", "82222222", "+6591234567", "91234567"}))
        << "every contact with a mobile, no de-duplication";
    QString mobile = "untouched";
    // A refused contact under the filter returns false and leaves the output untouched.
    EXPECT_FALSE(e.GetContactRecipientMobile(refused, mobile, true));
    EXPECT_EQ(mobile, "untouched");
    EXPECT_TRUE(e.GetContactRecipientMobile(refused, mobile, false));
    EXPECT_TRUE(e.GetContactRecipientMobile(unset, mobile, true));
}

TYPED_TEST(EngineRules, Subscription)
{
    auto &e = *this->engine;
    const long a = this->Add("A", "91234567"), b = this->Add("B", "6591234567"),
               c = this->Add("C", "+6591234567");
    const long d = this->Add("D", "9123456"), blank = this->Add("E", "");
    // Under DefaultSMSSubscribe 1, an unset contact counts as not subscribed; under 0, it counts
    // as subscribed.
    EXPECT_FALSE(e.IsSMSSubscribed(a)) << "unset counts as DefaultSMSSubscribe 1: not subscribed";
    EXPECT_FALSE(e.IsSMSSubscribed(999));
    e.DefaultSMSSubscribe = 0;
    EXPECT_TRUE(e.IsSMSSubscribed(a));
    // "+6591234567" reaches a, b and c by their last 8 digits. "9123456" has only 7 characters and
    // differs as a whole text.
    ASSERT_EQ(e.SetSubscriptionByMobile("+6591234567", false), 0);
    for (long id : {a, b, c})
        EXPECT_FALSE(e.IsSMSSubscribed(id)) << id;
    EXPECT_TRUE(e.IsSMSSubscribed(d));
    // The empty mobile matches only the contact with an empty mobile and writes 0 into it. D stays
    // unset at -1.
    ASSERT_EQ(e.SetSubscriptionByMobile("", true), 0);
    EXPECT_EQ(this->Stored(blank).ContactInfoInt[Subscription], 0);
    EXPECT_EQ(this->Stored(d).ContactInfoInt[Subscription], -1);
}

namespace {

// Keeps the title, the range, each text and the number of steps, so the test can check how the
// import reported progress.
class RecordingProgress : public vexa::platform::IProgress
{
public:
    void SetTitle(const QString &title) override { this->title = title; }
    void SetRange(int lower, int upper) override { range = {lower, upper}; }
    void SetStep(int) override {}
    void SetText(const QString &text) override { texts << text; }
    void StepIt() override { ++steps; }
    void SetPos(int) override {}
    QString title;
    std::pair<int, int> range;
    QStringList texts;
    int steps = 0;
};

// A do-not-call entry: the number goes in the first text field and the registered flag in the
// first choice field.
CUser Entry(const QString &number, long value)
{
    CUser entry;
    entry.ContactInfoStr[0] = number;
    entry.ContactInfoInt[0] = value;
    return entry;
}

} // namespace

TYPED_TEST(EngineRules, DoNotCallImportBySuffix)
{
    auto &e = *this->engine;
    const long prefixed = this->Add("A", "+6591234567"), plain = this->Add("B", "91234567");
    const long shorter = this->Add("C", "9123456");
    const long refused
        = this->Add("D", "+6581234567", [](CUser &c) { c.ContactInfoInt[Subscription] = 1; });
    const long other = this->Add("E", "+6570001234");
    RecordingProgress progress;
    // An entry affects contacts whose mobile ends in it. "+6591234567" ends in both of the first
    // two entries, and the later one sets 0. "91234567" ends only in the first, so it gets 1.
    // "9123456" ends in neither and stays -1. "1234" and "" have fewer than 6 digits and are
    // skipped.
    ASSERT_EQ(e.ImportDNCList({Entry("91234567", 1), Entry("6591234567", 0), Entry("81234567", 0),
                               Entry("1234", 1), Entry("", 1)},
                              &progress),
              0);
    EXPECT_EQ(this->Stored(prefixed).ContactInfoInt[Subscription], 0) << "the last entry wins";
    EXPECT_EQ(this->Stored(plain).ContactInfoInt[Subscription], 1);
    EXPECT_EQ(this->Stored(shorter).ContactInfoInt[Subscription], -1);
    EXPECT_EQ(this->Stored(refused).ContactInfoInt[Subscription], 1)
        << "not being registered never clears a contact's own NO";
    EXPECT_EQ(this->Stored(other).ContactInfoInt[Subscription], -1)
        << "a short entry would have matched by its last digits";
    EXPECT_EQ(progress.title, "Import DNC Progress");
    // There is one step for each of the 5 entries, skipped ones included, so each step adds 20
    // percent.
    EXPECT_EQ(progress.range, std::pair(0, 5));
    EXPECT_EQ(progress.steps, 5);
    EXPECT_EQ(progress.texts.first(), "Updating 20 percent complete");
    EXPECT_EQ(progress.texts.last(), "Updating 100 percent complete");
    ASSERT_EQ(this->notices.Texts().size(), 1);
    EXPECT_EQ(this->notices.Texts()[0],
              "2 do-not-call entries with fewer than 6 digits were skipped.");
    // An empty list returns 0.
    EXPECT_EQ(e.ImportDNCList({}, &progress), 0);
}

TYPED_TEST(EngineRules, QuotaOnALayoutWithoutTheField)
{
    auto &e = *this->engine;
    const long id = this->Add("Name", "1");
    QString quota = "stale";
    // Layout 20 has no quota field. The getter clears the output, and the setter returns 0 without
    // writing into any other column.
    e.GetSMSQuota(id, quota);
    EXPECT_EQ(quota, "") << "never another field's text";
    EXPECT_EQ(e.SetSMSQuota(id, "12"), 0);
    EXPECT_EQ(this->Stored(id).ContactInfoStr[0], "Name");
}

TYPED_TEST(EngineRules, TagsAndRemarks)
{
    auto &e = *this->engine;
    const long mary = this->Add("Mary", "91234567", [](CUser &c) {
        c.ContactInfoStr[Points] = "120";
        c.ContactInfoInt[Gender] = 1;
        c.ContactInfoStr[Remarks1] = "<<Remarks 1>>";
        c.ContactInfoDate[Remarks4] = QDateTime(QDate(2024, 3, 5), QTime(10, 0));
    });
    const long odd = this->Add("Odd", "", [](CUser &c) { c.ContactInfoInt[Gender] = 7; });
    const struct
    {
        long userID;
        QString message, expected;
    } cases[] = {
        {mary, "Dear <<Full Name>>, your points: <<Membership Points>>",
         "Dear Mary, your points: 120"},
        {mary, "<<full name>> << Full Name >> <<Nickname>>",
         "<<full name>> << Full Name >> <<Nickname>>"},
        {mary, "<<Full Name>><<Full Name>>-<<Full Name>>", "MaryMary-Mary"},
        {mary, "<<Gender>> <<Date Of Birth>>|", "Female |"},
        {odd, "[<<Gender>>]", "[]"},
        {999, "<<Full Name>> <<Nickname>>", " <<Nickname>>"},
        {mary, "<<Remarks 1>> <<Full Name>>", "<<Remarks 1>> Mary"},
        {mary, "no tags", "no tags"},
    };
    for (const auto &c : cases) {
        QString message = c.message;
        e.ReplaceContactTags(message, c.userID);
        EXPECT_EQ(message, c.expected) << c.message.toStdString();
    }
    QString message = "<<Remarks 4>>";
    e.ReplaceContactTags(message, mary);
    // A date field uses the locale's short date format.
    EXPECT_EQ(message, QLocale().toString(QDate(2024, 3, 5), QLocale::ShortFormat));

    QString r1, r2 = "x", r3, r4, r5 = "y";
    // Each output is overwritten, so r2 and r5 lose their old texts. The remark date uses "dd MMM
    // yyyy" form here rather than the locale's format.
    e.GetContactRemarks(mary, r1, r2, r3, r4, r5);
    EXPECT_EQ(r1, "<<Remarks 1>>");
    EXPECT_EQ(r2, "");
    EXPECT_EQ(r4, "05 Mar 2024");
    EXPECT_EQ(r5, "");
    r1 = "keep";
    // An unknown UserID leaves every output as it was.
    e.GetContactRemarks(999, r1, r2, r3, r4, r5);
    EXPECT_EQ(r1, "keep");
}

TYPED_TEST(EngineRules, RecallDatesOnlyWhereTheLayoutHasTheField)
{
    auto &e = *this->engine;
    const long id = this->Add("A", "1");
    // Layout 20 maps no Recall Date, so nothing is stored, and a line naming the field is logged.
    ASSERT_EQ(e.SetRecallDates({CRecipient(CRecipient::Contact, id)}), 0);
    EXPECT_FALSE(this->Stored(id).ContactInfoDate[2].isValid()) << "layout 20 has no Recall Date";
    EXPECT_TRUE(this->host.LogLines().join('\n').contains("Recall Date"));

    e.RecallDateColumn = 2; // as a layout with the field maps it
    // The date is six months past the clock, cut back to the month's end and set at midnight: 31
    // August 2023 gives 29 February 2024. The unknown contact 999 does not make the call fail.
    this->clock.Set(QDateTime(QDate(2023, 8, 31), QTime(16, 45)));
    ASSERT_EQ(
        e.SetRecallDates({CRecipient(CRecipient::Group, id), CRecipient(CRecipient::Contact, 999)}),
        0);
    EXPECT_EQ(this->Stored(id).ContactInfoDate[2], QDateTime(QDate(2024, 2, 29), QTime(0, 0)));
    // A second call sets the date again from the new clock: 15 March 2024 14:30 gives 15 September
    // 2024 00:00.
    this->clock.Set(QDateTime(QDate(2024, 3, 15), QTime(14, 30)));
    ASSERT_EQ(e.SetRecallDates({CRecipient(CRecipient::Contact, id)}), 0);
    EXPECT_EQ(this->Stored(id).ContactInfoDate[2], QDateTime(QDate(2024, 9, 15), QTime(0, 0)));
}
