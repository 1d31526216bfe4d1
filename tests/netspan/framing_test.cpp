// The agent/server link is UTF-16 text cut into frames at U+001A over TCP, which splits the byte
// stream wherever it likes. A split inside a character (an odd byte count) must not garble the
// rest of the connection, and frames must come out whole, one per call, in order.
#include "loopback.h"
#include "support/waituntil.h"

#include <atomic>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <thread>

using namespace netspantest;
using vexa::test::WaitUntil;

namespace {

const QString Sep = QString(QChar(0x10));
const QString FrameA = QStringLiteral("AuthenMsg") + Sep + "C" + Sep + QStringLiteral("Desk1");
const QString FrameB = QStringLiteral("IncomingMsg") + Sep + "7" + Sep
                       + QString::fromUtf8("Grüße €") + Sep + QStringLiteral("+6591234567");

// Exposes the append step so every split can be fed without a socket.
class BufferOnly : public CWinSockDirectClient
{
public:
    using CWinSockDirectClient::AppendReceived;
};

// An agent-side connection whose buffered text the test can measure without taking it.
class MeasuredClient : public CWinSockDirectClient
{
public:
    using CWinSockDirectClient::BufferedUnits;
    using CWinSockDirectClient::CWinSockDirectClient;
};

QString TakeFrame(CWinSockDirectClient &connection)
{
    QString frame;
    connection.GetBufferTillDelimeter(frame, Terminator);
    return frame;
}

} // namespace

TEST(Framing, EverySplitOfTheByteStreamYieldsWholeFramesInOrder)
{
    const QByteArray wire = Utf16Le(FrameA + Terminator + FrameB + Terminator);
    for (int split = 0; split <= wire.size(); ++split) {
        BufferOnly buffer;
        buffer.Init(QString(), 0, 0);
        buffer.AppendReceived(wire.constData(), split);
        buffer.AppendReceived(wire.constData() + split, int(wire.size()) - split);
        EXPECT_EQ(TakeFrame(buffer), FrameA) << "split at byte " << split;
        EXPECT_EQ(TakeFrame(buffer), FrameB) << "split at byte " << split;
    }
}

TEST(Framing, OutKeepsItsValueUntilADelimiterArrives)
{
    BufferOnly buffer;
    buffer.Init(QString(), 0, 0);
    const QByteArray wire = Utf16Le(Terminator + "partial");
    buffer.AppendReceived(wire.constData(), int(wire.size()));

    QString out = QStringLiteral("previous");
    buffer.GetBufferTillDelimeter(out, Terminator); // delimiter first: an empty frame
    EXPECT_EQ(out, QString());
    out = QStringLiteral("previous");
    buffer.GetBufferTillDelimeter(out, Terminator); // no delimiter left: out untouched
    EXPECT_EQ(out, QStringLiteral("previous"));
}

// The same over real sockets: each part is read by the slot's receive worker before the next is
// sent, so the worker sees the split, odd offsets included.
TEST(Framing, LoopbackSplitsAtEveryOffsetComeOutWhole)
{
    LoopbackServer loopback(1);
    auto client = loopback.Connect();
    ASSERT_TRUE(WaitUntil([&] { return loopback.SlotState(0) == CWinSock::StateConnected; }));
    CWinSockDirectClient &slot = loopback.Slot(0);

    const QByteArray wire = Utf16Le(FrameA + Terminator + FrameB + Terminator);
    for (int split = 1; split < wire.size(); ++split) {
        ASSERT_EQ(client->SendToSocket(wire.constData(), split), 0u);
        ASSERT_TRUE(WaitUntil([&] { return PendingBytes(slot.GetSocket()) == 0; }));
        ASSERT_EQ(client->SendToSocket(wire.constData() + split, int(wire.size()) - split), 0u);
        QString frame;
        ASSERT_TRUE(WaitUntil([&] {
            slot.GetBufferTillDelimeter(frame, Terminator);
            return !frame.isEmpty();
        })) << "split at byte "
            << split;
        EXPECT_EQ(frame, FrameA) << "split at byte " << split;
        // The second frame may still be on its way when the split falls late in it.
        frame.clear();
        ASSERT_TRUE(WaitUntil([&] {
            slot.GetBufferTillDelimeter(frame, Terminator);
            return !frame.isEmpty();
        })) << "split at byte "
            << split;
        EXPECT_EQ(frame, FrameB) << "split at byte " << split;
    }
    client->CleanUp();
}

TEST(Framing, TwoFramesInOneSendComeOutOneByOneOnTheAgentSide)
{
    LoopbackServer loopback(1);
    auto client = loopback.Connect();
    ASSERT_TRUE(WaitUntil([&] { return loopback.SlotState(0) == CWinSock::StateConnected; }));

    const QByteArray wire = Utf16Le(FrameA + Terminator + FrameB + Terminator);
    ASSERT_EQ(loopback.Slot(0).SendToSocket(wire.constData(), int(wire.size())), 0u);
    QString first;
    ASSERT_TRUE(WaitUntil([&] {
        client->GetBufferTillDelimeter(first, Terminator);
        return !first.isEmpty();
    }));
    EXPECT_EQ(first, FrameA);
    EXPECT_EQ(TakeFrame(*client), FrameB);
    EXPECT_EQ(TakeFrame(*client), QString());
    client->CleanUp();
}

// A peer's last frame often travels with its close (a server's refusal, the last SMS it routes
// before stopping): the close ends the connection, but what arrived before it is still read, once.
TEST(Framing, PeerCloseEndsTheConnectionAndKeepsWhatItSentBefore)
{
    LoopbackServer loopback(1);
    auto client = loopback.Connect();
    ASSERT_TRUE(WaitUntil([&] { return loopback.SlotState(0) == CWinSock::StateConnected; }));

    const QByteArray whole = Utf16Le(FrameA + Terminator);
    ASSERT_EQ(client->SendToSocket(whole.constData(), int(whole.size())), 0u);
    client->CleanUp();
    EXPECT_EQ(client->GetState(), CWinSock::StateClosed);

    // The slot's network worker sees the close and cleans the slot up.
    ASSERT_TRUE(WaitUntil([&] { return loopback.SlotState(0) != CWinSock::StateConnected; }));
    std::lock_guard lock(loopback.Server().m_slotsLock);
    QString out;
    loopback.Server().m_slots[0]->GetBufferTillDelimeter(out, Terminator);
    EXPECT_EQ(out, FrameA);
    out = QStringLiteral("unchanged");
    loopback.Server().m_slots[0]->GetBufferTillDelimeter(out, Terminator);
    EXPECT_EQ(out, QStringLiteral("unchanged")) << "nothing more comes from a closed connection";
}

// A peer that sends without ever ending a frame (or a reader that stops taking frames) must not
// make the connection buffer without bound: past the bound the worker stops reading, the rest
// waits in the socket and TCP holds the peer back, and reading resumes once text is taken.
TEST(Framing, APeerThatNeverEndsAFrameIsHeldBackInsteadOfBuffered)
{
    LoopbackServer loopback(1);
    MeasuredClient client(loopback.Port());
    ASSERT_EQ(client.Init(QStringLiteral("Desk1"), 0, 0), 0u);
    ASSERT_EQ(client.ConnectToServer(QStringLiteral("127.0.0.1")), 0u);
    ASSERT_TRUE(WaitUntil([&] { return loopback.SlotState(0) == CWinSock::StateConnected; }));
    CWinSockDirectClient &slot = loopback.Slot(0);

    // 16 MiB without a terminator: far more than the bound and the kernel buffers on the way,
    // which are kept small so the machine's socket settings do not matter.
    const int small = 64 * 1024;
    setsockopt(client.GetSocket(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    setsockopt(slot.GetSocket(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    constexpr qsizetype Bound = CWinSockDirectClient::MaxBufferedUnits;
    const QByteArray chunk = Utf16Le(QString(32 * 1024, QLatin1Char('x')));
    std::atomic<qint64> sent{0};
    std::thread sender([&] {
        for (int i = 0; i < 256; ++i) {
            if (slot.SendToSocket(chunk.constData(), int(chunk.size())) != 0)
                break; // held back: the send stalled
            sent += chunk.size();
        }
    });
    sender.join();
    EXPECT_LT(sent.load(), 256 * chunk.size()) << "the peer was never held back";
    const qsizetype buffered = client.BufferedUnits();
    EXPECT_GE(buffered, Bound);
    EXPECT_LE(buffered, Bound + CWinSockDirectClient::ReceiveBytesPerRead / 2 + 1);

    QString taken;
    client.GetIncomingStream(taken);
    EXPECT_EQ(taken.size(), buffered);
    EXPECT_TRUE(WaitUntil([&] { return client.BufferedUnits() > 0; })) << "reading resumed";
    client.CleanUp();
}
