#include "loopback.h"

#include <QDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <thread>

namespace netspantest {

QByteArray Utf16Le(const QString &text)
{
    QByteArray bytes(text.size() * 2, '\0');
    for (qsizetype i = 0; i < text.size(); ++i)
        qToLittleEndian<quint16>(text[i].unicode(), bytes.data() + 2 * i);
    return bytes;
}

LoopbackServer::LoopbackServer(unsigned slots)
{
    m_server.SetClock([this] { return m_clock.Now(); });
    EXPECT_EQ(m_server.Init(slots), 0u);
    m_port = m_server.GetBoundPort();
}

quint8 LoopbackServer::SlotState(int index)
{
    std::lock_guard lock(m_server.m_slotsLock);
    return m_server.m_slots.at(index)->GetState();
}

CWinSockDirectClient &LoopbackServer::Slot(int index)
{
    std::lock_guard lock(m_server.m_slotsLock);
    return *m_server.m_slots.at(index);
}

std::unique_ptr<CWinSockDirectClient> LoopbackServer::Connect()
{
    auto client = std::make_unique<CWinSockDirectClient>(m_port);
    EXPECT_EQ(client->Init(QStringLiteral("Desk1"), 0, 0), 0u);
    EXPECT_EQ(client->ConnectToServer(QStringLiteral("127.0.0.1")), 0u);
    return client;
}

int PendingBytes(int socket)
{
    int pending = 0;
    ioctl(socket, FIONREAD, &pending);
    return pending;
}

int ThreadCount()
{
    // A race checker starts a helper thread of its own with the process's first thread; start
    // and join one here first so that helper is in every count, the first included.
    static const bool warmedUp = [] {
        std::thread([] {}).join();
        return true;
    }();
    (void)warmedUp;
    return int(QDir(QStringLiteral("/proc/self/task"))
                   .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                   .size());
}

} // namespace netspantest
