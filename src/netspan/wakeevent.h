#pragma once

#include <chrono>

namespace netspan {

// An event a thread can wait on together with a socket: an eventfd that stays signalled once set,
// so every waiter sees it. Internal to the library.
class WakeEvent
{
public:
    WakeEvent() = default;
    ~WakeEvent();
    WakeEvent(const WakeEvent &) = delete;
    WakeEvent &operator=(const WakeEvent &) = delete;

    bool Create();
    void Close();
    bool IsValid() const { return m_fd >= 0; }
    void Set();
    void Reset();
    bool IsSet() const;
    int Fd() const { return m_fd; }

    enum class Outcome
    {
        SocketReady,
        Woken,
        TimedOut,
        Failed
    };
    // Waits until the socket reports one of the poll events, the event is set, or the time-out
    // passes (negative: no limit). The event wins when both are ready.
    Outcome WaitWith(int socket, short events, int timeoutMs) const;
    // Waits only on the event.
    bool Wait(int timeoutMs) const;

private:
    int m_fd = -1;
};

} // namespace netspan
