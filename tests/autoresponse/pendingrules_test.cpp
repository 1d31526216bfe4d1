// The rules of a received SMS run from a durable mark: an SMS the modem recorded but whose rules
// a kill kept from running is answered at the next start, once, and never while the interfaces
// that carry the answer are not started.
#include "arsfixture.h"
#include "autoresponse/rulespending.h"
#include "support/waituntil.h"

using namespace vexa::test;

namespace {

int Marks()
{
    std::vector<CRulesPending::Entry> left;
    EXPECT_TRUE(CRulesPending::Load(left));
    return int(left.size());
}

} // namespace

TEST_F(AutoResponseTest, MarkedSmsRunOnceWhenTheInterfacesHaveStarted)
{
    ASSERT_TRUE(CRulesPending::EnsureTable());
    // What a killed program left: two SMS recorded, their rules not run.
    ASSERT_TRUE(CRulesPending::Add(7, {"hello", clock.Now(), -1, "+6591110001"}));
    ASSERT_TRUE(CRulesPending::Add(9, {"", clock.Now(), -1, "+6591110002"}));

    StartManager(); // the interfaces start after the engines
    ars->SetFitNoRulesActive(1);
    ars->SetFitNoRulesMessage("Thanks");
    ars->SetEmptySMSActive(1);
    ars->SetEmptySMSMessage("Empty?");
    // A new SMS recorded while the interfaces start waits behind them.
    ars->PostRecordedSms({"late", clock.Now(), -1, "+6591110003"}, 11);
    ASSERT_TRUE(CRulesPending::Add(11, {"late", clock.Now(), -1, "+6591110003"}));
    EXPECT_TRUE(TakeJobs().empty());
    EXPECT_EQ(Marks(), 3);

    StartInterfaces();
    ASSERT_TRUE(WaitUntil([&] { return TakeJobs().size() >= 3 && Marks() == 0; }));
    QStringList answered;
    for (const ReceivedJob &job : TakeJobs())
        answered << job.body.Numbers.join(',') + ':' + job.body.Message;
    EXPECT_EQ(answered,
              (QStringList{"+6591110001:Thanks", "+6591110002:Empty?", "+6591110003:Thanks"}));

    // The next start finds nothing left to run.
    StartManager();
    ars->PostRecordedSms({"marker", clock.Now(), -1, "+6591110009"}, 0);
    ASSERT_TRUE(WaitUntil([&] { return TakeJobs().size() >= 4; }));
    EXPECT_EQ(TakeJobs().size(), 4u);
}
