/*
 * A flag that threads can set, clear and wait on: Set wakes every waiter, and Wait returns true
 * once the flag is set, or false at the timeout.
 */
#include "stopevent.h"

namespace vexa::platform {

void StopEvent::Set()
{
    {
        std::lock_guard lock(m_lock);
        m_set = true;
    }
    m_changed.notify_all();
}

void StopEvent::Reset()
{
    std::lock_guard lock(m_lock);
    m_set = false;
}

bool StopEvent::IsSet() const
{
    std::lock_guard lock(m_lock);
    return m_set;
}

bool StopEvent::Wait(std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_lock);
    return m_changed.wait_for(lock, timeout, [this] { return m_set; });
}

} // namespace vexa::platform
