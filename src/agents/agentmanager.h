#pragma once

#include "agent.h"

#include <QString>
#include <mutex>
#include <vector>

// The list of named agents, kept in [Agent] and in memory for the life of the process. The agent
// page edits it; the server interface checks logins against it; the transaction log turns names
// into IDs and back; every modem decoder asks it where a received SMS is routed.
//
// Writers take the resource handler's database lock first and the list lock inside it, and never
// hold the list lock while calling out; lookups take only the list lock. Results are copies.
class CAgentManager
{
public:
    enum Result
    {
        DatabaseFailed = 504
    };
    // Routing targets of an incoming SMS besides a positive AgentID.
    static constexpr int RouteToAll = 0;
    static constexpr int RouteLocal = -1;

    CAgentManager();
    virtual ~CAgentManager();
    CAgentManager(const CAgentManager &) = delete;
    CAgentManager &operator=(const CAgentManager &) = delete;

    // Creates [Agent] when missing and fills the list from it. 0, or 504 when the data source
    // (its error shown to the user) or the table cannot be used.
    int LoadAgents();
    // Gives the agent the next AgentID (also in the caller's record) and stores it. 0 or 504;
    // on 504 neither the list nor the table changed and no ID was used.
    int AddAgent(CAgent &agent);
    // 0 or 504; an unknown ID changes nothing and gives 0.
    int DeleteAgent(int agentID);
    // Rewrites the name and description of the agent with the same AgentID. 0 or 504.
    int UpdateAgent(const CAgent &agent);
    void CleanUp() {}

    // 1 with out filled when the ID is known, else 0 with out untouched.
    int GetAgent(int agentID, CAgent &out) const;
    int GetAgentName(int agentID, QString &out) const;
    // The first agent whose name equals the given one ignoring case; 0 when none.
    int GetAgentID(const QString &name) const;
    int IsAgentName(const QString &name) const;
    // Where an incoming SMS goes: the agent named by the text before its first space (case
    // ignored), else 0 (all agents) when RouteToAllAgent is on, -1 (local) when it is off.
    int RouteByKeyword(const QString &text) const;
    void GetAgents(std::vector<CAgent> &out) const;

private:
    // The first agent with that ID; null when none. Called under m_listLock.
    const CAgent *Find(int agentID) const;
    const CAgent *FindByName(const QString &name) const;

    mutable std::mutex m_listLock;
    std::vector<CAgent> m_agents;
    int m_highestAgentID = 0;
};
