#include "winsockdirectclient.h"

#include <QtEndian>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>

namespace {

// Resolves an IPv4 host: a numeric address first, then a name lookup, so names that start with a
// digit still resolve.
bool ResolveIPv4(const std::string &host, sockaddr_in &address)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    for (const int flags : {AI_NUMERICHOST, 0}) {
        hints.ai_flags = flags;
        addrinfo *result = nullptr;
        if (getaddrinfo(host.c_str(), nullptr, &hints, &result) == 0 && result) {
            address = *reinterpret_cast<const sockaddr_in *>(result->ai_addr);
            freeaddrinfo(result);
            return true;
        }
    }
    return false;
}

} // namespace

CWinSockDirectClient::CWinSockDirectClient(unsigned port)
{
    m_port = port;
}

CWinSockDirectClient::~CWinSockDirectClient()
{
    CleanUp();
}

unsigned CWinSockDirectClient::Init(const QString &name, unsigned port, int socket)
{
    // The event lives until the object dies, so a worker can never poll a closed descriptor.
    if (m_networkEvent.IsValid())
        m_networkEvent.Reset();
    else if (!m_networkEvent.Create())
        return NETSPAN_EVENT_FAILED;
    if (port != 0)
        InitPortNum(port);
    if (socket != 0)
        InitSocketNum(socket);
    SetClientName(name);
    std::lock_guard lock(m_receiveLock);
    m_receiveBuffer.clear();
    m_oddByte.reset();
    return NETSPAN_OK;
}

unsigned CWinSockDirectClient::ConnectToServer(const QString &host)
{
    // One byte per character, the low 8 bits of each unit, as host names are ASCII.
    std::string narrow;
    for (const QChar c : host) {
        const char byte = char(c.unicode() & 0xFF);
        if (byte == '\0')
            break;
        narrow += byte;
    }
    if (narrow.empty())
        return NETSPAN_EMPTY_HOST;

    sockaddr_in address{};
    if (!ResolveIPv4(narrow, address)) {
        SetLastErrorText("Error: Unable to get host by DNS name : " + narrow + ".");
        return NETSPAN_HOST_NOT_RESOLVED;
    }
    address.sin_port = htons(quint16(m_port & 0xFFFF));

    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        SetLastErrorText("Create socket failed!");
        return NETSPAN_CREATE_SOCKET_FAILED;
    }
    m_socket.store(fd);
    int result;
    do {
        result = connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address);
    } while (result < 0 && errno == EINTR);
    if (result < 0) {
        SetLastErrorText("Unable to connect to requested address!");
        return NETSPAN_CONNECT_FAILED;
    }
    SetState(StateConnected);
    {
        std::lock_guard lock(m_dataLock);
        m_sideAddress = QString::fromLatin1(narrow);
    }
    InitNotify();
    StartListener();
    return NETSPAN_OK;
}

void CWinSockDirectClient::InitNotify()
{
    // The workers wait on readiness themselves; the socket only has to stop blocking.
    const int fd = m_socket.load();
    if (fd >= 0)
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

unsigned CWinSockDirectClient::StartListener()
{
    std::lock_guard lock(m_workerLock);
    // A network worker that cleaned up after a peer close may still be held; it has ended.
    if (m_networkWorker.joinable())
        m_networkWorker.join();
    if (m_receiveWorker.joinable())
        m_receiveWorker.join();
    m_receiveWorker = std::thread([this] { IncomingMsgListener(); });
    m_networkWorker = std::thread([this] { NetworkEventHandler(); });
    return 0;
}

unsigned CWinSockDirectClient::IncomingMsgListener()
{
    char buffer[4000];
    const int socket = m_socket.load();
    for (;;) {
        if (BufferedUnits() >= MaxBufferedUnits) {
            // The reader is not taking frames, or the peer never ends one: leave the rest in the
            // socket rather than buffer without bound, and look again after a period.
            if (m_networkEvent.Wait(m_receivePeriodMs))
                return 0;
            continue;
        }
        const int received = ReadFromSocket(buffer, ReceiveBytesPerRead);
        if (received > 0)
            AppendReceived(buffer, received);
        // Wait for more data or the stop, at most one period. After the peer closed (0) the
        // socket stays readable, so only the stop is waited for; the network worker cleans up.
        const bool peerGone
            = received == 0
              || (received < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
        using Outcome = netspan::WakeEvent::Outcome;
        Outcome outcome;
        if (peerGone)
            outcome = m_networkEvent.Wait(m_receivePeriodMs) ? Outcome::Woken : Outcome::TimedOut;
        else
            outcome = m_networkEvent.WaitWith(socket, POLLIN, m_receivePeriodMs);
        if (outcome == Outcome::Woken || outcome == Outcome::Failed)
            return 0;
    }
}

unsigned CWinSockDirectClient::NetworkEventHandler()
{
    const auto outcome = m_networkEvent.WaitWith(m_socket.load(), POLLRDHUP, -1);
    if (outcome == netspan::WakeEvent::Outcome::Failed) {
        std::printf("WSAWaitForMultipleEvents failed with error %d\n", errno);
        return 0;
    }
    if (outcome == netspan::WakeEvent::Outcome::SocketReady)
        Close(true); // peer closed or the connection broke
    return 0;
}

void CWinSockDirectClient::AppendReceived(const char *data, int size)
{
    std::lock_guard lock(m_receiveLock);
    QByteArray bytes;
    if (m_oddByte) {
        bytes.append(*m_oddByte);
        m_oddByte.reset();
    }
    bytes.append(data, size);
    if (bytes.size() % 2 != 0) {
        m_oddByte = bytes.back();
        bytes.chop(1);
    }
    const qsizetype units = bytes.size() / 2;
    const qsizetype start = m_receiveBuffer.size();
    m_receiveBuffer.resize(start + units);
    for (qsizetype i = 0; i < units; ++i)
        m_receiveBuffer[start + i] = QChar(qFromLittleEndian<quint16>(bytes.constData() + 2 * i));
}

qsizetype CWinSockDirectClient::BufferedUnits()
{
    std::lock_guard lock(m_receiveLock);
    return m_receiveBuffer.size();
}

void CWinSockDirectClient::GetIncomingStream(QString &out)
{
    std::lock_guard lock(m_receiveLock);
    out = m_receiveBuffer;
    m_receiveBuffer.clear();
}

void CWinSockDirectClient::GetBufferTillDelimeter(QString &out, const QString &delimiter)
{
    if (delimiter.isEmpty())
        return;
    std::lock_guard lock(m_receiveLock);
    const qsizetype at = m_receiveBuffer.indexOf(delimiter);
    if (at < 0)
        return;
    out = m_receiveBuffer.left(at);
    m_receiveBuffer.remove(0, at + delimiter.size());
}

void CWinSockDirectClient::SetClientName(const QString &name)
{
    std::lock_guard lock(m_dataLock);
    m_clientName = name;
}

void CWinSockDirectClient::SetSideAddress(quint8 a, quint8 b, quint8 c, quint8 d)
{
    std::lock_guard lock(m_dataLock);
    m_sideAddress = QStringLiteral("%1.%2.%3.%4").arg(a).arg(b).arg(c).arg(d);
}

QString CWinSockDirectClient::GetSideAddress() const
{
    std::lock_guard lock(m_dataLock);
    return m_sideAddress;
}

QString CWinSockDirectClient::GetClientName() const
{
    std::lock_guard lock(m_dataLock);
    return m_clientName;
}

QDateTime CWinSockDirectClient::GetLastActivity() const
{
    std::lock_guard lock(m_dataLock);
    return m_lastActivity;
}

void CWinSockDirectClient::SetLastActivity(const QDateTime &time)
{
    std::lock_guard lock(m_dataLock);
    m_lastActivity = time;
}

QDateTime CWinSockDirectClient::GetConnectedTime() const
{
    std::lock_guard lock(m_dataLock);
    return m_connectedTime;
}

void CWinSockDirectClient::SetConnectedTime(const QDateTime &time)
{
    std::lock_guard lock(m_dataLock);
    m_connectedTime = time;
}

QDateTime CWinSockDirectClient::GetRegisteredTime() const
{
    std::lock_guard lock(m_dataLock);
    return m_registeredTime;
}

void CWinSockDirectClient::SetRegisteredTime(const QDateTime &time)
{
    std::lock_guard lock(m_dataLock);
    m_registeredTime = time;
}

void CWinSockDirectClient::JoinWorkers()
{
    std::thread receiveWorker;
    std::thread networkWorker;
    {
        std::lock_guard lock(m_workerLock);
        m_networkEvent.Set();
        receiveWorker = std::move(m_receiveWorker);
        // Clean-up on the network worker itself cannot wait for its own end: the handle stays
        // for the next clean-up or the destructor to join.
        if (m_networkWorker.get_id() != std::this_thread::get_id())
            networkWorker = std::move(m_networkWorker);
        if (receiveWorker.joinable() || networkWorker.joinable())
            ++m_joinsInProgress;
        else
            return;
    }
    if (receiveWorker.joinable())
        receiveWorker.join();
    if (networkWorker.joinable())
        networkWorker.join();
    std::lock_guard lock(m_workerLock);
    --m_joinsInProgress;
}

void CWinSockDirectClient::CleanUp()
{
    Close(false);
}

void CWinSockDirectClient::Close(bool byPeer)
{
    JoinWorkers();
    {
        // The socket is closed only once no worker can use it: a descriptor closed under a
        // running worker could be reused by another connection and read by the wrong worker.
        // When another thread is still joining the workers, that thread's clean-up closes it.
        std::lock_guard lock(m_workerLock);
        if (m_joinsInProgress == 0) {
            // What the peer sent before it closed (a refusal, a last routed SMS) arrives with the
            // close itself and may still be in the socket: it is read now, for the reader.
            if (byPeer) {
                char buffer[4000];
                for (int received = ReadFromSocket(buffer, ReceiveBytesPerRead); received > 0;
                     received = ReadFromSocket(buffer, ReceiveBytesPerRead))
                    AppendReceived(buffer, received);
            }
            CloseSocket(true);
        }
    }
    {
        std::lock_guard lock(m_dataLock);
        // Closed by the peer, the name stays with the frames it sent before, so the owner can
        // still tell whose they are.
        if (!byPeer)
            m_clientName.clear();
        m_lastActivity = QDateTime();
        m_connectedTime = QDateTime();
        m_registeredTime = QDateTime();
    }
    if (!byPeer) {
        // The owner closed it: nothing more is read from it. Closed by the peer, the frames
        // already received stay for the reader to take.
        std::lock_guard lock(m_receiveLock);
        m_receiveBuffer.clear();
        m_oddByte.reset();
    }
    SetState(StateClosed);
}
