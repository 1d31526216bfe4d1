#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace vexa::modem {

// The modem's verdict on one send, handed from the thread that reads the port to the outbox
// thread that waits for it. Auto-reset: one verdict releases one wait.
class CSendConfirmation
{
public:
    enum Verdict
    {
        Confirmed, // +CMGS:
        Refused    // +CMS ERROR:
    };

    void Signal(Verdict verdict);
    // Forgets a verdict nobody waited for, so a late reply cannot confirm the next send.
    void Reset();
    // The verdict, consumed; nothing when none came within the time-out.
    std::optional<Verdict> Wait(std::chrono::milliseconds timeout);

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::optional<Verdict> m_verdict;
};

} // namespace vexa::modem
