// The agent list decides where every received SMS goes and who may log in to the server: a wrong
// keyword match misroutes messages, a reused ID points old log rows at another agent, and a list
// that drifts from its table loses agents at the next start.
#include "agentsfixture.h"
#include "core/resourcehandler.h"
#include "platform/database.h"

#include <QSqlQuery>
#include <numeric>
#include <thread>

using vexa::test::AgentsTest;

namespace {

std::vector<int> IDs(const CAgentManager &agents)
{
    // The IDs come in the order GetAgents lists the agents, so tests can check list order as well
    // as the IDs.
    std::vector<CAgent> list;
    agents.GetAgents(list);
    std::vector<int> ids;
    for (const CAgent &agent : list)
        ids.push_back(agent.AgentID);
    return ids;
}

int TableRows()
{
    int rows = 0;
    // Counts the rows in the table itself, bypassing the manager; the callback returns false to
    // stop after the single result row.
    vexa::platform::Database::Select(vexa::platform::Database::MainSource,
                                     "SELECT COUNT(*) FROM \"Agent\"", {},
                                     [&](const QSqlQuery &row) {
                                         rows = row.value(0).toInt();
                                         return false;
                                     });
    return rows;
}

} // namespace

TEST_P(AgentsTest, AgentIDsFollowTheHighestAndAreNeverReusedWhileRunning)
{
    Start();
    Sql("INSERT INTO \"Agent\" VALUES ('North', 'first floor', 7)");
    Sql("INSERT INTO \"Agent\" VALUES ('South', '', 3)");
    // The second Start makes a fresh manager, which loads the two rows inserted behind the first
    // one's back.
    Start();
    EXPECT_EQ(IDs(*agents), (std::vector<int>{7, 3})) << "table order";

    CAgent east("East", "annex");
    ASSERT_EQ(agents->AddAgent(east), 0);
    // The next ID is the highest loaded ID plus one: 7 + 1 = 8, not the row count or the last
    // row's 3.
    EXPECT_EQ(east.AgentID, 8);
    ASSERT_EQ(agents->DeleteAgent(8), 0);
    CAgent west("West", "");
    ASSERT_EQ(agents->AddAgent(west), 0);
    // Deleting 8 does not lower the counter, so the next add gets 9.
    EXPECT_EQ(west.AgentID, 9) << "an ID is not given twice while the program runs";
    ASSERT_EQ(agents->DeleteAgent(9), 0);

    // After a restart the highest remaining row decides again.
    Start();
    CAgent again("Again", "");
    ASSERT_EQ(agents->AddAgent(again), 0);
    // After the restart only rows 7 and 3 remain, so the next ID is 7 + 1 = 8 again.
    EXPECT_EQ(again.AgentID, 8);
    EXPECT_EQ(IDs(*agents), (std::vector<int>{7, 3, 8}));
}

TEST_P(AgentsTest, UpdatesAndDeletesReachListAndTable)
{
    Start();
    CAgent north("North", "first floor");
    CAgent south("South", "");
    ASSERT_EQ(agents->AddAgent(north), 0);
    ASSERT_EQ(agents->AddAgent(south), 0);

    ASSERT_EQ(agents->UpdateAgent(CAgent("Nord", "moved", north.AgentID)), 0);
    ASSERT_EQ(agents->DeleteAgent(south.AgentID), 0);
    // An unknown ID returns 0 for both delete and update, and the checks below show that no row
    // for 98 appears.
    EXPECT_EQ(agents->DeleteAgent(99), 0) << "an unknown ID changes nothing";
    EXPECT_EQ(agents->UpdateAgent(CAgent("Ghost", "", 98)), 0);

    // The first pass checks the in-memory list; the Start at its end reloads from the table, so
    // the second pass checks what was stored.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "in memory" : "after a restart");
        CAgent found;
        ASSERT_EQ(agents->GetAgent(north.AgentID, found), 1);
        EXPECT_EQ(found.AgentName, "Nord");
        EXPECT_EQ(found.AgentDesc, "moved");
        EXPECT_EQ(IDs(*agents), std::vector<int>{north.AgentID});
        Start();
    }
    // Only North, renamed, remains: South was deleted and the update of 98 added nothing.
    EXPECT_EQ(TableRows(), 1);
}

TEST_P(AgentsTest, LookupsIgnoreCaseAndLeaveOutArgumentsOfUnknownAgents)
{
    Start();
    CAgent north("North", "first floor");
    ASSERT_EQ(agents->AddAgent(north), 0);

    // Names match whole and ignoring case: a prefix or a trailing space gives no match.
    EXPECT_EQ(agents->GetAgentID("nORTH"), north.AgentID);
    EXPECT_EQ(agents->GetAgentID("Nort"), 0);
    EXPECT_EQ(agents->IsAgentName("NORTH"), 1);
    EXPECT_EQ(agents->IsAgentName("North "), 0);

    QString name = "kept";
    // A failed lookup leaves the out value as it was.
    EXPECT_EQ(agents->GetAgentName(north.AgentID + 1, name), 0);
    EXPECT_EQ(name, "kept");
    EXPECT_EQ(agents->GetAgentName(north.AgentID, name), 1);
    EXPECT_EQ(name, "North");
    CAgent out("kept", "kept", 42);
    EXPECT_EQ(agents->GetAgent(0, out), 0);
    EXPECT_EQ(out.AgentID, 42);
}

TEST_P(AgentsTest, RouteByKeywordTakesTheFirstSpaceSeparatedWord)
{
    Start();
    CAgent north("North", "");
    CAgent south("South", "");
    ASSERT_EQ(agents->AddAgent(north), 0);
    ASSERT_EQ(agents->AddAgent(south), 0);

    struct Case
    {
        const char *text;
        int routed; // -100: the fallback
    };
    // The IDs 1 and 2 hold because North and South are the first agents added after Start.
    const Case cases[] = {
        {"north please call me", 1},
        {"SOUTH x", 2},
        {"South", -100},           // the name alone has no space after it
        {" North hello", -100},    // an empty keyword
        {"North, hello", -100},    // the comma belongs to the keyword
        {"North\thello", -100},    // only a space separates
        {"Northern lights", -100}, // the whole word must match
        {"", -100},
    };
    for (int routeToAll : {1, 0}) {
        eim->SetRouteToAllAgent(routeToAll);
        // Text with no matching keyword gets 0 when routing to all agents and -1 otherwise.
        const int fallback = routeToAll ? 0 : -1;
        for (const Case &c : cases)
            EXPECT_EQ(agents->RouteByKeyword(c.text), c.routed == -100 ? fallback : c.routed)
                << c.text << " with RouteToAllAgent " << routeToAll;
    }

    // With no agents every text gets the fallback.
    ASSERT_EQ(agents->DeleteAgent(1), 0);
    ASSERT_EQ(agents->DeleteAgent(2), 0);
    // The loop left RouteToAllAgent at 0, so the fallback here is -1.
    EXPECT_EQ(agents->RouteByKeyword("north hello"), -1);
}

TEST_P(AgentsTest, DatabaseFailuresGive504AndChangeNothing)
{
    Start();
    CAgent north("North", "");
    ASSERT_EQ(agents->AddAgent(north), 0);

    // With the table gone every write fails; each must return 504 and leave the in-memory list and
    // name lookup as they were.
    Sql("DROP TABLE \"Agent\"");
    CAgent south("South", "");
    EXPECT_EQ(agents->AddAgent(south), 504);
    // A failed add hands out no ID.
    EXPECT_EQ(south.AgentID, 0);
    EXPECT_EQ(agents->UpdateAgent(CAgent("Nord", "", north.AgentID)), 504);
    EXPECT_EQ(agents->DeleteAgent(north.AgentID), 504);
    EXPECT_EQ(IDs(*agents), std::vector<int>{north.AgentID});
    EXPECT_EQ(agents->IsAgentName("North"), 1);
    bool lockFree = false;
    // The lock is tried from another thread, so a lock still held by the test's thread shows as
    // taken.
    std::thread([&] {
        auto &lock = CResourceHandler::GetInstance()->GetDatabaseLock();
        lockFree = lock.try_lock();
        if (lockFree)
            lock.unlock();
    }).join();
    EXPECT_TRUE(lockFree) << "every exit path releases the database lock";

    // A data source that does not open stops the load with its error shown.
    BreakMainDataSource();
    CAgentManager fresh;
    // A fresh manager loading from the broken source must fail with 504 and raise exactly one
    // notice.
    EXPECT_EQ(fresh.LoadAgents(), 504);
    EXPECT_EQ(notices.Texts().size(), 1);
}

TEST_P(AgentsTest, AgentsAddedFromSeveralThreadsGetDistinctIDs)
{
    Start();
    constexpr int Threads = 4;
    constexpr int PerThread = 15;
    OnThreads(Threads, [this](int t) {
        for (int i = 0; i < PerThread; ++i) {
            CAgent agent(QString("A%1-%2").arg(t).arg(i), "");
            EXPECT_EQ(agents->AddAgent(agent), 0);
        }
    });

    // 4 threads × 15 adds = 60 agents; sorted IDs must be exactly 1 to 60, so no ID is shared,
    // skipped or lost.
    std::vector<int> ids = IDs(*agents);
    std::sort(ids.begin(), ids.end());
    std::vector<int> expected(Threads * PerThread);
    std::iota(expected.begin(), expected.end(), 1);
    EXPECT_EQ(ids, expected);
    EXPECT_EQ(TableRows(), Threads * PerThread);
}
