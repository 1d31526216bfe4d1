// The rule store is write-through: what the editor saves must come back after a restart exactly
// as the loop saw it before, in the same order, and IDs must never be handed out twice.
#include "arsfixture.h"
#include "core/resourcehandler.h"
#include "support/backend.h"

using namespace vexa::test;

namespace {

std::vector<long> Ids(const CAutoResponseManager &store)
{
    std::vector<CRuleSummary> summaries;
    store.GetRuleSummaries(summaries);
    std::vector<long> ids;
    for (auto it = summaries.rbegin(); it != summaries.rend(); ++it)
        ids.push_back(it->AutoResponseID); // back in evaluation order
    return ids;
}

class RuleStoreFixture : public AutoResponseTest
{
protected:
    void SetUp() override { RestartAddressBook(); }

    // Rules 3, 7 and 5 in that row order, as an older database may hold them.
    void SeedRules()
    {
        LoadedStore(); // creates the tables
        for (int id : {3, 7, 5})
            Sql(QString("INSERT INTO \"AutoResponse\" VALUES (%1, 'Rule %1', 0, 0)").arg(id));
    }
};
using RuleStoreTest = vexa::test::OnEachBackend<RuleStoreFixture>;
VEXA_INSTANTIATE_ON_BACKENDS(RuleStoreTest);

TEST_P(RuleStoreTest, IdsFollowTheTableOrderAndNeverComeBack)
{
    SeedRules();
    auto store = LoadedStore();
    EXPECT_EQ(Ids(*store), (std::vector<long>{3, 7, 5}));

    CRule added = MakeRule("Added", {}, {});
    ASSERT_EQ(store->AddRule(added), 0);
    EXPECT_EQ(added.AutoResponseID, 8);
    std::vector<CRuleSummary> summaries{{99, "held before"}};
    store->GetRuleSummaries(summaries);
    ASSERT_EQ(summaries.size(), 5u);
    EXPECT_EQ(summaries[0].AutoResponseID, 8); // the last rule first, ahead of what was held
    EXPECT_EQ(summaries[0].AutoResponseName, "Added");
    EXPECT_EQ(summaries[3].AutoResponseID, 3);
    EXPECT_EQ(summaries[4].AutoResponseID, 99);

    CRule three;
    store->GetRule(3, three);
    three.AutoResponseName = "Renamed";
    ASSERT_EQ(store->UpdateRule(three), 0);
    EXPECT_EQ(Ids(*store), (std::vector<long>{7, 5, 8, 3})); // updated rule moves to the end

    ASSERT_EQ(store->DeleteRule(8), 0);
    CRule next = MakeRule("Next", {}, {});
    ASSERT_EQ(store->AddRule(next), 0);
    EXPECT_EQ(next.AutoResponseID, 9); // the deleted highest ID is not given again

    // After a restart the table order applies again, with the rename kept.
    auto restarted = LoadedStore();
    EXPECT_EQ(Ids(*restarted), (std::vector<long>{3, 7, 5, 9}));
    CRule reread;
    restarted->GetRule(3, reread);
    EXPECT_EQ(reread.AutoResponseName, "Renamed");
}

TEST_P(RuleStoreTest, ARuleComesBackWithItsSendersPatternsAndActions)
{
    auto store = LoadedStore();
    CAction longReply = Reply("Thanks!", 2, "SHOP");
    longReply.ActionParam << "four"
                          << "five"
                          << "six"; // beyond the kind's three values
    CAction unknownKind;
    unknownKind.ActionID = 77;
    unknownKind.ActionParam = {"kept only in memory"};
    CRule rule = MakeRule("Listed", {Pattern(1, "hi;hello"), Pattern(3, "win")},
                          {longReply, unknownKind}, CRule::ListedSender,
                          {CRecipient(CRecipient::Group, 4), CRecipient(CRecipient::Contact, 9)});
    rule.Status = CRule::Suspend;
    ASSERT_EQ(store->AddRule(rule), 0);

    CRule inMemory;
    store->GetRule(rule.AutoResponseID, inMemory);
    EXPECT_EQ(inMemory.Actions[0].ActionParam.size(), 6); // memory keeps what it was given

    CRule loaded;
    LoadedStore()->GetRule(rule.AutoResponseID, loaded);
    EXPECT_EQ(loaded.AutoResponseName, "Listed");
    EXPECT_EQ(loaded.SenderType, CRule::ListedSender);
    EXPECT_EQ(loaded.Status, CRule::Suspend);
    EXPECT_EQ(loaded.Senders, rule.Senders);
    ASSERT_EQ(loaded.MsgPatterns.size(), 2u);
    EXPECT_EQ(loaded.MsgPatterns[1].MsgPatternID, 3);
    EXPECT_EQ(loaded.MsgPatterns[1].PatternParam, QStringList({"win", "", "", "", "", ""}));
    ASSERT_EQ(loaded.Actions.size(), 2u);
    EXPECT_EQ(loaded.Actions[0].ActionParam, QStringList({"Thanks!", "2", "SHOP", "", "", ""}));
    EXPECT_EQ(loaded.Actions[1].ActionID, 77); // stored, with none of its values
    EXPECT_EQ(loaded.Actions[1].ActionParam, QStringList({"", "", "", "", "", ""}));
}

TEST_P(RuleStoreTest, SendersCountOnlyForListedSenderRules)
{
    auto store = LoadedStore();
    CRule anyone = MakeRule("Anyone", {}, {}, CRule::AnySender, {CRecipient(0, 4)});
    ASSERT_EQ(store->AddRule(anyone), 0);
    // A sender row left over from an earlier listed version of the rule.
    Sql(QString("INSERT INTO \"AutoResponseSender\" VALUES (%1, 1, 9)").arg(anyone.AutoResponseID));
    CRule loaded;
    LoadedStore()->GetRule(anyone.AutoResponseID, loaded);
    EXPECT_TRUE(loaded.Senders.empty());

    // Updating it to listed senders replaces the stray row with its own.
    anyone.SenderType = CRule::ListedSender;
    anyone.Senders = {CRecipient(CRecipient::Contact, 12)};
    ASSERT_EQ(store->UpdateRule(anyone), 0);
    LoadedStore()->GetRule(anyone.AutoResponseID, loaded);
    EXPECT_EQ(loaded.Senders, anyone.Senders);
}

TEST_P(RuleStoreTest, ChangesToUnknownRulesAndLookupsOfMissingIds)
{
    auto store = LoadedStore();
    CRule untouched = MakeRule("Caller's copy", {}, {});
    store->GetRule(42, untouched);
    EXPECT_EQ(untouched.AutoResponseName, "Caller's copy");

    EXPECT_EQ(store->DeleteRule(42), 0);
    CRule ghost = MakeRule("Ghost", {}, {Reply("boo")});
    ghost.AutoResponseID = 42;
    EXPECT_EQ(store->UpdateRule(ghost), 0);
    EXPECT_EQ(Ids(*store), (std::vector<long>{42})); // appended in memory
    EXPECT_TRUE(Ids(*LoadedStore()).empty());        // but no [AutoResponse] row was added
}

TEST_P(RuleStoreTest, KindsComeFromTheDetailTablesAndInactiveOnesAreLeftOut)
{
    LoadedStore();
    Sql("UPDATE \"ActionDetail\" SET \"IsActive\" = 0 WHERE \"ActionID\" = 4");
    auto store = LoadedStore();
    std::vector<CActionDetail> actions{CActionDetail()};
    store->GetActionDetails(actions);
    ASSERT_EQ(actions.size(), 14u);
    EXPECT_EQ(actions[0].ActionName, "Auto Reply to Sender");
    EXPECT_EQ(actions[0].RequiredParam, 3);
    EXPECT_EQ(actions[13].ActionName, "Live SMS Forum");

    quint8 required = 99;
    store->GetActionRequiredParam(4, required);
    EXPECT_EQ(required, 99); // inactive: left as it was
    store->GetActionRequiredParam(7, required);
    EXPECT_EQ(required, 6);

    QString name = "unchanged";
    store->GetPatternDetail(9, name, required);
    EXPECT_EQ(name, "unchanged");
    store->GetPatternDetail(3, name, required);
    EXPECT_EQ(name, "Contains");
    EXPECT_EQ(required, 1);
}

TEST_P(RuleStoreTest, AnUnusableDatabaseGives402AndChangesNothing)
{
    auto store = LoadedStore();
    CRule kept = MakeRule("Kept", {}, {});
    ASSERT_EQ(store->AddRule(kept), 0);

    // A failed row write rolls the whole change back (the table is gone under the store).
    Sql("DROP TABLE \"AutoResponseAction\"");
    CRule failed = MakeRule("Failed", {}, {Reply("x")});
    EXPECT_EQ(store->AddRule(failed), 402);
    EXPECT_EQ(failed.AutoResponseID, 0);
    EXPECT_EQ(store->DeleteRule(kept.AutoResponseID), 402);
    EXPECT_EQ(Ids(*store), (std::vector<long>{kept.AutoResponseID}));

    // The driver's text reaches the user with the global database lock already free again.
    LockCheckingNotifier notifier;
    vexa::platform::Notifier::Install(&notifier);
    BreakMainDataSource();
    EXPECT_EQ(store->AddRule(failed), 402);
    vexa::platform::Notifier::Install(&notices);
    EXPECT_FALSE(notifier.texts.isEmpty());
    EXPECT_TRUE(notifier.lockFree);
    CAutoResponseManager fresh;
    EXPECT_EQ(fresh.LoadRules(), 402);
}

TEST(ParseSenderList, TokensBeforeEachSemicolonBecomeGroupsThenContacts)
{
    struct Case
    {
        const char *name;
        QString groups, contacts;
        std::vector<CRecipient> expected;
        QString groupsLeft, contactsLeft;
    };
    const std::vector<Case> cases{
        {"both lists", "3;5;", "7;", {{0, 3}, {0, 5}, {1, 7}}, "", ""},
        {"text after the last ; stays", "3;5", "", {{0, 3}}, "5", ""},
        {"empty tokens are skipped", ";;4;", "", {{0, 4}}, "", ""},
        {"no digits reads as 0, blanks and sign allowed", "x;", " -2;", {{0, 0}, {1, -2}}, "", ""},
        {"no ; at all yields nothing", "12", "13", {}, "12", "13"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString groups = c.groups, contacts = c.contacts;
        std::vector<CRecipient> out{CRecipient(0, 99)};
        CAutoResponseManager::ParseSenderList(groups, contacts, out);
        EXPECT_EQ(out, c.expected);
        EXPECT_EQ(groups, c.groupsLeft);
        EXPECT_EQ(contacts, c.contactsLeft);
    }
}

} // namespace
