/*
 * Sends one ICMP echo request to an IPv4 address and waits up to a second for the matching reply.
 * Init first opens a datagram ICMP socket, falling back to a raw one, sets one-second send and
 * receive time-outs, and fills the request buffer once; SetDestinationAddr must come before
 * SendEcho. Each SendEcho stamps a fresh sequence number and tick count, recomputes the checksum
 * and sends. It then reads datagrams until one matches by source, type, sequence and, on a raw
 * socket, identifier. It returns 1 on a match, else 0.
 */
#include "icmpmanager.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <netinet/ip.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr quint8 EchoRequest = 8;
constexpr quint8 EchoReply = 0;
constexpr int TimeoutMs = 1000;
// Byte offsets in the echo packet: the checksum is at 2, followed by the identifier, the sequence
// and the 4-byte tick stamp.
constexpr int IdentifierOffset = 4;
constexpr int SequenceOffset = 6;
constexpr int TimeStampOffset = 8;

quint32 TickCount()
{
    using namespace std::chrono;
    // Steady-clock milliseconds cut to 32 bits, so the value wraps; it is only carried in the
    // packet.
    return quint32(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

bool IsTimeout(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK || error == ETIMEDOUT;
}

void ReportFailure(const char *call, int error)
{
    // A time-out prints "timed out" to stdout as well as the stderr line with the error number.
    if (IsTimeout(error))
        std::printf("timed out\n");
    std::fprintf(stderr, "%s failed: %d\n", call, error);
}

} // namespace

CICMPManager::CICMPManager() = default;

CICMPManager::~CICMPManager()
{
    CleanUp();
}

unsigned CICMPManager::Init()
{
    CleanUp();
    m_datagram = true;
    // The datagram kind is tried first; m_datagram records which kind was opened, which decides
    // how replies are parsed.
    m_socket = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (m_socket < 0) {
        m_datagram = false;
        m_socket = socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    }
    if (m_socket < 0) {
        m_lastError = "Create socket failed!";
        return 10001;
    }
    // 1000 ms becomes {1 s, 0 µs}.
    const timeval timeout{TimeoutMs / 1000, (TimeoutMs % 1000) * 1000};
    if (setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout) < 0) {
        m_lastError = "Failed to set recv timeout!";
        return 10013;
    }
    if (setsockopt(m_socket, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout) < 0) {
        m_lastError = "Failed to set send timeout!";
        return 10013;
    }
    m_packetLength = HeaderSize + DataSize;
    std::memset(m_sendBuffer, 0, sizeof m_sendBuffer);
    // Only the checksum, sequence and stamp change per send; the rest of the buffer is set here
    // once.
    Fill_icmp_data(m_sendBuffer, m_packetLength);
    return 0;
}

void CICMPManager::SetDestinationAddr(const char *address)
{
    m_destination = {};
    m_destination.sin_family = AF_INET;
    m_destination.sin_addr.s_addr = inet_addr(address);
}

void CICMPManager::Fill_icmp_data(char *buffer, int size)
{
    buffer[0] = char(EchoRequest);
    buffer[1] = 0;
    const quint16 zero = 0;
    // The low 16 bits of the process id, in host byte order; replies are compared against it only
    // on a raw socket.
    const quint16 identifier = quint16(getpid() & 0xFFFF);
    std::memcpy(buffer + 2, &zero, 2);
    std::memcpy(buffer + IdentifierOffset, &identifier, 2);
    std::memcpy(buffer + SequenceOffset, &zero, 2);
    if (size > HeaderSize)
        std::memset(buffer + HeaderSize, 'E', size_t(size - HeaderSize));
}

quint16 CICMPManager::Checksum(const quint16 *buffer, int size)
{
    // The Internet checksum (RFC 1071) over the bytes as stored.
    quint32 sum = 0;
    const auto *bytes = reinterpret_cast<const unsigned char *>(buffer);
    int i = 0;
    for (; i + 1 < size; i += 2) {
        quint16 word;
        std::memcpy(&word, bytes + i, 2);
        sum += word;
    }
    if (i < size)
        sum += bytes[i]; // the byte left over counts as a low-order value
    // Carries are folded back twice, e.g. 0x1FFFE becomes 0x1 + 0xFFFE = 0xFFFF, and its
    // complement 0 is returned.
    sum = (sum >> 16) + (sum & 0xFFFF);
    sum += sum >> 16;
    return quint16(~sum);
}

bool CICMPManager::IsOurReply(const char *datagram, int size, const sockaddr_in &from) const
{
    if (from.sin_addr.s_addr != m_destination.sin_addr.s_addr)
        return false;
    int offset = 0;
    if (!m_datagram) {
        // A raw socket delivers the IP header first.
        if (size < 20)
            return false;
        // The IP header length field counts 32-bit words: 0x45 gives 20 bytes.
        offset = (quint8(datagram[0]) & 0x0F) * 4;
    }
    if (size < offset + HeaderSize - 4)
        return false;
    const char *icmp = datagram + offset;
    if (quint8(icmp[0]) != EchoReply || icmp[1] != 0)
        return false;
    if (std::memcmp(icmp + SequenceOffset, m_sendBuffer + SequenceOffset, 2) != 0)
        return false;
    if (m_datagram)
        return true; // the kernel sets and checks the identifier of a datagram socket
    return std::memcmp(icmp + IdentifierOffset, m_sendBuffer + IdentifierOffset, 2) == 0;
}

int CICMPManager::SendEcho()
{
    const quint16 zero = 0;
    const quint32 stamp = TickCount();
    // Post-increment wraps from 65535 to 0; it is stored and compared in host byte order alike.
    const quint16 sequence = m_sequence++;
    // The checksum field must be zero while the checksum is computed.
    std::memcpy(m_sendBuffer + 2, &zero, 2);
    std::memcpy(m_sendBuffer + TimeStampOffset, &stamp, 4);
    std::memcpy(m_sendBuffer + SequenceOffset, &sequence, 2);
    const quint16 checksum
        = Checksum(reinterpret_cast<const quint16 *>(m_sendBuffer), m_packetLength);
    std::memcpy(m_sendBuffer + 2, &checksum, 2);

    if (sendto(m_socket, m_sendBuffer, size_t(m_packetLength), 0,
               reinterpret_cast<const sockaddr *>(&m_destination), sizeof m_destination)
        < 0) {
        ReportFailure("sendto", errno);
        return 0;
    }

    // Other datagrams (other pings, our own request on loopback) are skipped until the deadline.
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + milliseconds(TimeoutMs);
    for (;;) {
        // The remaining time is recomputed on each pass, so skipped datagrams never stretch the
        // total wait past one second.
        const auto left = duration_cast<microseconds>(deadline - steady_clock::now()).count();
        if (left <= 0) {
            ReportFailure("recvfrom", ETIMEDOUT);
            return 0;
        }
        const timeval timeout{time_t(left / 1000000), suseconds_t(left % 1000000)};
        // The narrowed receive time-out stays on the socket, but every later read first sets its
        // own.
        setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t got = recvfrom(m_socket, m_receiveBuffer, sizeof m_receiveBuffer, 0,
                                     reinterpret_cast<sockaddr *>(&from), &length);
        if (got < 0) {
            // An interrupted read is retried, and the deadline is checked again.
            if (errno == EINTR)
                continue;
            ReportFailure("recvfrom", errno);
            return 0;
        }
        if (IsOurReply(m_receiveBuffer, int(got), from))
            return 1;
    }
}

void CICMPManager::CleanUp()
{
    if (m_socket >= 0)
        close(m_socket);
    // -1 marks that there is no socket, so the CleanUp calls from Init and the destructor close it
    // only once.
    m_socket = -1;
}
