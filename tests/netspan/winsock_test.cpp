// Every frame of the link goes out through SendToSocket, which must deliver all bytes in order even
// when the kernel takes them in pieces; block reads must end cleanly when the peer goes away.
#include "netspan/winsock.h"

#include <QByteArray>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// A CWinSock on one end of a connected pair of sockets; the test holds the other end.
class SocketPair : public ::testing::Test
{
protected:
    void SetUp() override
    {
        int fds[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        m_socket.InitSocketNum(fds[0]);
        m_peer = fds[1];
    }
    void TearDown() override
    {
        close(m_socket.GetSocket());
        if (m_peer >= 0)
            close(m_peer);
    }
    CWinSock m_socket;
    int m_peer = -1;
};

} // namespace

TEST_F(SocketPair, ALengthOfZeroSendsNothingAndSucceeds)
{
    EXPECT_EQ(m_socket.SendToSocket("", 0), 0u);
}

TEST_F(SocketPair, ALargeNonBlockingSendArrivesWholeAndInOrder)
{
    fcntl(m_socket.GetSocket(), F_SETFL, fcntl(m_socket.GetSocket(), F_GETFL) | O_NONBLOCK);
    QByteArray data(4 * 1024 * 1024, '\0');
    for (qsizetype i = 0; i < data.size(); ++i)
        data[i] = char(i * 7 % 251);
    QByteArray received;
    std::thread reader([&] {
        char buffer[65536];
        ssize_t got;
        while ((got = read(m_peer, buffer, sizeof buffer)) > 0)
            received.append(buffer, got);
    });
    EXPECT_EQ(m_socket.SendToSocket(data.constData(), int(data.size())), 0u);
    shutdown(m_socket.GetSocket(), SHUT_WR);
    reader.join();
    EXPECT_TRUE(received == data);
}

TEST_F(SocketPair, ABlockReadCollectsPiecesAndFailsWhenThePeerCloses)
{
    ASSERT_EQ(write(m_peer, "abc", 3), 3);
    std::thread writer([&] { ASSERT_EQ(write(m_peer, "defg", 4), 4); });
    char block[7];
    EXPECT_EQ(m_socket.ReadBlockFromSocket(block, 7), 0u);
    writer.join();
    EXPECT_EQ(QByteArray(block, 7), QByteArray("abcdefg"));

    ASSERT_EQ(write(m_peer, "xy", 2), 2);
    close(m_peer);
    m_peer = -1;
    EXPECT_EQ(m_socket.ReadBlockFromSocket(block, 7), unsigned(NETSPAN_RECEIVE_FAILED));
    EXPECT_EQ(m_socket.GetLastErrorText().rfind("Error reading from socket. WSA ERROR: ", 0), 0u);
}

TEST_F(SocketPair, ASendToAClosedPeerGivesTheSendCode)
{
    close(m_peer);
    m_peer = -1;
    EXPECT_EQ(m_socket.SendToSocket("abc", 3), unsigned(NETSPAN_SEND_FAILED));
    EXPECT_EQ(m_socket.GetLastErrorText(), "Error sending to server. WSA ERROR: 32"); // EPIPE
}
