/*
 * Wraps a non-blocking eventfd as a signal that stays set until reset and that threads can poll
 * together with a socket. Set adds to the counter, Reset drains it, and Wait and IsSet are both
 * forms of WaitWith, which polls the event and an optional socket in one call.
 */
#include "wakeevent.h"

#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace netspan {

WakeEvent::~WakeEvent()
{
    Close();
}

bool WakeEvent::Create()
{
    Close();
    m_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    return m_fd >= 0;
}

void WakeEvent::Close()
{
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
}

void WakeEvent::Set()
{
    if (m_fd < 0)
        return;
    const uint64_t one = 1;
    // Never read back, so the counter stays non-zero and the fd stays readable for every waiter.
    [[maybe_unused]] const ssize_t written = write(m_fd, &one, sizeof one);
}

void WakeEvent::Reset()
{
    uint64_t count;
    // One read returns the whole counter and zeroes it, so any number of Sets are cleared at once;
    // when unset, the non-blocking read just fails.
    [[maybe_unused]] const ssize_t got = read(m_fd, &count, sizeof count);
}

bool WakeEvent::IsSet() const
{
    return Wait(0);
}

WakeEvent::Outcome WakeEvent::WaitWith(int socket, short events, int timeoutMs) const
{
    pollfd fds[2] = {{m_fd, POLLIN, 0}, {socket, events, 0}};
    const nfds_t count = socket >= 0 ? 2 : 1;
    int ready;
    do {
        ready = poll(fds, count, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    if (ready < 0)
        return Outcome::Failed;
    // The event is checked before the ready count, so a set event wins even when the socket is
    // ready too.
    if (fds[0].revents & POLLIN)
        return Outcome::Woken;
    if (ready == 0)
        return Outcome::TimedOut;
    return Outcome::SocketReady;
}

bool WakeEvent::Wait(int timeoutMs) const
{
    return WaitWith(-1, 0, timeoutMs) == Outcome::Woken;
}

} // namespace netspan
