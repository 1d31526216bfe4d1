/*
 * Implements the base TCP socket: error text kept under its own mutex, and send and receive
 * helpers that run under a shared lock on the socket while CloseSocket takes it exclusively. Sends
 * and block reads loop over partial transfers. When the non-blocking socket has no room or no
 * data, they wait in WaitReady for up to five seconds before failing.
 */
#include "winsock.h"

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Sockets are non-blocking once a connection is set up; a send or a block read waits this long
// for the socket to be ready before it gives up.
constexpr int ReadyWaitMs = 5000;

bool WaitReady(int socket, short events)
{
    pollfd fd{socket, events, 0};
    int ready;
    do {
        ready = poll(&fd, 1, ReadyWaitMs);
    } while (ready < 0 && errno == EINTR);
    // A time-out is reported through errno so the caller's error text shows ETIMEDOUT; a poll
    // error keeps its own errno.
    if (ready == 0)
        errno = ETIMEDOUT;
    return ready > 0;
}

} // namespace

CWinSock::CWinSock() = default;
CWinSock::~CWinSock() = default;

unsigned CWinSock::Init()
{
    return NETSPAN_OK;
}

void CWinSock::InitPortNum(unsigned port)
{
    m_port = port;
}

void CWinSock::InitSocketNum(int socket)
{
    m_socket.store(socket);
}

void CWinSock::CleanUp() {}

std::string CWinSock::GetLastErrorText() const
{
    std::lock_guard lock(m_errorLock);
    return m_lastError;
}

void CWinSock::SetLastErrorText(const std::string &text)
{
    std::lock_guard lock(m_errorLock);
    m_lastError = text.substr(0, 99);
}

void CWinSock::CloseSocket(bool shutdownSend)
{
    std::unique_lock use(m_socketUse);
    // Exchanging under the exclusive lock makes a second close see the invalid value and return,
    // so the descriptor is closed at most once.
    const int socket = m_socket.exchange(InvalidSocket);
    if (socket < 0)
        return;
    if (shutdownSend)
        shutdown(socket, SHUT_WR);
    close(socket);
}

unsigned CWinSock::SendToSocket(const char *data, int length, int *written)
{
    std::shared_lock use(m_socketUse);
    const int socket = m_socket.load();
    int remaining = length;
    const auto done = [&](unsigned code) {
        if (written)
            *written = length - remaining;
        return code;
    };
    while (remaining > 0) {
        // MSG_NOSIGNAL stops a send to a closed peer from raising SIGPIPE; the call fails with
        // EPIPE instead and ends in 10007.
        const ssize_t sent = send(socket, data, size_t(remaining), MSG_NOSIGNAL);
        if (sent < 0) {
            if ((errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                && WaitReady(socket, POLLOUT))
                continue;
            SetLastErrorText("Error sending to server. WSA ERROR: " + std::to_string(errno));
            return done(NETSPAN_SEND_FAILED);
        }
        data += sent;
        remaining -= int(sent);
    }
    return done(NETSPAN_OK);
}

int CWinSock::ReadFromSocket(char *buffer, int size)
{
    std::shared_lock use(m_socketUse);
    return int(recv(m_socket.load(), buffer, size_t(size), 0));
}

unsigned CWinSock::ReadBlockFromSocket(char *buffer, int size)
{
    std::shared_lock use(m_socketUse);
    const int socket = m_socket.load();
    int remaining = size;
    for (;;) {
        const ssize_t got = recv(socket, buffer, size_t(remaining), 0);
        // Example: a block of size 10 that arrives as 6 then 4 bytes; the first pass advances by
        // 6, and the second asks for 4, gets exactly that, and returns OK.
        if (got == remaining)
            return NETSPAN_OK;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
            && WaitReady(socket, POLLIN))
            continue;
        if (got <= 0) {
            // A peer that closes before the block is complete ends the read as a failure.
            const int error = got == 0 ? ECONNRESET : errno;
            SetLastErrorText("Error reading from socket. WSA ERROR: " + std::to_string(error));
            return NETSPAN_RECEIVE_FAILED;
        }
        buffer += got;
        remaining -= int(got);
    }
}
