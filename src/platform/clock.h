#pragma once

#include <QDateTime>
#include <functional>
#include <mutex>

namespace vexa::platform {

// Everything that reads the time asks this clock, so tests can fix and move it.
class IClock
{
public:
    virtual ~IClock() = default;
    virtual QDateTime Now() const = 0; // local time
};

class SystemClock : public IClock
{
public:
    QDateTime Now() const override { return QDateTime::currentDateTime(); }
};

// A clock that stands still until a test moves it.
class FixedClock : public IClock
{
public:
    explicit FixedClock(const QDateTime &now) : m_now(now) {}
    QDateTime Now() const override
    {
        std::lock_guard lock(m_lock);
        return m_now;
    }
    // Each move wakes the threads that sleep until a time of the process clock.
    void Set(const QDateTime &now);
    void AdvanceSecs(qint64 seconds);
    void AdvanceMSecs(qint64 ms);

private:
    mutable std::mutex m_lock;
    QDateTime m_now;
};

// The process clock: the system clock unless a test installed another (which must outlive its use).
class Clock
{
public:
    static const IClock &Get();
    static QDateTime Now() { return Get().Now(); }
    static void Install(const IClock *clock); // nullptr restores the system clock
    // Milliseconds from now until the time by this clock; 0 when it has come.
    static qint64 MSecsUntil(const QDateTime &when);
};

// A thread that sleeps until a time of the process clock keeps one of these, so it wakes when a
// test moves the clock (the system clock moves by itself, and its sleeper wakes on time). The
// callback runs on the thread that moved the clock; it only wakes the sleeper.
class ClockWatch
{
public:
    explicit ClockWatch(std::function<void()> moved);
    ~ClockWatch();
    ClockWatch(const ClockWatch &) = delete;
    ClockWatch &operator=(const ClockWatch &) = delete;

    // Runs every watch's callback: the clock was moved.
    static void ClockMoved();

private:
    std::function<void()> m_moved;
};

// Installs a clock for one scope (a test), restoring the system clock after.
class ScopedClock
{
public:
    explicit ScopedClock(const IClock *clock) { Clock::Install(clock); }
    ~ScopedClock() { Clock::Install(nullptr); }
    ScopedClock(const ScopedClock &) = delete;
    ScopedClock &operator=(const ScopedClock &) = delete;
};

} // namespace vexa::platform
