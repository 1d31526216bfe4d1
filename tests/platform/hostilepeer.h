#pragma once

#include <QByteArray>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace vexa::test {

// An HTTP peer that misbehaves on purpose: it takes one connection on a loopback port of the
// system's choosing, reads the request, then writes a head followed by a piece repeated a number
// of times (or until the client goes), optionally pausing between pieces. It stands for a broken
// or hostile gateway that floods, lies about sizes or trickles.
class HostilePeer
{
public:
    struct Script
    {
        QByteArray head;
        QByteArray piece;
        qint64 repeat = -1; // -1: until the client closes
        std::chrono::milliseconds pause{0};
    };

    explicit HostilePeer(Script script);
    ~HostilePeer(); // stops writing and joins
    HostilePeer(const HostilePeer &) = delete;
    HostilePeer &operator=(const HostilePeer &) = delete;

    quint16 Port() const { return m_port; }
    // Bytes written to the client so far.
    qint64 Written() const { return m_written; }

private:
    void Run();
    bool WriteAll(int fd, const QByteArray &bytes);
    bool Stopping(std::chrono::milliseconds wait);

    Script m_script;
    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<qint64> m_written{0};
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace vexa::test
