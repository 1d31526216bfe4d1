#pragma once

#include "platform/sendpermit.h"

#include <chrono>

namespace vexa::test {

// This process's sending permit as the lock's checks leave it: Lapse() as when no check has
// renewed it for its term (the lock's connection frozen, say), Renew() as when a check answers
// again, End() as when another program has taken the database. No server is needed. The permit
// stands again when this goes.
class PermitLapse
{
public:
    PermitLapse() = default;
    ~PermitLapse() { platform::SendPermit::Reset(); }
    PermitLapse(const PermitLapse &) = delete;
    PermitLapse &operator=(const PermitLapse &) = delete;

    static void Lapse()
    {
        using namespace std::chrono_literals;
        platform::SendPermit::Renew(platform::SendPermit::Clock::now() - 2s, 1s);
    }
    static void Renew()
    {
        using namespace std::chrono_literals;
        platform::SendPermit::Renew(platform::SendPermit::Clock::now(), 1h);
    }
    static void End() { platform::SendPermit::End(); }
};

} // namespace vexa::test
