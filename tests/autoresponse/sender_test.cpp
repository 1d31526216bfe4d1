// The sender condition keeps private rules private: a rule for listed customers must never
// answer a stranger, and must answer a listed customer whatever form of the number arrives.
#include "arsfixture.h"

using namespace vexa::test;

namespace {

TEST_F(AutoResponseTest, SenderConditionsTieNumbersToContactsAndGroups)
{
    // Anna is stored with the +65 prefix and Ben without it, so the cases check that a number
    // reaches its contact whether or not the prefix arrives: 91234567 and 6591234567 both match
    // Anna.
    const long anna = AddContact("Anna", "+6591234567");
    const long ben = AddContact("Ben", "82345678");
    // VIP holds only Anna, so Ben's 82345678 fails the group case while Anna's number passes it.
    const long vip = AddGroup("VIP", {anna});
    StartManager();

    struct Case
    {
        const char *name;
        quint8 senderType;
        std::vector<CRecipient> senders;
        QString number;
        bool matches;
    };
    const std::vector<Case> cases{
        {"anyone: a stranger", CRule::AnySender, {}, "70000000", true},
        {"address book: a contact by its last digits",
         CRule::AddressBookSender,
         {},
         "91234567",
         true},
        {"address book: a stranger", CRule::AddressBookSender, {}, "70000000", false},
        {"listed: empty list", CRule::ListedSender, {}, "91234567", false},
        {"listed: the contact's group",
         CRule::ListedSender,
         {{CRecipient::Group, vip}},
         "6591234567",
         true},
        {"listed: a group without the contact",
         CRule::ListedSender,
         {{CRecipient::Group, vip}},
         "82345678",
         false},
        {"listed: the contact itself",
         CRule::ListedSender,
         {{CRecipient::Contact, ben}},
         "82345678",
         true},
        {"listed: another contact",
         CRule::ListedSender,
         {{CRecipient::Contact, ben}},
         "+6591234567",
         false},
        {"listed: contact ID 0 never stands for strangers",
         CRule::ListedSender,
         {{CRecipient::Contact, 0}},
         "70000000",
         false},
        {"an unknown sender type", 3, {}, "91234567", false},
    };
    // Each rule has no patterns and no actions, so the result depends on the sender type and list
    // alone; SCOPED_TRACE names the case that fails.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CRule rule = MakeRule("Rule", {}, {}, c.senderType, c.senders);
        EXPECT_EQ(ars->MatchSender(rule, c.number), c.matches);
    }
}

TEST_F(AutoResponseTest, PatternEntriesAreAlternativesAndUnknownKindsNeverMatch)
{
    StartManager();
    // A rule without patterns fits any text; with several entries one fitting entry is enough,
    // which is why kind 9 does not stop the next rule from matching.
    EXPECT_TRUE(ars->MatchMsgPatterns(MakeRule("No patterns", {}, {}), "anything"));
    const CRule rule = MakeRule("Two", {Pattern(9, ""), Pattern(2, "stop")}, {});
    EXPECT_TRUE(ars->MatchMsgPatterns(rule, "please stop"));
    // Kind 2 depends on where the word stands: it takes "please stop" but not "stop please".
    EXPECT_FALSE(ars->MatchMsgPatterns(rule, "stop please"));
    // Kind 9 has no pattern object, so its entry cannot match even with an empty word.
    EXPECT_FALSE(ars->MatchMsgPatterns(MakeRule("Unknown", {Pattern(9, ";")}, {}), "x"));
}

} // namespace
