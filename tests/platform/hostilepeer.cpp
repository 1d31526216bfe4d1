/*
 * Runs a one-connection loopback server on its own thread. The constructor binds to port 0 so the
 * system picks the port, then starts Run. Run accepts, reads up to the end of the request head,
 * then writes the head and the pieces. The destructor sets m_stop under the lock, wakes any pause
 * and joins. Every wait goes through Stopping, so a stop ends a poll or pause within about 100 ms.
 */
#include "hostilepeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vexa::test {

HostilePeer::HostilePeer(Script script) : m_script(std::move(script))
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // length is in and out for getsockname, which reports the port the system chose; if any step
    // fails, m_port stays 0.
    socklen_t length = sizeof address;
    if (m_listener >= 0 && ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), length) == 0
        && ::listen(m_listener, 4) == 0
        && ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        m_port = ntohs(address.sin_port);
    // The thread starts last, so Run sees m_listener and m_script already set.
    m_thread = std::thread([this] { Run(); });
}

HostilePeer::~HostilePeer()
{
    {
        // Setting m_stop under the lock means a waiter in Stopping cannot miss the notify_all that
        // follows.
        std::lock_guard lock(m_lock);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
    if (m_listener >= 0)
        ::close(m_listener);
}

// Returns true once a stop is asked; a zero wait is a plain check, and a longer wait is a pause
// that a stop cuts short.
bool HostilePeer::Stopping(std::chrono::milliseconds wait)
{
    std::unique_lock lock(m_lock);
    return m_wake.wait_for(lock, wait, [this] { return m_stop; });
}

// Writes while the client takes the bytes; false once it has gone or the peer is stopping.
bool HostilePeer::WriteAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        pollfd ready{fd, POLLOUT, 0};
        if (::poll(&ready, 1, 100) < 0 || Stopping(std::chrono::milliseconds(0)))
            return false;
        if (ready.revents & (POLLERR | POLLHUP))
            return false;
        if (!(ready.revents & POLLOUT))
            continue;
        // MSG_NOSIGNAL keeps a closed client from raising SIGPIPE; it shows as a failed send
        // instead.
        const ssize_t n
            = ::send(fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        done += n;
        m_written += n;
    }
    return true;
}

void HostilePeer::Run()
{
    int fd = -1;
    while (fd < 0) {
        pollfd ready{m_listener, POLLIN, 0};
        if (m_listener < 0 || ::poll(&ready, 1, 100) < 0 || Stopping(std::chrono::milliseconds(0)))
            return;
        if (ready.revents & POLLIN)
            fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
    }
    // The request: its head and whatever body came with it. Its content does not matter here.
    QByteArray request;
    // Reading ends at the first blank line, and a break here still goes on to write the script.
    while (!request.contains("\r\n\r\n")) {
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, 100) < 0 || Stopping(std::chrono::milliseconds(0)))
            break;
        char buffer[4096];
        if (ready.revents & POLLIN) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            request.append(buffer, n);
        }
    }
    bool going = WriteAll(fd, m_script.head);
    for (qint64 i = 0; going && (m_script.repeat < 0 || i < m_script.repeat); ++i) {
        // The pause comes only between pieces, never before the first.
        if (i > 0 && m_script.pause.count() > 0 && Stopping(m_script.pause))
            break;
        going = WriteAll(fd, m_script.piece);
    }
    ::close(fd);
}

} // namespace vexa::test
