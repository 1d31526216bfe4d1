#pragma once

#include <chrono>
#include <functional>

namespace vexa::test {

// Polls the condition (processing Qt events between polls) until it holds or the deadline passes.
// Tests wait on outcomes with this instead of sleeping a guessed time.
bool WaitUntil(const std::function<bool()> &condition,
               std::chrono::milliseconds deadline = std::chrono::seconds(10));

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
