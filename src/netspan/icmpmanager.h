#pragma once

#include "netspanexport.h"

#include <QtGlobal>
#include <netinet/in.h>
#include <string>

// Sends one ICMP echo request to an IPv4 address and waits up to one second for its reply. Uses
// an unprivileged ICMP datagram socket where the system allows it, else a raw socket.
class NETSPAN_EXPORT CICMPManager
{
public:
    static constexpr int DataSize = 32;
    static constexpr int HeaderSize = 12;
    static constexpr int BufferSize = 1024;

    CICMPManager();
    // The manager owns its socket; a copy would close it twice.
    CICMPManager(const CICMPManager &) = delete;
    CICMPManager &operator=(const CICMPManager &) = delete;
    virtual ~CICMPManager();

    unsigned Init();
    void SetDestinationAddr(const char *address);
    // 1 when the destination answered our request within the time-out, else 0.
    int SendEcho();
    void CleanUp();

    std::string GetLastErrorText() const { return m_lastError; }
    quint16 GetSequenceNumber() const { return m_sequence; }

protected:
    void Fill_icmp_data(char *buffer, int size);
    quint16 Checksum(const quint16 *buffer, int size);
    // The identifier and sequence a reply must carry, as stored in the packet.
    bool IsOurReply(const char *datagram, int size, const sockaddr_in &from) const;

    int m_socket = -1;
    bool m_datagram = false; // an ICMP datagram socket: the kernel sets the identifier
    std::string m_lastError;
    sockaddr_in m_destination{};
    int m_packetLength = 0;
    quint16 m_sequence = 0;
    char m_sendBuffer[BufferSize] = {};
    char m_receiveBuffer[BufferSize] = {};
};
