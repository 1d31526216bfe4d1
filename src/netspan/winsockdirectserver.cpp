#include "winsockdirectserver.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

CWinSockDirectServer::CWinSockDirectServer(unsigned port)
{
    m_port = port;
}

CWinSockDirectServer::~CWinSockDirectServer()
{
    if (m_serverThread.joinable() || GetSocket() != InvalidSocket)
        CleanUp();
}

unsigned CWinSockDirectServer::Init(unsigned slotCount)
{
    {
        std::lock_guard lock(m_slotsLock);
        m_slots.clear();
        for (unsigned i = 0; i < slotCount; ++i)
            m_slots.push_back(std::make_unique<CWinSockDirectClient>());
    }
    if (const unsigned code = StartServer())
        return code;
    if (!m_stopEvent.Create()) {
        CloseSocket(false);
        return NETSPAN_EVENT_FAILED;
    }
    m_serverThread = std::thread([this] { Run(); });
    SetState(StateListening);
    return NETSPAN_OK;
}

unsigned CWinSockDirectServer::StartServer()
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        SetLastErrorText("Create socket failed!");
        return NETSPAN_CREATE_SOCKET_FAILED;
    }
    m_socket.store(fd);
    // A server started again soon after a stop must not wait out the old connections' TIME_WAIT;
    // on Linux this still refuses a port another socket listens on.
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(quint16(m_port & 0xFFFF));
    if (bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) < 0) {
        SetLastErrorText("Binding address to socket failed!");
        CloseSocket(false);
        return NETSPAN_BIND_FAILED;
    }
    if (listen(fd, SOMAXCONN) < 0) {
        SetLastErrorText("Failure to create listening socket !");
        CloseSocket(false);
        return NETSPAN_LISTEN_FAILED;
    }
    return NETSPAN_OK;
}

unsigned CWinSockDirectServer::GetBoundPort() const
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (getsockname(GetSocket(), reinterpret_cast<sockaddr *>(&address), &length) < 0)
        return 0;
    return ntohs(address.sin_port);
}

void CWinSockDirectServer::SetClock(std::function<QDateTime()> now)
{
    std::lock_guard lock(m_clockLock);
    m_now = std::move(now);
}

QDateTime CWinSockDirectServer::Now() const
{
    std::lock_guard lock(m_clockLock);
    return m_now ? m_now() : QDateTime::currentDateTime();
}

void CWinSockDirectServer::Run()
{
    do {
        Listen();
        UpdateClient();
    } while (!m_stopEvent.Wait(m_periodMs));
}

unsigned CWinSockDirectServer::Listen()
{
    const int listener = GetSocket();
    switch (m_stopEvent.WaitWith(listener, POLLIN, 1000)) {
    case netspan::WakeEvent::Outcome::Failed:
        return NETSPAN_SELECT_FAILED;
    case netspan::WakeEvent::Outcome::SocketReady:
        break;
    default:
        return NETSPAN_OK; // nothing to accept, or stopping
    }

    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    const int accepted
        = accept4(listener, reinterpret_cast<sockaddr *>(&peer), &length, SOCK_CLOEXEC);
    if (accepted < 0)
        return NETSPAN_ACCEPT_FAILED;

    std::lock_guard lock(m_slotsLock);
    for (auto &slot : m_slots) {
        if (slot->GetState() != StateFree)
            continue;
        slot = std::make_unique<CWinSockDirectClient>(); // a full reset of the slot
        // Init takes a socket of 0 for none, but accept can return descriptor 0 (when standard
        // input is closed): the socket is stored on its own.
        if (slot->Init(QString(), m_port, 0) != NETSPAN_OK) {
            close(accepted);
            return NETSPAN_OK;
        }
        slot->InitSocketNum(accepted);
        slot->InitNotify();
        slot->SetState(StateConnected);
        const auto *bytes = reinterpret_cast<const quint8 *>(&peer.sin_addr.s_addr);
        slot->SetSideAddress(bytes[0], bytes[1], bytes[2], bytes[3]);
        slot->SetConnectedTime(Now());
        slot->StartListener();
        return NETSPAN_OK;
    }
    // No free slot: close at once rather than leave the peer hanging and the descriptor open.
    close(accepted);
    return NETSPAN_OK;
}

unsigned CWinSockDirectServer::UpdateClient()
{
    const QDateTime now = Now();
    std::lock_guard lock(m_slotsLock);
    for (auto &slot : m_slots) {
        const quint8 state = slot->GetState();
        if (state == StateClosed) {
            slot->SetState(StateFree);
        } else if (state == StateRegistered) {
            const QDateTime last = slot->GetLastActivity();
            if (last.isValid() && last.msecsTo(now) > ExpirySeconds * 1000)
                slot->CleanUp();
        } else if (state == StateConnected) {
            const QDateTime connected = slot->GetConnectedTime();
            if (connected.isValid() && connected.msecsTo(now) > UnauthenticatedExpirySeconds * 1000)
                slot->CleanUp();
        }
    }
    return 0;
}

void CWinSockDirectServer::CleanUp()
{
    // The thread first, so no connection is accepted into a slot after the slots are closed.
    m_stopEvent.Set();
    if (m_serverThread.joinable())
        m_serverThread.join();
    {
        std::lock_guard lock(m_slotsLock);
        for (auto &slot : m_slots) {
            if (slot->GetState() != StateFree)
                slot->CleanUp();
        }
    }
    // Closing the listening socket frees the port for a server started again in this process.
    CloseSocket(false);
    m_stopEvent.Close();
    SetState(StateClosed);
}
