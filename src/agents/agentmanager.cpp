#include "agentmanager.h"

#include "agentset.h"
#include "core/resourcehandler.h"
#include "eim/eimanager.h"
#include "platform/database.h"
#include "platform/notifier.h"

#include <algorithm>

using vexa::platform::Database;

namespace {

CAgentSet Table()
{
    return CAgentSet(QString::fromLatin1(Database::MainSource));
}

bool SameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

CAgentManager::CAgentManager() = default;
CAgentManager::~CAgentManager() = default;

int CAgentManager::LoadAgents()
{
    auto databaseLock = CResourceHandler::GetInstance()->LockDatabase();
    QString error;
    if (!Database::Connection(QString::fromLatin1(Database::MainSource), &error).isOpen()) {
        databaseLock.unlock(); // the user is told with no lock held
        vexa::platform::Notifier::Post(error);
        return DatabaseFailed;
    }
    std::vector<CAgent> rows;
    const CAgentSet table = Table();
    if (!table.EnsureTable() || !table.ReadAll(rows))
        return DatabaseFailed;

    std::lock_guard listLock(m_listLock);
    for (const CAgent &row : rows) {
        m_highestAgentID = std::max(m_highestAgentID, row.AgentID);
        m_agents.push_back(row);
    }
    return 0;
}

int CAgentManager::AddAgent(CAgent &agent)
{
    auto databaseLock = CResourceHandler::GetInstance()->LockDatabase();
    // Numbered in the table, above every ID this run handed out, so neither another program on
    // the same database nor a deleted agent's ID leads to one ID twice. The row is written before
    // the list and the highest ID change, so a failed write leaves both as they were and the list
    // never shows an agent the table lacks.
    CAgent added = agent;
    int highest = 0;
    {
        std::lock_guard listLock(m_listLock);
        highest = m_highestAgentID;
    }
    if (!Table().InsertNumbered(added, highest))
        return DatabaseFailed;
    {
        std::lock_guard listLock(m_listLock);
        m_highestAgentID = added.AgentID;
        m_agents.push_back(added);
    }
    agent.AgentID = added.AgentID;
    return 0;
}

int CAgentManager::DeleteAgent(int agentID)
{
    auto databaseLock = CResourceHandler::GetInstance()->LockDatabase();
    if (!Table().Delete(agentID))
        return DatabaseFailed;
    std::lock_guard listLock(m_listLock);
    const auto found = std::find_if(m_agents.begin(), m_agents.end(),
                                    [&](const CAgent &a) { return a.AgentID == agentID; });
    if (found != m_agents.end())
        m_agents.erase(found);
    return 0;
}

int CAgentManager::UpdateAgent(const CAgent &agent)
{
    auto databaseLock = CResourceHandler::GetInstance()->LockDatabase();
    if (!Table().Update(agent))
        return DatabaseFailed;
    std::lock_guard listLock(m_listLock);
    const auto found = std::find_if(m_agents.begin(), m_agents.end(),
                                    [&](const CAgent &a) { return a.AgentID == agent.AgentID; });
    if (found != m_agents.end()) {
        found->AgentName = agent.AgentName;
        found->AgentDesc = agent.AgentDesc;
    }
    return 0;
}

const CAgent *CAgentManager::Find(int agentID) const
{
    const auto found = std::find_if(m_agents.begin(), m_agents.end(),
                                    [&](const CAgent &a) { return a.AgentID == agentID; });
    return found == m_agents.end() ? nullptr : &*found;
}

const CAgent *CAgentManager::FindByName(const QString &name) const
{
    const auto found = std::find_if(m_agents.begin(), m_agents.end(),
                                    [&](const CAgent &a) { return SameName(a.AgentName, name); });
    return found == m_agents.end() ? nullptr : &*found;
}

int CAgentManager::GetAgent(int agentID, CAgent &out) const
{
    std::lock_guard listLock(m_listLock);
    const CAgent *agent = Find(agentID);
    if (!agent)
        return 0;
    out.AgentID = agent->AgentID;
    out.AgentName = agent->AgentName;
    out.AgentDesc = agent->AgentDesc;
    return 1;
}

int CAgentManager::GetAgentName(int agentID, QString &out) const
{
    std::lock_guard listLock(m_listLock);
    const CAgent *agent = Find(agentID);
    if (!agent)
        return 0;
    out = agent->AgentName;
    return 1;
}

int CAgentManager::GetAgentID(const QString &name) const
{
    std::lock_guard listLock(m_listLock);
    const CAgent *agent = FindByName(name);
    return agent ? agent->AgentID : 0;
}

int CAgentManager::IsAgentName(const QString &name) const
{
    std::lock_guard listLock(m_listLock);
    return FindByName(name) ? 1 : 0;
}

int CAgentManager::RouteByKeyword(const QString &text) const
{
    // The setting is read before the list lock: the lock is never held while calling out.
    // Without an external interface manager the setting's default (on) applies.
    const CEIManager *eim = CResourceHandler::GetInstance()->GetEIManager();
    const int fallback = (!eim || eim->GetRouteToAllAgent() != 0) ? RouteToAll : RouteLocal;
    // Only a space separates the keyword; the whole text alone is never a keyword.
    const qsizetype space = text.indexOf(u' ');
    if (space <= 0) // no space, or an empty keyword, which names no agent
        return fallback;
    const QString keyword = text.left(space);
    std::lock_guard listLock(m_listLock);
    const CAgent *agent = FindByName(keyword);
    return agent ? agent->AgentID : fallback;
}

void CAgentManager::GetAgents(std::vector<CAgent> &out) const
{
    std::lock_guard listLock(m_listLock);
    out = m_agents;
}
