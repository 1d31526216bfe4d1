// The server's door faces the network: strangers that flood it with connections, hold slots
// without logging in, or try a second login on a connection must not keep the listed agents out,
// and an agent that logs in and falls silent must not hold its slot for ever. Each test runs the
// program's server side over loopback with raw peers and the agent wire format.
#include "agentapi/ipcmsghandler.h"
#include "agentlinkfixture.h"
#include "platform/clock.h"
#include "support/rawconnect.h"
#include "support/waituntil.h"

#include <unistd.h>

using vexa::test::AgentLinkTest;
using vexa::test::RawAgent;
using vexa::test::RawConnect;
using vexa::test::WaitUntil;

namespace {

bool Listed(const std::vector<AGENT_CONNECTION> &connections, const QString &name)
{
    for (const AGENT_CONNECTION &line : connections)
        if (line.AgentName == name)
            return true;
    return false;
}

} // namespace

// A burst of connections that open and close must not queue a listed agent behind it: it logs in
// within the two seconds the raw agent waits for its answer.
TEST_F(AgentLinkTest, AfterABurstOfConnectAndCloseAListedAgentLogsInWithinTwoSeconds)
{
    vexa::platform::FixedClock clock(QDateTime(QDate(2026, 12, 12), QTime(9, 0)));
    vexa::platform::ScopedClock useClock(&clock); // no slot expires by time here
    StartServer();
    for (int i = 0; i < 2000; ++i) {
        const int fd = RawConnect(m_server->GetListeningPort());
        ASSERT_GE(fd, 0) << i;
        close(fd);
    }
    RawAgent desk1(m_server->GetListeningPort());
    EXPECT_EQ("OK", desk1.LogIn(CIPCMsgHandler::DefaultAgentCode, "Desk1"));
}

// Strangers holding far more connections than there are slots, saying nothing, give way to a
// listed agent; the agent then keeps its slot while more strangers come.
TEST_F(AgentLinkTest, FiveHundredHeldConnectionsDoNotKeepAListedAgentOut)
{
    vexa::platform::FixedClock clock(QDateTime(QDate(2026, 12, 12), QTime(9, 0)));
    vexa::platform::ScopedClock useClock(&clock); // the strangers never time out here
    StartServer();
    std::vector<int> strangers;
    for (int i = 0; i < 500; ++i) {
        strangers.push_back(RawConnect(m_server->GetListeningPort()));
        ASSERT_GE(strangers.back(), 0) << i;
    }
    // Getting in at all is what counts here, not how soon: each stranger holds two server threads,
    // which a loaded machine schedules slowly.
    const std::chrono::seconds getsIn(10);
    RawAgent desk1(m_server->GetListeningPort());
    EXPECT_EQ("OK", desk1.LogIn(CIPCMsgHandler::DefaultAgentCode, "Desk1", getsIn));
    for (int i = 0; i < 200; ++i)
        strangers.push_back(RawConnect(m_server->GetListeningPort()));
    RawAgent desk2(m_server->GetListeningPort());
    EXPECT_EQ("OK", desk2.LogIn(CIPCMsgHandler::DefaultAgentCode, "Desk2", getsIn));
    EXPECT_TRUE(Listed(Connections(), "Desk1")) << "a logged-in agent is never given way";
    EXPECT_FALSE(desk1.Closed());
    for (const int fd : strangers)
        if (fd >= 0)
            close(fd);
}

// A connection logs in once: a second login on it, right or wrong, is refused and the connection
// closed, so it cannot take a second name or probe codes on a slot it holds.
TEST_F(AgentLinkTest, ASecondLoginOnOneConnectionIsRefusedAndTheConnectionClosed)
{
    StartServer("AgentCode=s3cret-code\n");
    RawAgent agent(m_server->GetListeningPort());
    ASSERT_EQ("OK", agent.LogIn("s3cret-code", "Desk1"));
    EXPECT_EQ("ERR", agent.LogIn("s3cret-code", "Desk2"));
    EXPECT_TRUE(WaitUntil([&] { return agent.Closed(); })) << "closed by the server";
    EXPECT_TRUE(WaitUntil([&] { return Connections().empty(); }));
    StopServer();
    EXPECT_EQ(1, DebugLog().count("ATTENTION: Agent login from 127.0.0.1 refused"));
    EXPECT_FALSE(DebugLog().contains("s3cret")) << "the code tried is never logged";
}

// An agent that logs in and never sends a heart beat (or whose link died without a close) is
// freed 60 seconds after its login, like one whose heart beats stopped.
TEST_F(AgentLinkTest, AnAgentThatLogsInAndNeverBeatsIsFreedAfterSixtySeconds)
{
    vexa::platform::FixedClock clock(QDateTime(QDate(2026, 12, 12), QTime(9, 0)));
    vexa::platform::ScopedClock useClock(&clock);
    StartServer();
    RawAgent desk1(m_server->GetListeningPort());
    ASSERT_EQ("OK", desk1.LogIn(CIPCMsgHandler::DefaultAgentCode, "Desk1"));
    clock.AdvanceSecs(60);
    RawAgent second(m_server->GetListeningPort());
    EXPECT_EQ("ERR", second.LogIn(CIPCMsgHandler::DefaultAgentCode, "Desk1"))
        << "still connected at 60 s";
    clock.AdvanceSecs(1);
    ASSERT_TRUE(WaitUntil([&] { return !Listed(Connections(), "Desk1"); }));
    EXPECT_TRUE(WaitUntil([&] { return desk1.Closed(); }));
    RawAgent third(m_server->GetListeningPort());
    EXPECT_EQ("OK", third.LogIn(CIPCMsgHandler::DefaultAgentCode, "Desk1"))
        << "the name is free again";
}

// While the agent code is the one every agent library carries, the log says so at each start.
TEST_F(AgentLinkTest, AServerOnTheBuiltInAgentCodeWarnsInTheLog)
{
    const char *warning = "ATTENTION: The agent code is the built-in default";
    StartServer();
    StopServer();
    EXPECT_EQ(1, DebugLog().count(warning));
    StartServer("AgentCode=s3cret-code\n");
    StopServer();
    EXPECT_EQ(1, DebugLog().count(warning)) << "not with a code of the site's own";
    EXPECT_FALSE(DebugLog().contains("s3cret"));
}
