#pragma once

#include "netspanexport.h"
#include "wakeevent.h"
#include "winsockdirectclient.h"

#include <QDateTime>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The listening end of the agent/server link: binds a TCP port on all local IPv4 addresses,
// accepts on its own thread into a fixed number of connection slots, frees slots whose connection
// ended and expires slots that fell silent.
class NETSPAN_EXPORT CWinSockDirectServer : public CWinSock
{
public:
    static constexpr int ExpirySeconds = 60;                // registered slot: silence allowed
    static constexpr int UnauthenticatedExpirySeconds = 30; // connected slot that never registers

    explicit CWinSockDirectServer(unsigned port = CWinSockDirectClient::DefaultPort);
    // Stops the server thread and every slot if the owner did not clean up.
    ~CWinSockDirectServer() override;

    using CWinSock::Init;
    unsigned Init(unsigned slotCount);
    unsigned Listen();
    unsigned UpdateClient();
    void CleanUp() override;

    // The port actually bound (the kernel's choice when the server was given port 0).
    unsigned GetBoundPort() const;
    // The time the expiry compares against; the owner stamps last activity with the same clock.
    void SetClock(std::function<QDateTime()> now);

    // The owner locks the slots lock while it walks the slots.
    std::mutex m_slotsLock;
    std::vector<std::unique_ptr<CWinSockDirectClient>> m_slots;

protected:
    unsigned StartServer();

private:
    void Run();
    QDateTime Now() const;

    int m_periodMs = 50;
    netspan::WakeEvent m_stopEvent;
    std::thread m_serverThread;
    mutable std::mutex m_clockLock;
    std::function<QDateTime()> m_now;
};
