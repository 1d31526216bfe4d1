// A program may send only while its database's lock is known to be its own: each good check of
// the lock lets it send for a term, the permit lapses when no check renews it, and it ends for
// good once the lock is another program's.
#include "platform/sendpermit.h"

#include <gtest/gtest.h>

using vexa::platform::SendPermit;
using namespace std::chrono_literals;

TEST(SendPermit, LapsesWithoutARenewalAndEndsForGoodWhenTheLockIsLost)
{
    SendPermit::Reset();
    EXPECT_TRUE(SendPermit::Granted()) << "no lock held yet: the engines alone may send";

    const auto now = SendPermit::Clock::now();
    SendPermit::Renew(now - 2s, 1s);
    EXPECT_FALSE(SendPermit::Granted()) << "the last good check is older than its term";
    SendPermit::Renew(now, 1h);
    EXPECT_TRUE(SendPermit::Granted());
    SendPermit::Renew(now - 1h, 0ms);
    EXPECT_TRUE(SendPermit::Granted()) << "a lock that cannot be lost needs no renewal";

    SendPermit::End();
    EXPECT_FALSE(SendPermit::Granted());
    SendPermit::Renew(SendPermit::Clock::now(), 1h);
    EXPECT_FALSE(SendPermit::Granted()) << "a lock lost once is not had back by a check";
    EXPECT_TRUE(SendPermit::Ended());

    SendPermit::Reset();
    EXPECT_TRUE(SendPermit::Granted());
}
