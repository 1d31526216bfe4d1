// The server hands a fixed number of slots to agents. A slot must come free again when its peer
// leaves, a connection beyond the slots must be refused rather than leaked, silent slots must
// expire so a few dead connections cannot lock every agent out, and clean-up must stop every
// thread promptly even with peers connected or mid-frame.
#include "loopback.h"
#include "support/rawconnect.h"
#include "support/waituntil.h"

#include <arpa/inet.h>
#include <chrono>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace netspantest;
using vexa::test::RawConnect;
using vexa::test::WaitUntil;

TEST(Server, ConnectionsBeyondTheSlotsAreClosedAtOnce)
{
    for (const unsigned slots : {0u, 1u}) {
        LoopbackServer loopback(slots);
        auto first = loopback.Connect();
        if (slots > 0) {
            // A registered agent keeps its slot: the next connection has nowhere to go.
            ASSERT_TRUE(
                WaitUntil([&] { return loopback.SlotState(0) == CWinSock::StateConnected; }));
            loopback.Slot(0).SetState(CWinSock::StateRegistered);
        }
        auto extra = slots == 0 ? nullptr : loopback.Connect();
        CWinSockDirectClient &refused = extra ? *extra : *first;
        // The refused peer's network worker sees the server's close.
        EXPECT_TRUE(WaitUntil([&] { return refused.GetState() == CWinSock::StateClosed; }))
            << slots << " slots";
        if (extra) {
            EXPECT_EQ(first->GetState(), CWinSock::StateConnected);
        }
        first->CleanUp();
    }
}

TEST(Server, AFreedSlotIsReusedFirst)
{
    LoopbackServer loopback(2);
    auto a = loopback.Connect();
    ASSERT_TRUE(WaitUntil([&] { return loopback.SlotState(0) == CWinSock::StateConnected; }));
    auto b = loopback.Connect();
    ASSERT_TRUE(WaitUntil([&] { return loopback.SlotState(1) == CWinSock::StateConnected; }));
    EXPECT_EQ(loopback.Slot(0).GetSideAddress(), QStringLiteral("127.0.0.1"));

    a->CleanUp();
    ASSERT_TRUE(WaitUntil([&] { return loopback.SlotState(0) == CWinSock::StateFree; }));
    auto c = loopback.Connect();
    ASSERT_TRUE(WaitUntil([&] { return loopback.SlotState(0) == CWinSock::StateConnected; }));
    EXPECT_EQ(loopback.SlotState(1), CWinSock::StateConnected);

    // The new peer is the one in slot 0: what it sends arrives there.
    const QByteArray wire = Utf16Le(QStringLiteral("HeartBeatMsg") + Terminator);
    ASSERT_EQ(c->SendToSocket(wire.constData(), int(wire.size())), 0u);
    QString frame;
    EXPECT_TRUE(WaitUntil([&] {
        loopback.Slot(0).GetBufferTillDelimeter(frame, Terminator);
        return !frame.isEmpty();
    }));
    b->CleanUp();
    c->CleanUp();
}

// A connection gets a few seconds to log in: strangers that connect and say nothing must not
// hold slots for long.
TEST(Server, AConnectionThatNeverRegistersIsFreedAfterAFewSeconds)
{
    LoopbackServer loopback(1);
    auto client = loopback.Connect();
    ASSERT_TRUE(WaitUntil([&] { return loopback.SlotState(0) == CWinSock::StateConnected; }));
    loopback.Clock().AdvanceSecs(CWinSockDirectServer::UnauthenticatedExpirySeconds);
    loopback.Server().UpdateClient();
    EXPECT_EQ(loopback.SlotState(0), CWinSock::StateConnected);

    loopback.Clock().AdvanceSecs(1);
    loopback.Server().UpdateClient();
    EXPECT_TRUE(WaitUntil([&] { return loopback.SlotState(0) == CWinSock::StateFree; }));
    EXPECT_TRUE(WaitUntil([&] { return client->GetState() == CWinSock::StateClosed; }));
}

// A registered slot is freed after more than 60 seconds of silence, counted from its last heart
// beat, or from its login until the first one: an agent that logs in and never beats, or whose
// link died without a close, must not hold its slot for ever.
TEST(Server, ARegisteredSlotExpiresAfterMoreThanSixtySecondsOfSilence)
{
    enum Stamp
    {
        HeartBeat,
        Login,
        Neither
    };
    for (const Stamp stamp : {HeartBeat, Login, Neither}) {
        SCOPED_TRACE(stamp == HeartBeat ? "a heart beat"
                     : stamp == Login   ? "a login, no heart beat"
                                        : "no times: the connection's stands in for the login");
        LoopbackServer loopback(1);
        auto client = loopback.Connect();
        ASSERT_TRUE(WaitUntil([&] { return loopback.SlotState(0) == CWinSock::StateConnected; }));
        loopback.Clock().AdvanceSecs(2);
        {
            std::lock_guard lock(loopback.Server().m_slotsLock);
            CWinSockDirectClient &slot = *loopback.Server().m_slots[0];
            slot.SetState(CWinSock::StateRegistered);
            if (stamp == HeartBeat)
                slot.SetLastActivity(loopback.Clock().Now());
            if (stamp == Login)
                slot.SetRegisteredTime(loopback.Clock().Now());
        }
        loopback.Clock().AdvanceSecs(stamp == Neither ? 58 : 60);
        loopback.Server().UpdateClient();
        EXPECT_EQ(loopback.SlotState(0), CWinSock::StateRegistered);

        loopback.Clock().AdvanceSecs(1);
        loopback.Server().UpdateClient();
        EXPECT_NE(loopback.SlotState(0), CWinSock::StateRegistered);
        EXPECT_TRUE(WaitUntil([&] { return client->GetState() == CWinSock::StateClosed; }));
    }
}

// Descriptor 0 is an ordinary descriptor: a server whose standard input is closed gets it from
// accept, and that connection must be served like any other.
TEST(Server, AConnectionAcceptedOnDescriptorZeroIsServed)
{
    LoopbackServer loopback(1);
    const int peer = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(peer, 0);
    const int savedInput = dup(0);
    close(0); // the next descriptor the process opens is 0: the server's accepted socket
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(loopback.Port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(peer, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
    ASSERT_TRUE(WaitUntil([&] { return loopback.SlotState(0) == CWinSock::StateConnected; }));

    EXPECT_EQ(loopback.Slot(0).GetSocket(), 0);
    const QByteArray wire = Utf16Le(QStringLiteral("HeartBeatMsg") + Terminator);
    ASSERT_EQ(send(peer, wire.constData(), size_t(wire.size()), 0), wire.size());
    QString frame;
    EXPECT_TRUE(WaitUntil([&] {
        loopback.Slot(0).GetBufferTillDelimeter(frame, Terminator);
        return !frame.isEmpty();
    }));
    loopback.Server().CleanUp();
    close(peer);
    dup2(savedInput, 0);
    close(savedInput);
}

TEST(Server, APortInUseGivesTheBindCodeAndStartsNothing)
{
    LoopbackServer first(1);
    const int threadsBefore = ThreadCount();
    CWinSockDirectServer second(first.Port());
    EXPECT_EQ(second.Init(1), unsigned(NETSPAN_BIND_FAILED));
    EXPECT_EQ(second.GetLastErrorText(), "Binding address to socket failed!");
    EXPECT_EQ(second.GetState(), CWinSock::StateFree);
    EXPECT_EQ(ThreadCount(), threadsBefore);
}

TEST(Server, ARestartedServerGetsItsPortBack)
{
    unsigned port = 0;
    {
        LoopbackServer first(1);
        auto client = first.Connect();
        port = first.Port();
        first.Server().CleanUp();
        client->CleanUp();
    }
    CWinSockDirectServer again(port);
    EXPECT_EQ(again.Init(1), 0u);
    again.CleanUp();
}

TEST(Server, CleanUpWithPeersConnectedAndMidFrameIsPromptAndStopsEveryThread)
{
    const int threadsBefore = ThreadCount();
    {
        LoopbackServer loopback(3);
        auto idle = loopback.Connect();
        auto sending = loopback.Connect();
        ASSERT_TRUE(WaitUntil([&] { return loopback.SlotState(1) == CWinSock::StateConnected; }));
        const QByteArray partial = Utf16Le(QStringLiteral("SendTextMsg")).left(7); // odd, no end
        ASSERT_EQ(sending->SendToSocket(partial.constData(), int(partial.size())), 0u);

        const auto start = std::chrono::steady_clock::now();
        loopback.Server().CleanUp();
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_LT(took, std::chrono::seconds(1));
        EXPECT_EQ(loopback.Server().GetState(), CWinSock::StateClosed);

        // The agents see the close; cleaning them up afterwards is just as prompt.
        EXPECT_TRUE(WaitUntil([&] { return idle->GetState() == CWinSock::StateClosed; }));
        const auto clientStart = std::chrono::steady_clock::now();
        idle->CleanUp();
        sending->CleanUp();
        EXPECT_LT(std::chrono::steady_clock::now() - clientStart, std::chrono::seconds(1));
    }
    // A joined thread can still be listed for a moment while the kernel finishes its exit.
    EXPECT_TRUE(WaitUntil([&] { return ThreadCount() == threadsBefore; }))
        << ThreadCount() << " threads, " << threadsBefore << " before";
}

TEST(Client, HostTextsAreNumericAddressesFirstThenNames)
{
    LoopbackServer loopback(2);
    CWinSockDirectClient empty(loopback.Port());
    ASSERT_EQ(empty.Init(QString(), 0, 0), 0u);
    EXPECT_EQ(empty.ConnectToServer(QString()), unsigned(NETSPAN_EMPTY_HOST));
    EXPECT_EQ(empty.GetSocket(), CWinSock::InvalidSocket); // no socket was created

    // A name that starts with a digit goes to the resolver instead of failing as an address.
    CWinSockDirectClient digitName(loopback.Port());
    ASSERT_EQ(digitName.Init(QString(), 0, 0), 0u);
    EXPECT_EQ(digitName.ConnectToServer(QStringLiteral("1no-such-host.invalid")),
              unsigned(NETSPAN_HOST_NOT_RESOLVED));
    EXPECT_EQ(digitName.GetLastErrorText(),
              "Error: Unable to get host by DNS name : 1no-such-host.invalid.");

    CWinSockDirectClient byName(loopback.Port());
    ASSERT_EQ(byName.Init(QString(), 0, 0), 0u);
    EXPECT_EQ(byName.ConnectToServer(QStringLiteral("localhost")), 0u);
    EXPECT_EQ(byName.GetState(), CWinSock::StateConnected);
    EXPECT_EQ(byName.GetSideAddress(), QStringLiteral("localhost"));
    byName.CleanUp();
}

TEST(Client, ARefusedConnectionGivesTheConnectCode)
{
    unsigned port = 0;
    {
        LoopbackServer closed(1);
        port = closed.Port();
    }
    CWinSockDirectClient client(port);
    ASSERT_EQ(client.Init(QString(), 0, 0), 0u);
    EXPECT_EQ(client.ConnectToServer(QStringLiteral("127.0.0.1")),
              unsigned(NETSPAN_CONNECT_FAILED));
    EXPECT_EQ(client.GetLastErrorText(), "Unable to connect to requested address!");
    client.CleanUp();
    EXPECT_EQ(client.GetSocket(), CWinSock::InvalidSocket);
}

TEST(Client, SideAddressIsDottedInTheOrderGiven)
{
    CWinSockDirectClient client;
    client.SetSideAddress(10, 0, 0, 7);
    EXPECT_EQ(client.GetSideAddress(), QStringLiteral("10.0.0.7"));
}

TEST(Library, TheClassesComeFromTheSharedLibrary)
{
    Dl_info info{};
    void *symbol = dlsym(RTLD_DEFAULT, "_ZN20CWinSockDirectServer12UpdateClientEv");
    ASSERT_NE(symbol, nullptr) << "exported member not found";
    ASSERT_NE(dladdr(symbol, &info), 0);
    EXPECT_TRUE(QString::fromLocal8Bit(info.dli_fname).contains(QStringLiteral("libnetspan.so")))
        << info.dli_fname;
    // Internal helpers stay hidden.
    EXPECT_EQ(dlsym(RTLD_DEFAULT, "_ZN7netspan9WakeEvent3SetEv"), nullptr);
}

namespace {

// True once the frame sent by the peer has arrived in some slot of the server before the deadline.
bool FrameArrives(LoopbackServer &loopback, CWinSockDirectClient &peer, const QString &text,
                  std::chrono::milliseconds deadline)
{
    const QByteArray wire = Utf16Le(text + Terminator);
    if (peer.SendToSocket(wire.constData(), int(wire.size())) != 0)
        return false;
    return WaitUntil(
        [&] {
            std::lock_guard lock(loopback.Server().m_slotsLock);
            for (const auto &slot : loopback.Server().m_slots) {
                QString frame;
                slot->GetBufferTillDelimeter(frame, Terminator);
                if (frame == text)
                    return true;
            }
            return false;
        },
        deadline);
}

} // namespace

// A burst of connections that open and close at once must not shut agents out: every pending
// connection is accepted on each pass (one per pass once kept agents out for minutes).
TEST(Server, AfterABurstOfConnectAndCloseANewPeerIsServedWithinTwoSeconds)
{
    LoopbackServer loopback(8);
    for (int i = 0; i < 2000; ++i) {
        const int fd = RawConnect(loopback.Port());
        ASSERT_GE(fd, 0) << i;
        close(fd);
    }
    auto agent = loopback.Connect();
    EXPECT_TRUE(
        FrameArrives(loopback, *agent, QStringLiteral("AuthenMsg"), std::chrono::seconds(2)));
    agent->CleanUp();
}

// Strangers that connect and hold every slot without logging in give way to a newcomer, oldest
// first; a registered agent keeps its slot, and with every slot registered a newcomer is closed.
TEST(Server, StrangersHoldingTheSlotsGiveWayToANewcomerButAgentsKeepTheirs)
{
    LoopbackServer loopback(8);
    auto agent = loopback.Connect();
    ASSERT_TRUE(WaitUntil([&] { return loopback.SlotState(0) == CWinSock::StateConnected; }));
    loopback.Slot(0).SetState(CWinSock::StateRegistered);

    std::vector<int> strangers;
    for (int i = 0; i < 500; ++i) {
        strangers.push_back(RawConnect(loopback.Port()));
        ASSERT_GE(strangers.back(), 0) << i;
    }
    // Each stranger that gives way ends two worker threads and its replacement starts two: under
    // load 500 of them take seconds. Accepting one connection a pass (50 ms) would take 25 s.
    auto newcomer = loopback.Connect();
    EXPECT_TRUE(
        FrameArrives(loopback, *newcomer, QStringLiteral("AuthenMsg"), std::chrono::seconds(10)));
    EXPECT_EQ(loopback.SlotState(0), CWinSock::StateRegistered) << "the agent kept its slot";
    EXPECT_EQ(agent->GetState(), CWinSock::StateConnected);
    // The strangers that gave way were closed by the server: their connections read the end.
    int closedByServer = 0;
    for (const int fd : strangers) {
        pollfd ready{fd, POLLIN, 0};
        char byte = 0;
        if (poll(&ready, 1, 0) == 1 && recv(fd, &byte, 1, MSG_DONTWAIT) == 0)
            ++closedByServer;
    }
    EXPECT_GE(closedByServer, 500 - 7);

    for (int i = 1; i < 8; ++i)
        loopback.Slot(i).SetState(CWinSock::StateRegistered);
    auto refused = loopback.Connect();
    EXPECT_TRUE(WaitUntil([&] { return refused->GetState() == CWinSock::StateClosed; }));
    for (const int fd : strangers)
        close(fd);
    agent->CleanUp();
    newcomer->CleanUp();
}
