// Actions run on the loop thread and may wait for the global database lock (the vote action
// writes its table), while the rule editor holds that lock and then needs the rules. Neither
// may wait for the other for good, and shutdown must not free what a running action still uses.
#include "arsfixture.h"
#include "core/resourcehandler.h"
#include "support/waituntil.h"

#include <future>
#include <thread>

using namespace vexa::test;

namespace {

// Everything the test action did, in order, across threads.
struct Gate
{
    std::atomic<bool> entered{false};
    std::atomic<bool> open{false};
    CallLog log;
};

// An action that announces itself, waits at the gate, then takes the global database lock.
class GatedAction : public CActionItem
{
public:
    explicit GatedAction(Gate &gate) : m_gate(gate) {}
    void CleanUp() override { m_gate.log.Add("CleanUp"); }
    void Execute(const CAction &, SMS_RCV_ITEM &, const QString &) override
    {
        m_gate.entered = true;
        while (!m_gate.open)
            std::this_thread::yield();
        auto databaseLock = CResourceHandler::GetInstance()->LockDatabase();
        m_gate.log.Add("Executed");
    }

private:
    Gate &m_gate;
};

class LoopThreadsTest : public AutoResponseTest
{
protected:
    void SetUp() override
    {
        ars = std::make_unique<CAutoResponseManager>([this](const QString &name) {
            return name == "Information Insertion" ? std::make_unique<GatedAction>(gate)
                                                   : CActionFactory::CreateAction(name);
        });
        CResourceHandler::GetInstance()->SetAutoResponseManager(ars.get());
        ASSERT_EQ(ars->Init(), 0);
        CAction gated;
        gated.ActionID = 13; // "Information Insertion"
        CRule rule = MakeRule("Gated", {}, {gated});
        ASSERT_EQ(ars->AddRule(rule), 0);
        SMS_RCV_ITEM item;
        item.Sender = "91234567";
        item.Message = "hi";
        ars->PostReceivedSms(item);
        ASSERT_TRUE(WaitUntil([&] { return gate.entered.load(); }));
    }

    // The action objects log into the gate: they are cleaned up before it goes.
    void TearDown() override
    {
        if (ars)
            ars->Stop();
    }

    Gate gate;
};

TEST_F(LoopThreadsTest, TheEditorChangesRulesWhileAnActionWaitsForTheDatabaseLock)
{
    {
        // The editor's write takes the database lock first; the action then waits for it.
        auto databaseLock = CResourceHandler::GetInstance()->LockDatabase();
        gate.open = true;
        CRule rule = MakeRule("Added meanwhile", {}, {});
        EXPECT_EQ(ars->AddRule(rule), 0); // needs the rule lock while the action waits
        std::vector<CRuleSummary> summaries;
        ars->GetRuleSummaries(summaries);
        EXPECT_EQ(summaries.size(), 2u);
        EXPECT_FALSE(gate.log.Entries().contains("Executed"));
    }
    EXPECT_TRUE(WaitUntil([&] { return gate.log.Entries().contains("Executed"); }));
}

TEST_F(LoopThreadsTest, StopLetsTheRunningActionFinishBeforeCleaningUp)
{
    auto stopped = std::async(std::launch::async, [&] { ars->Stop(); });
    gate.open = true;
    stopped.get();
    EXPECT_EQ(gate.log.Entries(), QStringList({"Executed", "CleanUp"}));
    ars.reset();
}

} // namespace
