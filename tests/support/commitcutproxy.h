#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace vexa::test {

// A TCP proxy on a port of 127.0.0.1 in front of a PostgreSQL server, that plays the faults of a
// network. It can lose the answer to one COMMIT: asked to, it forwards the first COMMIT a client
// sends after a statement holding the marker text, reads the server's answer (the commit has then
// landed), throws it away and cuts that connection on both sides. It can freeze, as a network
// whose traffic stops without any connection closing. And it can leave the sessions on the server
// behind, as a PC that loses its power does, also in the middle of a write. It can hold a
// session's answers back until the server ends that session, so that the client gets an answer
// and the session's end together, as one whose session was ended (a takeover, a server restart)
// while the answer was on its way. Every other byte
// passes through unchanged, so a program pointed at the proxy's port sees the server.
class CommitCutProxy
{
public:
    explicit CommitCutProxy(int serverPort);
    ~CommitCutProxy();
    CommitCutProxy(const CommitCutProxy &) = delete;
    CommitCutProxy &operator=(const CommitCutProxy &) = delete;

    // Listens on the port (0: a free one) and serves on its own threads; the port, or 0 when it
    // cannot listen.
    int Start(int port = 0);
    // Starts, and points the data folder's data sources (on the server, through General.ini
    // [Database]) at the proxy: the program and the test reach the server through it from now on.
    // 0 when it cannot listen or the settings cannot be written.
    int StartInFrontOf(const QString &dataFolder,
                       const QStringList &dataSources = {QStringLiteral("Vexa Main")});
    // Points the data folder's data sources at that port of 127.0.0.1 (a server that is down
    // while nothing listens there).
    static bool PointAt(const QString &dataFolder, const QStringList &dataSources, int port);
    // Cuts the connection after the next COMMIT that follows a statement holding the marker.
    void CutAfterCommitFollowing(const QByteArray &marker);
    // COMMITs whose answer was thrown away so far.
    int Cuts() const { return m_cuts; }

    // Forwards nothing either way, every connection kept open, until Thaw() or for at most the
    // time given. New connections are taken and held as well.
    void Freeze(std::chrono::milliseconds atMost);
    // The same for the connections that took a Vexa program's lock only (their client asked for
    // pg_try_advisory_lock): the lock's checks go unanswered while the program's other
    // connections work. Thaw() ends it too.
    void FreezeLockConnections(std::chrono::milliseconds atMost);
    void Thaw();
    bool IsFrozen() const;
    // Connections whose client sent something that the freeze holds back.
    int HeldConnections() const { return m_held; }
    // Closes the client side of every connection open now and keeps its server side open and
    // silent: the sessions stay on the server as those of a PC that lost its power.
    void LeaveSessionsBehind();
    // A power cut in the middle of a write: once a client has sent a statement holding the marker
    // and then another, whose answer says its transaction is still open, every connection is left
    // behind as LeaveSessionsBehind does, that answer with it, and every later connection is
    // closed at once (the PC is off). That transaction stays open on the server, its locks held.
    // Counted in Cuts().
    void CutPowerInsideTransactionAfter(const QByteArray &marker);
    // On the connection whose client next sends a message holding the marker, every answer of the
    // server from that message on is held back until the server closes the session; then the
    // client gets them all and the connection is closed.
    void HoldAnswersUntilSessionEndsAfter(const QByteArray &marker);
    // Whether a whole answer (up to the server's "ready") is being held back now: the session may
    // be ended.
    bool AnswerHeld() const { return m_answerHeld; }

private:
    void Accept();
    void Serve(int client);
    // Whether the connection's client has sent the marker since the cut was asked for; false once
    // no cut is pending.
    bool MarkerSeen(const QByteArray &window);
    bool PowerCutMarkerSeen(const QByteArray &window);
    // Whether the window holds the marker of a pending hold; the hold is then this connection's.
    bool TakeHoldMarker(const QByteArray &window);
    // The server's answer ends with its transaction open, after the client's statement that
    // followed the power cut's marker: the power goes.
    bool CutPowerOn(const QByteArray &answer);
    bool LockConnectionsFrozen() const;
    // While frozen: notes once per freeze that the client sent something held back.
    void HoldWhileFrozen(int client, int &heldInFreeze);

    int m_serverPort;
    int m_listener = -1;
    int m_wake[2] = {-1, -1}; // written on stop: ends every thread's poll
    mutable std::mutex m_lock;
    QByteArray m_marker; // empty: no cut pending
    std::atomic<int> m_cuts{0};
    std::chrono::steady_clock::time_point m_frozenUntil; // guarded by m_lock
    std::chrono::steady_clock::time_point m_locksFrozenUntil; // guarded by m_lock
    std::atomic<int> m_freezes{0};                       // freezes so far
    std::atomic<int> m_held{0};
    std::atomic<int> m_leavings{0}; // LeaveSessionsBehind calls so far
    QByteArray m_powerCutMarker;    // guarded by m_lock; empty: no power cut pending
    std::atomic<bool> m_poweredOff{false};
    QByteArray m_holdMarker; // guarded by m_lock; empty: no hold pending
    std::atomic<bool> m_answerHeld{false};
    std::vector<std::thread> m_threads;
    std::thread m_acceptor;
};

} // namespace vexa::test
