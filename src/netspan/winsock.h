#pragma once

#include "netspanexport.h"

#include <QtGlobal>
#include <atomic>
#include <mutex>
#include <shared_mutex>
#include <string>

// Codes returned by every socket-library operation that can fail; 0 is success.
enum NetspanCode : unsigned
{
    NETSPAN_OK = 0,
    NETSPAN_CREATE_SOCKET_FAILED = 10001,
    NETSPAN_BIND_FAILED = 10002,
    NETSPAN_LISTEN_FAILED = 10003,
    NETSPAN_EMPTY_HOST = 10004,
    NETSPAN_HOST_NOT_RESOLVED = 10005,
    NETSPAN_CONNECT_FAILED = 10006,
    NETSPAN_SEND_FAILED = 10007,
    NETSPAN_RECEIVE_FAILED = 10008,
    NETSPAN_SELECT_FAILED = 10010,
    NETSPAN_ACCEPT_FAILED = 10011,
    NETSPAN_EVENT_FAILED = 10012,
    NETSPAN_TIMEOUT_OPTION_FAILED = 10013,
};

// Base of the TCP socket classes: the port, the socket, the connection state and the text of the
// last failure. The state is read and written from the owner's and the workers' threads.
class NETSPAN_EXPORT CWinSock
{
public:
    enum State : quint8
    {
        StateFree = 0,       // no connection; a server slot ready for reuse
        StateListening = 1,  // a server socket accepting
        StateConnected = 2,  // connected, peer not yet authenticated
        StateRegistered = 3, // authenticated peer; the server expires it after a silence
        StateClosed = 4,     // cleaned up, waiting to be made free
    };
    static constexpr int InvalidSocket = -1;

    CWinSock();
    // A socket object owns its handle; copies would close it twice.
    CWinSock(const CWinSock &) = delete;
    CWinSock &operator=(const CWinSock &) = delete;
    virtual ~CWinSock();

    virtual unsigned Init();
    virtual void InitPortNum(unsigned port);
    virtual void InitSocketNum(int socket);
    virtual void CleanUp();

    quint8 GetState() const { return m_state.load(); }
    void SetState(quint8 state) { m_state.store(state); }
    int GetSocket() const { return m_socket.load(); }
    std::string GetLastErrorText() const;

    // Sends every byte, continuing after partial sends; 10007 on failure. written, when given,
    // is the count of bytes handed to the connection, all of them on success.
    unsigned SendToSocket(const char *data, int length, int *written = nullptr);
    // One receive, its result unchanged: the byte count, 0 (peer closed) or -1 (nothing waiting).
    int ReadFromSocket(char *buffer, int size);
    // Receives exactly size bytes; 10008 on failure or when the peer closes first.
    unsigned ReadBlockFromSocket(char *buffer, int size);

protected:
    void SetLastErrorText(const std::string &text);
    // Closes the socket if one is held and marks the field invalid.
    void CloseSocket(bool shutdownSend);

    unsigned m_port = 0;
    std::atomic<int> m_socket{InvalidSocket};
    std::atomic<quint8> m_state{StateFree};

private:
    // Held shared while a call uses the socket and exclusively to close it, so a descriptor is
    // never closed (and its number reused) under a send or receive on another thread.
    mutable std::shared_mutex m_socketUse;
    mutable std::mutex m_errorLock;
    std::string m_lastError; // at most 99 characters, as the fixed field held
};
