// The agent/server link is UTF-16 text cut into frames at U+001A over TCP, which splits the byte
// stream wherever it likes. A split inside a character (an odd byte count) must not garble the
// rest of the connection, and frames must come out whole, one per call, in order.
#include "loopback.h"
#include "support/waituntil.h"

#include <gtest/gtest.h>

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

TEST(Framing, PeerCloseEndsTheConnectionAndLeavesOutUnchanged)
{
    LoopbackServer loopback(1);
    auto client = loopback.Connect();
    ASSERT_TRUE(WaitUntil([&] { return loopback.SlotState(0) == CWinSock::StateConnected; }));

    const QByteArray whole = Utf16Le(FrameA + Terminator);
    ASSERT_EQ(client->SendToSocket(whole.constData(), int(whole.size())), 0u);
    client->CleanUp();
    EXPECT_EQ(client->GetState(), CWinSock::StateClosed);

    // The slot's network worker sees the close and cleans the slot up; the server frees it.
    ASSERT_TRUE(WaitUntil([&] { return loopback.SlotState(0) != CWinSock::StateConnected; }));
    QString out = QStringLiteral("unchanged");
    std::lock_guard lock(loopback.Server().m_slotsLock);
    loopback.Server().m_slots[0]->GetBufferTillDelimeter(out, Terminator);
    EXPECT_EQ(out, QStringLiteral("unchanged"));
}
