#pragma once

#include <QDateTime>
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
    void Set(const QDateTime &now)
    {
        std::lock_guard lock(m_lock);
        m_now = now;
    }
    void AdvanceSecs(qint64 seconds)
    {
        std::lock_guard lock(m_lock);
        m_now = m_now.addSecs(seconds);
    }
    void AdvanceMSecs(qint64 ms)
    {
        std::lock_guard lock(m_lock);
        m_now = m_now.addMSecs(ms);
    }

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
