#pragma once

#include "netspan/winsockdirectclient.h"
#include "netspan/winsockdirectserver.h"
#include "platform/clock.h"

#include <QByteArray>
#include <QDateTime>
#include <memory>

namespace netspantest {

// The frame terminator of the agent/server link.
inline const QString Terminator = QString(QChar(0x1A));

// A frame's text as it goes on the wire: UTF-16LE, two bytes per unit.
QByteArray Utf16Le(const QString &text);

// A real server on a kernel-chosen loopback port.
class LoopbackServer
{
public:
    explicit LoopbackServer(unsigned slots);
    ~LoopbackServer() { m_server.CleanUp(); }
    CWinSockDirectServer &Server() { return m_server; }
    unsigned Port() const { return m_port; }
    vexa::platform::FixedClock &Clock() { return m_clock; }
    quint8 SlotState(int index);
    CWinSockDirectClient &Slot(int index); // only while the test knows the slot is occupied

    // A connected agent-side client.
    std::unique_ptr<CWinSockDirectClient> Connect();

private:
    CWinSockDirectServer m_server{0};
    vexa::platform::FixedClock m_clock{QDateTime(QDate(2026, 3, 1), QTime(12, 0))};
    unsigned m_port = 0;
};

// Bytes the kernel holds for the socket that its receive worker has not read yet.
int PendingBytes(int socket);
// The threads this process runs now.
int ThreadCount();

} // namespace netspantest
