#include "winsockdirectserver.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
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
    // Each pass accepts until nothing is pending: accept must then say so, not block.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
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

void CWinSockDirectServer::SetClosedSlotReader(std::function<void(CWinSockDirectClient &)> reader)
{
    std::lock_guard lock(m_slotsLock);
    m_closedSlotReader = std::move(reader);
}

void CWinSockDirectServer::ReadClosed(CWinSockDirectClient &slot)
{
    if (m_closedSlotReader && slot.GetState() == StateClosed)
        m_closedSlotReader(slot);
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
    } while (m_morePending ? !m_stopEvent.IsSet() : !m_stopEvent.Wait(m_periodMs));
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

    // Every connection pending now, not one per pass: a burst of connections that open and close
    // must not queue agents behind it for minutes. A pass takes a bounded number, so the slots
    // are freed (UpdateClient) between passes of a flood that does not stop.
    m_morePending = false;
    for (int taken = 0; taken < MaxAcceptsPerPass; ++taken) {
        if (m_stopEvent.IsSet())
            return NETSPAN_OK;
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        const int accepted
            = accept4(listener, reinterpret_cast<sockaddr *>(&peer), &length, SOCK_CLOEXEC);
        if (accepted < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return errno == EAGAIN || errno == EWOULDBLOCK ? NETSPAN_OK : NETSPAN_ACCEPT_FAILED;
        }
        // A peer that has gone already (connect and close) needs no slot and no workers.
        pollfd gone{accepted, POLLRDHUP, 0};
        if (poll(&gone, 1, 0) == 1 && (gone.revents & (POLLRDHUP | POLLHUP | POLLERR))) {
            close(accepted);
            continue;
        }
        std::lock_guard lock(m_slotsLock);
        Place(accepted, peer);
    }
    m_morePending = true; // the pass stopped at its bound: the next one follows at once
    return NETSPAN_OK;
}

void CWinSockDirectServer::Place(int accepted, const sockaddr_in &peer)
{
    std::unique_ptr<CWinSockDirectClient> *target = nullptr;
    QDateTime oldest;
    for (auto &slot : m_slots) {
        const quint8 state = slot->GetState();
        // A slot whose connection ended is as good as free: a burst of connections that open
        // and close must not leave every slot closed until the next pass frees them.
        if (state == StateFree || state == StateClosed) {
            target = &slot;
            break;
        }
        // The connection that has had longest to log in gives way.
        const QDateTime connected = slot->GetConnectedTime();
        if (state == StateConnected && (!target || connected < oldest)) {
            target = &slot;
            oldest = connected;
        }
    }
    if (!target) {
        // Every slot holds an agent: close at once rather than leave the peer hanging.
        close(accepted);
        return;
    }
    auto &slot = *target;
    if (slot->GetState() == StateConnected)
        slot->CleanUp();
    ReadClosed(*slot);
    slot = std::make_unique<CWinSockDirectClient>(); // a full reset of the slot
    // Init takes a socket of 0 for none, but accept can return descriptor 0 (when standard input
    // is closed): the socket is stored on its own.
    if (slot->Init(QString(), m_port, 0) != NETSPAN_OK) {
        close(accepted);
        return;
    }
    slot->InitSocketNum(accepted);
    slot->InitNotify();
    slot->SetState(StateConnected);
    const auto *bytes = reinterpret_cast<const quint8 *>(&peer.sin_addr.s_addr);
    slot->SetSideAddress(bytes[0], bytes[1], bytes[2], bytes[3]);
    slot->SetConnectedTime(Now());
    slot->StartListener();
}

unsigned CWinSockDirectServer::UpdateClient()
{
    const QDateTime now = Now();
    std::lock_guard lock(m_slotsLock);
    for (auto &slot : m_slots) {
        const quint8 state = slot->GetState();
        if (state == StateClosed) {
            ReadClosed(*slot);
            slot->SetState(StateFree);
        } else if (state == StateRegistered) {
            // Silence counts from the last heart beat, or from the login when none came yet: an
            // agent that logs in and never beats, or whose link died without a close, is freed.
            QDateTime since = slot->GetLastActivity();
            const QDateTime login = slot->GetRegisteredTime();
            const QDateTime from = login.isValid() ? login : slot->GetConnectedTime();
            if (!since.isValid() || (from.isValid() && from > since))
                since = from;
            if (since.isValid() && since.msecsTo(now) > ExpirySeconds * 1000)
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
