#pragma once

#include <chrono>
#include <functional>

namespace vexa::test {

// Polls the condition (processing Qt events between polls) until it holds or the deadline passes.
// Tests wait on outcomes with this instead of sleeping a guessed time.
bool WaitUntil(const std::function<bool()> &condition,
               std::chrono::milliseconds deadline = std::chrono::seconds(10));

} // namespace vexa::test
