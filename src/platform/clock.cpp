#include "clock.h"

#include <atomic>

namespace vexa::platform {

namespace {
const SystemClock g_systemClock;
std::atomic<const IClock *> g_clock{&g_systemClock};
} // namespace

const IClock &Clock::Get()
{
    return *g_clock.load(std::memory_order_acquire);
}

void Clock::Install(const IClock *clock)
{
    g_clock.store(clock ? clock : &g_systemClock, std::memory_order_release);
}

} // namespace vexa::platform
