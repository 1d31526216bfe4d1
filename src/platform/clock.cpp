/*
 * Holds the process clock behind an atomic pointer that falls back to the system clock, plus a
 * registry of watches whose callbacks run whenever a fixed clock moves or a clock is installed.
 * Each move updates the time under the clock's own lock before waking the watches, so a woken
 * sleeper reads the new time.
 */
#include "clock.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace vexa::platform {

namespace {
const SystemClock g_systemClock;
std::atomic<const IClock *> g_clock{&g_systemClock};

// Function-local statics are built on first use, so a watch made during another file's static
// initialisation still finds them.
std::mutex &WatchLock()
{
    static std::mutex lock;
    return lock;
}

std::vector<ClockWatch *> &Watches()
{
    static std::vector<ClockWatch *> watches;
    return watches;
}

} // namespace

void FixedClock::Set(const QDateTime &now)
{
    {
        std::lock_guard lock(m_lock);
        m_now = now;
    }
    ClockWatch::ClockMoved();
}

void FixedClock::AdvanceSecs(qint64 seconds)
{
    {
        std::lock_guard lock(m_lock);
        m_now = m_now.addSecs(seconds);
    }
    ClockWatch::ClockMoved();
}

void FixedClock::AdvanceMSecs(qint64 ms)
{
    {
        std::lock_guard lock(m_lock);
        m_now = m_now.addMSecs(ms);
    }
    ClockWatch::ClockMoved();
}

qint64 Clock::MSecsUntil(const QDateTime &when)
{
    // A time already past gives a negative msecsTo, clamped to 0: a time 2000 ms ago gives 0, not
    // -2000.
    return std::max<qint64>(0, Now().msecsTo(when));
}

ClockWatch::ClockWatch(std::function<void()> moved) : m_moved(std::move(moved))
{
    std::lock_guard lock(WatchLock());
    Watches().push_back(this);
}

ClockWatch::~ClockWatch()
{
    std::lock_guard lock(WatchLock());
    std::erase(Watches(), this);
}

void ClockWatch::ClockMoved()
{
    std::lock_guard lock(WatchLock());
    // Callbacks run with the watch lock held, so no watch is removed mid-call; a callback that
    // made or destroyed a watch would lock this mutex again.
    for (ClockWatch *watch : Watches())
        if (watch->m_moved)
            watch->m_moved();
}

const IClock &Clock::Get()
{
    return *g_clock.load(std::memory_order_acquire);
}

void Clock::Install(const IClock *clock)
{
    g_clock.store(clock ? clock : &g_systemClock, std::memory_order_release);
    ClockWatch::ClockMoved();
}

} // namespace vexa::platform
