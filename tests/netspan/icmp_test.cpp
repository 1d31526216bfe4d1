// The host probe trusts an echo reply only when it answers our request: any other datagram (our
// own request looping back, another program's ping) must not count. The checksum must match the
// Internet checksum exactly or no host ever answers.
#include "netspan/icmpmanager.h"

#include <arpa/inet.h>
#include <cstring>
#include <gtest/gtest.h>
#include <netinet/ip.h>

namespace {

class Probe : public CICMPManager
{
public:
    using CICMPManager::Checksum;
    using CICMPManager::Fill_icmp_data;
    using CICMPManager::IsOurReply;
    void UseRawLayout() { m_datagram = false; }
    char *Request() { return m_sendBuffer; }
};

QByteArray StoredChecksum(Probe &probe, const QByteArray &bytes)
{
    QByteArray aligned = bytes;
    const quint16 sum = probe.Checksum(reinterpret_cast<const quint16 *>(aligned.constData()),
                                       int(aligned.size()));
    return QByteArray(reinterpret_cast<const char *>(&sum), 2);
}

sockaddr_in From(const char *address)
{
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_addr.s_addr = inet_addr(address);
    return from;
}

} // namespace

TEST(IcmpChecksum, MatchesTheInternetChecksum)
{
    Probe probe;
    // RFC 1071's example: the checksum goes on the wire as 22 0D.
    EXPECT_EQ(StoredChecksum(probe, QByteArray::fromHex("0001f203f4f5f6f7")),
              QByteArray::fromHex("220d"));
    // An odd byte counts as if padded with a zero.
    EXPECT_EQ(StoredChecksum(probe, QByteArray::fromHex("0001f203f4f5f6")),
              StoredChecksum(probe, QByteArray::fromHex("0001f203f4f5f600")));

    // A filled request with its checksum in place sums to all ones.
    char packet[44] = {};
    probe.Fill_icmp_data(packet, 44);
    EXPECT_EQ(quint8(packet[0]), 8);
    EXPECT_EQ(packet[43], 'E');
    const quint16 sum = probe.Checksum(reinterpret_cast<const quint16 *>(packet), 44);
    std::memcpy(packet + 2, &sum, 2);
    EXPECT_EQ(probe.Checksum(reinterpret_cast<const quint16 *>(packet), 44), 0);
}

TEST(IcmpReply, OnlyAnEchoReplyToOurRequestFromTheDestinationCounts)
{
    Probe probe;
    probe.UseRawLayout();
    probe.SetDestinationAddr("10.0.0.7");
    probe.Fill_icmp_data(probe.Request(), 44);
    const quint16 sequence = 5;
    std::memcpy(probe.Request() + 6, &sequence, 2);

    auto datagram = [&](quint8 type, quint16 seq, bool ourId) {
        QByteArray bytes(20 + 44, '\0');
        bytes[0] = char(0x45); // IPv4, 20-byte header
        std::memcpy(bytes.data() + 20, probe.Request(), 44);
        bytes[20] = char(type);
        std::memcpy(bytes.data() + 26, &seq, 2);
        if (!ourId)
            bytes[24] = char(bytes[24] ^ 0x5A);
        return bytes;
    };
    struct Case
    {
        const char *name;
        QByteArray bytes;
        const char *from;
        bool accepted;
    } cases[] = {
        {"our reply", datagram(0, 5, true), "10.0.0.7", true},
        {"our own request looped back", datagram(8, 5, true), "10.0.0.7", false},
        {"another sequence", datagram(0, 4, true), "10.0.0.7", false},
        {"another identifier", datagram(0, 5, false), "10.0.0.7", false},
        {"another host", datagram(0, 5, true), "10.0.0.8", false},
        {"truncated", datagram(0, 5, true).left(24), "10.0.0.7", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(probe.IsOurReply(c.bytes.constData(), int(c.bytes.size()), From(c.from)),
                  c.accepted)
            << c.name;
}

TEST(IcmpEcho, LoopbackAnswers)
{
    CICMPManager probe;
    if (probe.Init() != 0)
        GTEST_SKIP() << "this machine allows neither ICMP datagram nor raw sockets: "
                     << probe.GetLastErrorText();
    probe.SetDestinationAddr("127.0.0.1");
    EXPECT_EQ(probe.SendEcho(), 1);
    EXPECT_EQ(probe.SendEcho(), 1);
    EXPECT_EQ(probe.GetSequenceNumber(), 2); // requests 0 and 1 went out
    probe.CleanUp();
}
