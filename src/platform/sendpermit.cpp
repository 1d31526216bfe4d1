/*
 * Keeps the send permit in three process-wide atomics that any thread may read without a lock: the
 * term's end in boot-clock nanoseconds, whether the permit ended for good, and whether a renewal
 * with a term was seen. Renew moves the term's end, End sets the final flag and Reset puts all
 * three back.
 */
#include "sendpermit.h"

#include <atomic>
#include <cstdint>
#include <ctime>

namespace vexa::platform {

namespace {

// The end of the term in the permit clock's nanoseconds; Unlimited: no term.
constexpr std::int64_t Unlimited = INT64_MAX;
std::atomic<std::int64_t> g_until{Unlimited};
std::atomic<bool> g_ended{false};
std::atomic<bool> g_losable{false};

} // namespace

SendPermit::Clock::time_point SendPermit::Clock::now() noexcept
{
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return time_point(std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec));
}

bool SendPermit::Granted()
{
    // Ended is checked first, so a Renew after End never brings the permit back.
    if (g_ended.load(std::memory_order_acquire))
        return false;
    const std::int64_t until = g_until.load(std::memory_order_acquire);
    // For example, Renew at 10 s on the boot clock with a 3000 ms term stores 13,000,000,000;
    // Granted is true while now is below that.
    return until == Unlimited || Clock::now().time_since_epoch().count() < until;
}

void SendPermit::Renew(Clock::time_point asked, std::chrono::milliseconds term)
{
    if (term.count() > 0)
        g_losable.store(true, std::memory_order_release);
    // A term of zero or less stores Unlimited, so Granted does not read the clock.
    g_until.store(term.count() <= 0
                      ? Unlimited
                      : (asked + std::chrono::duration_cast<Clock::duration>(term))
                            .time_since_epoch()
                            .count(),
                  std::memory_order_release);
}

void SendPermit::End()
{
    g_ended.store(true, std::memory_order_release);
}

bool SendPermit::Ended()
{
    return g_ended.load(std::memory_order_acquire);
}

bool SendPermit::LockCanBeLost()
{
    return g_losable.load(std::memory_order_acquire);
}

void SendPermit::Reset()
{
    g_until.store(Unlimited, std::memory_order_release);
    g_ended.store(false, std::memory_order_release);
    g_losable.store(false, std::memory_order_release);
}

} // namespace vexa::platform
