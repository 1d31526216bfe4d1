// A connection to a database server gives up on a dead network in bounded time: its socket carries
// the keep-alive and the limit for unacknowledged data, and a server that takes the connection but
// never answers fails it after the connect time-out instead of holding it for good.
#include "platform/database.h"
#include "platform/deadnetworklimits.h"
#include "support/backend.h"
#include "support/commitcutproxy.h"
#include "support/pgserver.h"
#include "support/tempdatafolder.h"

#include <QDir>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

using vexa::platform::Database;
using vexa::platform::DeadNetworkLimits;

namespace {

// This process's sockets connected to that port of 127.0.0.1.
std::vector<int> SocketsTo(int port)
{
    std::vector<int> sockets;
    for (const QString &name : QDir("/proc/self/fd").entryList(QDir::AllEntries | QDir::System)) {
        bool number = false;
        const int fd = name.toInt(&number);
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        if (number && ::getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &length) == 0
            && peer.sin_family == AF_INET && ntohs(peer.sin_port) == port)
            sockets.push_back(fd);
    }
    return sockets;
}

int Option(int fd, int level, int name)
{
    int value = -1;
    socklen_t length = sizeof value;
    return ::getsockopt(fd, level, name, &value, &length) == 0 ? value : -1;
}

} // namespace

TEST(DeadNetwork, AServerConnectionKeepsAliveAndGivesUpOnAServerThatNeverAnswers)
{
    vexa::test::TempDataFolder folder;
    VEXA_USE_BACKEND(vexa::test::Backend::PostgreSql, folder.Path());
    vexa::test::CommitCutProxy proxy(vexa::test::PgServer::Shared().Port());
    const int port = proxy.StartInFrontOf(folder.Path());
    ASSERT_NE(port, 0);

    ASSERT_TRUE(Database::Exec(Database::MainSource, "SELECT 1"));
    const std::vector<int> sockets = SocketsTo(port);
    ASSERT_EQ(sockets.size(), 1u);
    const int fd = sockets.front();
    EXPECT_EQ(Option(fd, SOL_SOCKET, SO_KEEPALIVE), 1);
    EXPECT_EQ(Option(fd, IPPROTO_TCP, TCP_KEEPIDLE), DeadNetworkLimits::KeepAliveIdleSeconds);
    EXPECT_EQ(Option(fd, IPPROTO_TCP, TCP_KEEPINTVL), DeadNetworkLimits::KeepAliveIntervalSeconds);
    EXPECT_EQ(Option(fd, IPPROTO_TCP, TCP_KEEPCNT), DeadNetworkLimits::KeepAliveCount);
    EXPECT_EQ(Option(fd, IPPROTO_TCP, TCP_USER_TIMEOUT),
              DeadNetworkLimits::UnacknowledgedSeconds * 1000);
    Database::CloseThreadConnections();

    // The freeze outlasts the connect time-out many times over: a connection that waited for the
    // server would be made once it thaws.
    proxy.Freeze(std::chrono::seconds(20 * DeadNetworkLimits::ConnectSeconds));
    const vexa::platform::SqlResult frozen = Database::Exec(Database::MainSource, "SELECT 1");
    EXPECT_TRUE(proxy.IsFrozen());
    EXPECT_FALSE(frozen.ok);
    EXPECT_TRUE(frozen.error.contains("timeout")) << frozen.error.toStdString();
    proxy.Thaw();
    Database::CloseThreadConnections();
}
