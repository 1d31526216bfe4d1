#pragma once

#include <QByteArray>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace vexa::test {

// A TCP proxy on a free port of 127.0.0.1 in front of a PostgreSQL server, that can lose the
// answer to one COMMIT as a network fault does: asked to, it forwards the first COMMIT a client
// sends after a statement holding the marker text, reads the server's answer (the commit has then
// landed), throws it away and cuts that connection on both sides. Every other byte passes through
// unchanged, so a program pointed at the proxy's port sees the server.
class CommitCutProxy
{
public:
    explicit CommitCutProxy(int serverPort);
    ~CommitCutProxy();
    CommitCutProxy(const CommitCutProxy &) = delete;
    CommitCutProxy &operator=(const CommitCutProxy &) = delete;

    // Listens and serves on its own threads; 0 when it cannot listen.
    int Start();
    // Cuts the connection after the next COMMIT that follows a statement holding the marker.
    void CutAfterCommitFollowing(const QByteArray &marker);
    // COMMITs whose answer was thrown away so far.
    int Cuts() const { return m_cuts; }

private:
    void Accept();
    void Serve(int client);
    // Whether the connection's client has sent the marker since the cut was asked for; false once
    // no cut is pending.
    bool MarkerSeen(const QByteArray &window);

    int m_serverPort;
    int m_listener = -1;
    int m_wake[2] = {-1, -1}; // written on stop: ends every thread's poll
    std::mutex m_lock;
    QByteArray m_marker; // empty: no cut pending
    std::atomic<int> m_cuts{0};
    std::vector<std::thread> m_threads;
    std::thread m_acceptor;
};

} // namespace vexa::test
