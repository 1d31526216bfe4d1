#pragma once

#include "netspanexport.h"
#include "wakeevent.h"
#include "winsock.h"

#include <QDateTime>
#include <QString>
#include <mutex>
#include <optional>
#include <thread>

// One TCP connection of the agent/server link, on either end. Once connected, a receive worker
// appends what arrives (UTF-16LE text) to the receive buffer and a network-event worker cleans the
// connection up when the peer closes it, keeping what the peer sent before, and the client name
// it was known by. Readers take whole frames out of the buffer by delimiter.
class NETSPAN_EXPORT CWinSockDirectClient : public CWinSock
{
public:
    static constexpr unsigned DefaultPort = 1181;
    static constexpr int ReceiveBytesPerRead = 1998;
    // Received text the connection holds for its reader at most (a frame is far shorter). Past
    // it the receive worker stops reading, so the socket fills and TCP holds the peer back.
    static constexpr qsizetype MaxBufferedUnits = 1 << 20;

    explicit CWinSockDirectClient(unsigned port = DefaultPort);
    // Cleans up if the owner did not: no worker may outlive the object.
    ~CWinSockDirectClient() override;

    using CWinSock::Init;
    unsigned Init(const QString &name, unsigned port, int socket);
    unsigned ConnectToServer(const QString &host);
    void InitNotify();
    unsigned StartListener();
    unsigned IncomingMsgListener();
    unsigned NetworkEventHandler();
    void GetIncomingStream(QString &out);
    void GetBufferTillDelimeter(QString &out, const QString &delimiter);
    void SetClientName(const QString &name);
    void SetSideAddress(quint8 a, quint8 b, quint8 c, quint8 d);
    void CleanUp() override;

    // The far end, the peer's last sign of life (null when none) and the agent name. The owner
    // writes and reads them while the workers may clean up, so they are reached through the lock.
    QString GetSideAddress() const;
    QString GetClientName() const;
    QDateTime GetLastActivity() const;
    void SetLastActivity(const QDateTime &time);
    // When the server accepted this connection; an unauthenticated slot expires from it.
    QDateTime GetConnectedTime() const;
    void SetConnectedTime(const QDateTime &time);
    // When the owner registered the peer (its login); a registered slot's silence counts from it
    // until the first activity. Null when the owner did not say: the connected time stands in.
    QDateTime GetRegisteredTime() const;
    void SetRegisteredTime(const QDateTime &time);

protected:
    // Appends received bytes as UTF-16LE, carrying an odd last byte over to the next read.
    void AppendReceived(const char *data, int size);
    // Units of received text not taken yet.
    qsizetype BufferedUnits();

private:
    // Wakes both workers and joins every one but the calling thread.
    void JoinWorkers();
    // Closes the connection; closed by the peer, what it sent before is kept for the reader.
    void Close(bool byPeer);

    int m_receivePeriodMs = 500;
    netspan::WakeEvent m_networkEvent; // set by CleanUp: wakes both workers; lives with the object

    mutable std::mutex m_dataLock; // the texts and times below
    QString m_sideAddress;
    QString m_clientName;
    QDateTime m_lastActivity;
    QDateTime m_connectedTime;
    QDateTime m_registeredTime;

    std::mutex m_receiveLock; // lives as long as the object: readers may hold it during clean-up
    QString m_receiveBuffer;
    std::optional<char> m_oddByte;

    std::mutex m_workerLock; // the thread handles and the close of socket and event
    std::thread m_receiveWorker;
    std::thread m_networkWorker;
    int m_joinsInProgress = 0;
};
