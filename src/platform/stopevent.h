#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace vexa::platform {

// A manual-reset event: worker loops wait on it for at most their period, and clean-up sets it.
class StopEvent
{
public:
    void Set();
    void Reset();
    bool IsSet() const;
    // Waits until the event is set or the time-out passes; true when the event is set.
    bool Wait(std::chrono::milliseconds timeout) const;

private:
    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    bool m_set = false;
};

} // namespace vexa::platform
