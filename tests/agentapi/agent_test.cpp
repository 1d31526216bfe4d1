// An agent connects, proves itself with the shared agent code, and then trades frames with the
// server from several threads. A silent server must not hang it, received frames must come out
// one per call in order, and message IDs must never repeat or send reports reach the wrong SMS.
#include "agentapi/vexaagent.h"
#include "scriptedserver.h"
#include "support/tempdatafolder.h"
#include "support/waituntil.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <atomic>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <thread>

using agenttest::ScriptedServer;
using vexa::test::WaitUntil;

namespace {

const QChar Sep(0x10);

// Each test runs in its own folder, which is the working directory the agent reads Agent.ini from.
class AgentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(m_folder.Path()));
    }
    void TearDown() override { QDir::setCurrent(m_previous); }
    QString Folder() const { return m_folder.Path(); }

private:
    vexa::test::TempDataFolder m_folder;
    QString m_previous;
};

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

TEST_F(AgentTest, AuthenticatesWithTheAgentCodeOfAgentIni)
{
    struct Case
    {
        QString iniLines;
        QString code;
    } cases[] = {{QStringLiteral("AgentCode=s3cret"), QStringLiteral("s3cret")},
                 {QString(), QStringLiteral("VexaAgent")}};
    for (const Case &c : cases) {
        ScriptedServer server({});
        server.WriteAgentIni(Folder(), c.iniLines);
        CVexaAgent agent;
        ASSERT_EQ(agent.Init(), 0u);
        ASSERT_TRUE(WaitUntil([&] { return server.CountFrames("AuthenMsg") == 1; }));
        EXPECT_EQ(server.Frames().first(), "AuthenMsg" + QString(Sep) + c.code + Sep + "Desk1");
        agent.CleanUp();
    }
}

TEST_F(AgentTest, ASilentServerGives213AfterAuthenTimePollsAndTheConnectionCloses)
{
    ScriptedServer server({.answerAuthentication = false});
    server.WriteAgentIni(Folder(), QStringLiteral("AuthenTime=1"));
    CVexaAgent agent;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(agent.Init(), 213u);
    EXPECT_GE(SecondsSince(start), 0.95);
    EXPECT_TRUE(WaitUntil([&] { return !server.AgentConnected(); }));
    QString id;
    EXPECT_EQ(agent.SendTextMsg("x", "1", id, 0, 0), 220u); // not connected
}

// A server that refuses the login answers "ERR" (and closes): the agent is not in, and says so at
// once rather than after its AuthenTime.
TEST_F(AgentTest, AnAnswerOtherThanOKIsARefusal)
{
    ScriptedServer server({.answerAuthentication = true, .authenResult = "ERR"});
    server.WriteAgentIni(Folder(), QStringLiteral("AuthenTime=100000"));
    CVexaAgent agent;
    auto init = std::async(std::launch::async, [&agent] { return agent.Init(); });
    ASSERT_TRUE(WaitUntil(
        [&] { return init.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_EQ(init.get(), 213u);
    EXPECT_FALSE(agent.IsConnected());
}

TEST_F(AgentTest, AnAuthenTimeOfZeroWaitsFivePollsNotForever)
{
    ScriptedServer server({.answerAuthentication = false});
    server.WriteAgentIni(Folder(), QStringLiteral("AuthenTime=0"));
    CVexaAgent agent;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(agent.Init(), 213u);
    EXPECT_GE(SecondsSince(start), 4.95);
}

TEST_F(AgentTest, WithoutAgentIniTheServerAddressIsEmpty)
{
    CVexaAgent agent;
    EXPECT_EQ(agent.Init(), 10004u);
}

TEST_F(AgentTest, UseComputerNameConnectsToServerIP2)
{
    ScriptedServer server({});
    server.WriteAgentIni(Folder(),
                         QStringLiteral("UseComputerName=1\nServerIP1=no-such-host.invalid\n"
                                        "ServerIP2=127.0.0.1"));
    CVexaAgent agent;
    EXPECT_EQ(agent.Init(), 0u);
    agent.CleanUp();
}

TEST_F(AgentTest, ReceivedFramesComeOutOneByOneInOrderWithTheirCodes)
{
    ScriptedServer server({});
    server.WriteAgentIni(Folder(), QString());
    CVexaAgent agent;
    ASSERT_EQ(agent.Init(), 0u);

    server.SendToAgent({"IncomingMsg" + QString(Sep) + "1" + Sep + "first" + Sep + "+651",
                        "IncomingMsg" + QString(Sep) + "1" + Sep + "second" + Sep + "+652",
                        "SMSSendReport" + QString(Sep) + "Desk1" + Sep + "Desk1007" + Sep + "ERR",
                        "HeartBeatResponse" + QString(Sep) + "Desk1" + Sep + "t1" + Sep + "t2",
                        "AuthenResult" + QString(Sep) + "OK",
                        "Mystery" + QString(Sep) + "a" + Sep + "b" + Sep + "c"});
    struct Expected
    {
        unsigned code;
        QString first;
        QString second;
    } expected[] = {
        {216, "first", "+651"}, {216, "second", "+652"}, {217, "Desk1007", "ERR"},
        {218, "t1", "t2"},      {0, "kept", "kept"},     {0, "b", "c"},
    };
    QString first;
    QString second;
    unsigned code = 0;
    ASSERT_TRUE(WaitUntil([&] { return (code = agent.RcvMsg(first, second)) != 0; }));
    for (const Expected &e : expected) {
        if (&e != &expected[0]) {
            first = second = QStringLiteral("kept");
            code = agent.RcvMsg(first, second);
        }
        EXPECT_EQ(code, e.code) << e.first.toStdString();
        EXPECT_EQ(first, e.first);
        EXPECT_EQ(second, e.second);
    }
    first = QStringLiteral("kept");
    EXPECT_EQ(agent.RcvMsg(first, second), 0u); // nothing left
    EXPECT_EQ(first, QStringLiteral("kept"));
    agent.CleanUp();
}

TEST_F(AgentTest, ABurstOfSendsCarriesDistinctMessageIds)
{
    ScriptedServer server({});
    server.WriteAgentIni(Folder(), QString());
    CVexaAgent agent;
    ASSERT_EQ(agent.Init(), 0u);

    constexpr int Threads = 4;
    constexpr int PerThread = 250;
    QStringList ids[Threads];
    std::vector<std::thread> senders;
    for (int t = 0; t < Threads; ++t) {
        senders.emplace_back([&, t] {
            for (int i = 0; i < PerThread; ++i) {
                QString id;
                agent.SendTextMsg(QStringLiteral("hello"), QStringLiteral("+6591234567"), id, 0, 0);
                ids[t].append(id);
            }
        });
    }
    for (auto &sender : senders)
        sender.join();

    QSet<QString> distinct;
    const QRegularExpression shape(QStringLiteral("^Desk1\\d{11}$"));
    for (const QStringList &list : ids) {
        for (const QString &id : list) {
            EXPECT_TRUE(shape.match(id).hasMatch()) << id.toStdString();
            distinct.insert(id);
        }
    }
    EXPECT_EQ(distinct.size(), Threads * PerThread);
    EXPECT_TRUE(
        WaitUntil([&] { return server.CountFrames("SendTextMsg") == Threads * PerThread; }));
    agent.CleanUp();
}

namespace {

// The clock of the message IDs, moved by the test; microseconds since the epoch.
std::atomic<qint64> g_idMicros{0};

qint64 TestIdClock()
{
    return g_idMicros.load();
}

} // namespace

// A program that sends the same text to the same number twice means two SMS; if the IDs of the
// two requests were alike, a server that takes a request once by its ID would drop one. The IDs
// follow a clock of 10-microsecond steps and its cycle of 10^11 steps: they must not repeat while
// the clock stands still, crosses its wrap, goes back or comes round to the same reading again.
TEST_F(AgentTest, MessageIdsDoNotRepeatWhateverTheirClockDoes)
{
    struct UseTestClock
    {
        UseTestClock() { CVexaAgent::SetIdClock(TestIdClock); }
        ~UseTestClock() { CVexaAgent::SetIdClock(nullptr); }
    } useTestClock;
    constexpr qint64 Cycle = 100'000'000'000;    // steps
    constexpr qint64 Epoch = 1'800 * Cycle * 10; // a reading in the 2020s, at a wrap
    const auto setDigits = [](qint64 digits) { g_idMicros = Epoch + digits * 10; };
    CVexaAgent agent; // not connected: each send still makes an ID
    QStringList ids;
    const auto send = [&](int count = 1) {
        for (int i = 0; i < count; ++i) {
            QString id;
            agent.SendTextMsg(QStringLiteral("Same text"), QStringLiteral("+4512345678"), id, 0, 0);
            ids << id;
        }
        return ids.back().toLongLong();
    };
    // The agent has no name here: an ID is its digits. First where the process's numbers stand.
    setDigits(42);
    qint64 last = send();
    // Up to three steps before the wrap, each move ahead by less than half a cycle.
    const qint64 gap = ((Cycle - 3 - last) % Cycle + Cycle) % Cycle;
    for (const qint64 target : {last + gap / 2, Cycle - 3}) {
        setDigits(target % Cycle);
        EXPECT_EQ(send(), target % Cycle) << "an ID follows a clock that moved ahead";
    }
    // From here the numbers go less than a cycle on, whatever the clock reads: none may repeat.
    // (Getting here took the clock nearly a cycle on from the first ID.)
    ids.clear();
    send(20'000); // within one step, and on across the wrap
    setDigits(1);
    send(3); // the clock wrapped, behind the numbers taken
    setDigits(5'000'000);
    EXPECT_EQ(send(), 5'000'000);
    g_idMicros -= 1'000'000; // set back a second
    send(3);
    g_idMicros += Cycle * 10; // a whole cycle on: the same readings again
    send(3);

    const QRegularExpression shape(QStringLiteral("^\\d{11}$"));
    for (const QString &id : ids)
        ASSERT_TRUE(shape.match(id).hasMatch()) << id.toStdString();
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), ids.size());
}

TEST_F(AgentTest, SendsTextsAndHeartBeatsAsFrames)
{
    ScriptedServer server({});
    server.WriteAgentIni(Folder(), QString());
    CVexaAgent agent;
    ASSERT_EQ(agent.Init(), 0u);

    QString id;
    const QString text = QStringLiteral("a") + QChar(0x1A) + QStringLiteral("b");
    EXPECT_EQ(agent.SendTextMsg(text, QStringLiteral("+6591234567"), id, 8, 1), 0u);
    EXPECT_EQ(agent.SendHeartBeatMsg(), 0u);
    ASSERT_TRUE(WaitUntil([&] { return server.CountFrames("HeartBeatMsg") == 1; }));
    const QStringList frames = server.Frames();
    ASSERT_EQ(frames.size(), 3);
    EXPECT_EQ(frames[1],
              QStringList({"SendTextMsg", id, "Desk1", "a b", "+6591234567", "8", "1"}).join(Sep));
    const QRegularExpression beat(
        "^HeartBeatMsg\\x{10}[A-Z][a-z]+ \\d\\d, \\d{4} \\d\\d:\\d\\d:\\d\\d"
        "\\x{10}Desk1$");
    EXPECT_TRUE(beat.match(frames[2]).hasMatch()) << frames[2].toStdString();
    agent.CleanUp();
}

TEST_F(AgentTest, WithoutAConnectionSendsGive220AndStillAnId)
{
    CVexaAgent agent;
    QString id;
    EXPECT_EQ(agent.SendTextMsg(QStringLiteral("x"), QStringLiteral("1"), id, 0, 0), 220u);
    EXPECT_FALSE(id.isEmpty());
    QString first = QStringLiteral("kept");
    QString second;
    EXPECT_EQ(agent.RcvMsg(first, second), 0u);
    EXPECT_EQ(first, QStringLiteral("kept"));
    EXPECT_EQ(agent.SendHeartBeatMsg(), 0u);
    agent.CleanUp(); // nothing to close
}
