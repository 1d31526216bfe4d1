// Worker loops stop promptly and completely: clean-up must never free what a thread still uses.
#include "platform/stopevent.h"
#include "platform/workerthread.h"
#include "support/waituntil.h"

#include <atomic>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using vexa::platform::StopEvent;
using vexa::platform::WorkerThread;

TEST(StopEvent, WaitReturnsWhenSetOrTimesOut)
{
    StopEvent event;
    EXPECT_FALSE(event.Wait(1ms));
    event.Set();
    EXPECT_TRUE(event.Wait(10s)); // returns at once
    EXPECT_TRUE(event.IsSet());
    event.Reset();
    EXPECT_FALSE(event.IsSet());
}

TEST(WorkerThread, RepeatsPassesAndStopsWithinOnePeriod)
{
    std::atomic<int> passes{0};
    std::atomic<bool> exited{false};
    WorkerThread worker;
    ASSERT_TRUE(worker.Start("Test Loop", 3600s, [&] { ++passes; }, [&] { exited = true; }));
    ASSERT_TRUE(vexa::test::WaitUntil([&] { return passes.load() == 1; }));
    // The period is an hour: Stop must wake the wait, not sit it out.
    worker.Stop();
    EXPECT_TRUE(exited.load());
    EXPECT_FALSE(worker.IsRunning());
    EXPECT_EQ(passes.load(), 1);
}

TEST(WorkerThread, ShortPeriodRunsManyPasses)
{
    std::atomic<int> passes{0};
    WorkerThread worker;
    worker.Start("Fast", 1ms, [&] { ++passes; });
    EXPECT_TRUE(vexa::test::WaitUntil([&] { return passes.load() >= 5; }));
    worker.Stop();
    EXPECT_FALSE(worker.Start("Twice", 1ms, {}));
}
