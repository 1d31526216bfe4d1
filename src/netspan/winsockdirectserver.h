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

struct sockaddr_in;

// The listening end of the agent/server link: binds a TCP port on all local IPv4 addresses,
// accepts on its own thread into a fixed number of connection slots, frees slots whose connection
// ended and expires slots that fell silent.
//
// Strangers must not keep agents out: every pending connection is accepted on each pass, a
// connection that has not logged in gets a few seconds to do so, and when every slot is taken a
// newcomer takes the slot of the oldest connection that has not logged in (registered agents
// keep theirs); only when every slot holds a registered agent is the newcomer closed at once.
class NETSPAN_EXPORT CWinSockDirectServer : public CWinSock
{
public:
    // A registered slot's allowed silence, counted from its last activity or, before any, from
    // its login.
    static constexpr int ExpirySeconds = 60;
    static constexpr int UnauthenticatedExpirySeconds = 5; // to send the login after connecting
    static constexpr int MaxAcceptsPerPass = 256;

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
    // Called with the slots lock held for a slot whose peer closed, just before the slot is freed
    // or given to a new connection: the owner takes what the peer sent before it went. It must
    // not take the owner's locks that come before the slots lock.
    void SetClosedSlotReader(std::function<void(CWinSockDirectClient &)> reader);

    // The owner locks the slots lock while it walks the slots.
    std::mutex m_slotsLock;
    std::vector<std::unique_ptr<CWinSockDirectClient>> m_slots;

protected:
    unsigned StartServer();

private:
    void Run();
    QDateTime Now() const;
    // Puts an accepted connection into a free slot, or the slot of the oldest connection not
    // logged in; closes it when there is none. Slots lock held.
    void Place(int accepted, const sockaddr_in &peer);

    int m_periodMs = 50;
    bool m_morePending = false; // on the server thread: the last pass left connections waiting
    netspan::WakeEvent m_stopEvent;
    std::thread m_serverThread;
    // Hands a closed slot to the owner's reader before it is reused. Slots lock held.
    void ReadClosed(CWinSockDirectClient &slot);

    mutable std::mutex m_clockLock;
    std::function<QDateTime()> m_now;
    std::function<void(CWinSockDirectClient &)> m_closedSlotReader; // set before Init
};
