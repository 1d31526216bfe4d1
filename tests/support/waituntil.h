#pragma once

#include <QElapsedTimer>
#include <chrono>
#include <functional>
#include <string>

namespace vexa::test {

// Polls the condition (processing Qt events between polls) until it holds or the deadline passes.
// Tests wait on outcomes with this instead of sleeping a guessed time.
bool WaitUntil(const std::function<bool()> &condition,
               std::chrono::milliseconds deadline = std::chrono::seconds(10));

// Waits on long work that moves at the machine's pace: a slow machine that is still moving is
// waited for, a program that stands still is not. A wait fails once the watched count has not
// changed for the stall period; all waits of one deadline also end at its cap, counted from the
// deadline's making, so a test stays within the suite's limit for one test.
class ProgressDeadline
{
public:
    ProgressDeadline(std::chrono::milliseconds stall, std::chrono::milliseconds cap);
    // Polls (processing Qt events between polls) until done holds; false when the count stood
    // still for the stall period or the cap passed, and Why() then says which.
    bool WaitUntil(const std::function<bool()> &done, const std::function<long long()> &count);
    std::string Why() const { return m_why; }

private:
    std::chrono::milliseconds m_stall;
    std::chrono::milliseconds m_cap;
    QElapsedTimer m_since;
    std::string m_why;
};

// A bound a test sets on how soon something answers (a peer's own wait, say), stretched in a
// sanitizer build, whose programs run several times slower; the outcome checked stays the same.
constexpr std::chrono::milliseconds AnswerWithin(std::chrono::milliseconds bound)
{
#ifdef VEXA_SANITIZED
    return bound * 5;
#else
    return bound;
#endif
}

// The kernel's ID of the calling thread, for WaitUntilBlocked.
int ThisThreadId();
// Waits until the thread (of this process) sleeps in the kernel: blocked on a lock another thread
// holds, on an event or on a read. A test that holds a lock learns so that a second thread has
// reached it and waits there.
bool WaitUntilBlocked(int threadId, std::chrono::milliseconds deadline = std::chrono::seconds(10));

} // namespace vexa::test
