/*
 * Passes one send verdict between threads: Signal stores it and wakes waiters, Wait consumes it.
 */
#include "sendconfirmation.h"

#include <utility>

namespace vexa::modem {

void CSendConfirmation::Signal(Verdict verdict)
{
    {
        std::lock_guard lock(m_lock);
        m_verdict = verdict;
    }
    m_changed.notify_all();
}

void CSendConfirmation::Reset()
{
    std::lock_guard lock(m_lock);
    m_verdict.reset();
}

std::optional<CSendConfirmation::Verdict> CSendConfirmation::Wait(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_lock);
    m_changed.wait_for(lock, timeout, [this] { return m_verdict.has_value(); });
    // Clears the verdict on return, so one verdict releases one wait.
    return std::exchange(m_verdict, std::nullopt);
}

} // namespace vexa::modem
