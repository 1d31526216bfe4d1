#pragma once

namespace vexa::platform {

// How soon a connection to a database server gives up on a dead network or server, rather than
// waiting as long as the kernel does (a quarter of an hour for data never acknowledged, hours for
// an idle connection): a connection not made within ConnectSeconds fails, an idle one whose peer
// stops answering fails after KeepAliveIdleSeconds + KeepAliveIntervalSeconds * KeepAliveCount,
// and one whose sent data goes unacknowledged for UnacknowledgedSeconds fails. Every server
// connection gets these unless General.ini [Database] <source>Options names the option itself.
struct DeadNetworkLimits
{
    static constexpr int ConnectSeconds = 10;
    static constexpr int KeepAliveIdleSeconds = 15;
    static constexpr int KeepAliveIntervalSeconds = 5;
    static constexpr int KeepAliveCount = 3;
    static constexpr int UnacknowledgedSeconds = 30;
};

} // namespace vexa::platform
