#include "commitcutproxy.h"

#include "platform/database.h"
#include "platform/inifile.h"

#include <QDir>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vexa::test {

namespace {

// A simple query message holding COMMIT: 'Q', its length (4 + 7), the text and its nul. A client
// sends it alone, so a read holding it holds nothing after it.
const QByteArray kCommit("Q\0\0\0\x0b"
                         "COMMIT\0",
                         12);
const QByteArray kRollback("Q\0\0\0\x0d"
                           "ROLLBACK\0",
                           14);
// ReadyForQuery: the server has answered the last query; with "T", its transaction is open.
const QByteArray kReady("Z\0\0\0\x05", 5);
const QByteArray kReadyInTransaction("Z\0\0\0\x05T", 6);
// What a Vexa program's lock connection asks first (DataSourceLock).
const QByteArray kTakesTheLock("pg_try_advisory_lock");
// The last bytes kept of each direction, so a text split between two reads is still found.
constexpr int kWindow = 4096;

bool SendAll(int fd, const char *data, qsizetype size)
{
    while (size > 0) {
        const ssize_t sent = ::send(fd, data, size_t(size), MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        size -= sent;
    }
    return true;
}

void Keep(QByteArray &window, const char *data, ssize_t size)
{
    window.append(data, size);
    if (window.size() > kWindow)
        window.remove(0, window.size() - kWindow);
}

// Every descriptor is close-on-exec: a program the test starts must not inherit the proxy's ends
// of its connections, or a connection the proxy closes would stay open to its client.
int ConnectTo(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

} // namespace

CommitCutProxy::CommitCutProxy(int serverPort) : m_serverPort(serverPort) {}

CommitCutProxy::~CommitCutProxy()
{
    if (m_wake[1] >= 0) {
        const char stop = 's';
        [[maybe_unused]] const ssize_t written = ::write(m_wake[1], &stop, 1);
    }
    if (m_acceptor.joinable())
        m_acceptor.join();
    for (std::thread &thread : m_threads)
        thread.join();
    for (int fd : {m_listener, m_wake[0], m_wake[1]})
        if (fd >= 0)
            ::close(fd);
}

int CommitCutProxy::Start(int port)
{
    if (::pipe2(m_wake, O_CLOEXEC) != 0)
        return 0;
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int reuse = 1;
    if (m_listener >= 0)
        ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), length) != 0
        || ::listen(m_listener, 64) != 0
        || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return 0;
    m_acceptor = std::thread([this] { Accept(); });
    return ntohs(address.sin_port);
}

int CommitCutProxy::StartInFrontOf(const QString &dataFolder, const QStringList &dataSources)
{
    const int port = Start();
    return port && PointAt(dataFolder, dataSources, port) ? port : 0;
}

bool CommitCutProxy::PointAt(const QString &dataFolder, const QStringList &dataSources, int port)
{
    const QString ini = QDir(dataFolder).filePath(QStringLiteral("General.ini"));
    for (QString source : dataSources)
        if (!platform::IniFile::Write(ini, QStringLiteral("Database"),
                                      source.remove(QLatin1Char(' ')) + QStringLiteral("Port"),
                                      QString::number(port)))
            return false;
    platform::Database::ReloadConfig();
    return true;
}

void CommitCutProxy::CutAfterCommitFollowing(const QByteArray &marker)
{
    std::lock_guard lock(m_lock);
    m_marker = marker;
}

bool CommitCutProxy::MarkerSeen(const QByteArray &window)
{
    std::lock_guard lock(m_lock);
    return !m_marker.isEmpty() && window.contains(m_marker);
}

void CommitCutProxy::Freeze(std::chrono::milliseconds atMost)
{
    std::lock_guard lock(m_lock);
    m_frozenUntil = std::chrono::steady_clock::now() + atMost;
    m_held = 0;
    ++m_freezes;
}

void CommitCutProxy::FreezeLockConnections(std::chrono::milliseconds atMost)
{
    std::lock_guard lock(m_lock);
    m_locksFrozenUntil = std::chrono::steady_clock::now() + atMost;
    m_held = 0;
    ++m_freezes;
}

void CommitCutProxy::Thaw()
{
    std::lock_guard lock(m_lock);
    m_frozenUntil = {};
    m_locksFrozenUntil = {};
}

bool CommitCutProxy::LockConnectionsFrozen() const
{
    std::lock_guard lock(m_lock);
    return std::chrono::steady_clock::now() < m_locksFrozenUntil;
}

bool CommitCutProxy::IsFrozen() const
{
    std::lock_guard lock(m_lock);
    return std::chrono::steady_clock::now() < m_frozenUntil;
}

void CommitCutProxy::LeaveSessionsBehind()
{
    ++m_leavings;
}

void CommitCutProxy::CutPowerInsideTransactionAfter(const QByteArray &marker)
{
    std::lock_guard lock(m_lock);
    m_powerCutMarker = marker;
}

bool CommitCutProxy::PowerCutMarkerSeen(const QByteArray &window)
{
    std::lock_guard lock(m_lock);
    return !m_powerCutMarker.isEmpty() && window.contains(m_powerCutMarker);
}

void CommitCutProxy::HoldAnswersUntilSessionEndsAfter(const QByteArray &marker)
{
    std::lock_guard lock(m_lock);
    m_holdMarker = marker;
}

bool CommitCutProxy::TakeHoldMarker(const QByteArray &window)
{
    std::lock_guard lock(m_lock);
    if (m_holdMarker.isEmpty() || !window.contains(m_holdMarker))
        return false;
    m_holdMarker.clear();
    return true;
}

bool CommitCutProxy::CutPowerOn(const QByteArray &answer)
{
    if (!answer.contains(kReadyInTransaction))
        return false;
    std::lock_guard lock(m_lock);
    if (m_powerCutMarker.isEmpty())
        return false;
    m_powerCutMarker.clear();
    m_poweredOff = true;
    ++m_leavings;
    ++m_cuts;
    return true;
}

void CommitCutProxy::HoldWhileFrozen(int client, int &heldInFreeze)
{
    pollfd wait{client, POLLIN, 0};
    if (heldInFreeze != m_freezes && ::poll(&wait, 1, 0) > 0) {
        heldInFreeze = m_freezes;
        ++m_held;
    }
}

void CommitCutProxy::Accept()
{
    for (;;) {
        pollfd waits[2] = {{m_listener, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        if (::poll(waits, 2, -1) < 0 || waits[1].revents)
            return;
        const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client >= 0 && m_poweredOff)
            ::close(client);
        else if (client >= 0)
            m_threads.emplace_back([this, client] { Serve(client); });
    }
}

void CommitCutProxy::Serve(int client)
{
    const int server = ConnectTo(m_serverPort);
    const int leavings = m_leavings;
    QByteArray sent;         // what the client sent since the last COMMIT or ROLLBACK
    bool markerSeen = false; // ... and whether it held the marker while a cut was pending
    // ... whether it held the power cut's marker, and whether the client sent more after it
    bool powerCutMarkerSeen = false, sentAfterPowerCutMarker = false;
    QByteArray answered;  // what the server answered since the client last sent something
    int heldInFreeze = 0; // the freeze in which the client's bytes were last held back
    bool holding = false; // the server's answers are held back until it ends the session
    QByteArray heldBack;
    bool lockConnection = false; // its client took a program's lock on it
    char buffer[65536];
    // The waits are short so that a freeze, a thaw or a power cut takes effect at once.
    constexpr int kLookAgainMs = 20;
    while (server >= 0) {
        if (m_leavings != leavings) {
            // The client's side goes; the server's stays open, unread, until the proxy's end.
            ::shutdown(client, SHUT_RDWR);
            pollfd wake{m_wake[0], POLLIN, 0};
            while (::poll(&wake, 1, -1) < 0 && errno == EINTR) {
            }
            break;
        }
        if (IsFrozen() || (lockConnection && LockConnectionsFrozen())) {
            HoldWhileFrozen(client, heldInFreeze);
            pollfd wake{m_wake[0], POLLIN, 0};
            if (::poll(&wake, 1, kLookAgainMs) > 0)
                break;
            continue;
        }
        pollfd waits[3] = {{client, POLLIN, 0}, {server, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        const int ready = ::poll(waits, 3, kLookAgainMs);
        if (ready < 0 || waits[2].revents)
            break;
        if (ready == 0)
            continue;
        if (waits[1].revents) {
            const ssize_t got = ::recv(server, buffer, sizeof buffer, 0);
            if (got <= 0) {
                if (holding)
                    SendAll(client, heldBack.constData(), heldBack.size());
                break;
            }
            if (holding) {
                heldBack.append(buffer, got);
                if (heldBack.contains(kReady))
                    m_answerHeld = true;
                continue;
            }
            Keep(answered, buffer, got);
            if (sentAfterPowerCutMarker && CutPowerOn(answered))
                continue; // the answer is lost with the power, the session left behind
            if (!SendAll(client, buffer, got)) {
                if (m_leavings != leavings)
                    continue; // the client went after the power: its session stays, as above
                break;
            }
        }
        if (!waits[0].revents)
            continue;
        const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
        if (got <= 0) {
            // A client killed just after a power cut elsewhere, before this line saw the cut:
            // its session is left behind too.
            if (m_leavings != leavings)
                continue;
            break;
        }
        Keep(sent, buffer, got);
        lockConnection = lockConnection || sent.contains(kTakesTheLock);
        answered.clear();
        markerSeen = markerSeen || MarkerSeen(sent);
        sentAfterPowerCutMarker = sentAfterPowerCutMarker || powerCutMarkerSeen;
        powerCutMarkerSeen = powerCutMarkerSeen || PowerCutMarkerSeen(sent);
        holding = holding || TakeHoldMarker(sent);
        const QByteArray read(buffer, got);
        const bool commit = read.contains(kCommit);
        if (!SendAll(server, buffer, got))
            break;
        if (commit || read.contains(kRollback)) {
            sent.clear();
            powerCutMarkerSeen = sentAfterPowerCutMarker = false;
            if (commit && markerSeen) {
                // Wait for the answer (the server has committed), then lose it with the line.
                QByteArray answer;
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
                while (!answer.contains(kReady) && std::chrono::steady_clock::now() < deadline) {
                    pollfd wait{server, POLLIN, 0};
                    if (::poll(&wait, 1, 1000) > 0) {
                        const ssize_t answered = ::recv(server, buffer, sizeof buffer, 0);
                        if (answered <= 0)
                            break;
                        Keep(answer, buffer, answered);
                    }
                }
                {
                    std::lock_guard lock(m_lock);
                    m_marker.clear();
                }
                ++m_cuts;
                break;
            }
            markerSeen = false;
        }
    }
    if (server >= 0)
        ::close(server);
    ::close(client);
}

} // namespace vexa::test
