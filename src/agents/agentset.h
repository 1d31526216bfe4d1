#pragma once

#include "agent.h"

#include <QString>
#include <vector>

// The [Agent] table of the main data source: the three columns AgentName, AgentDesc, AgentID.
// Each call reports false with the driver's text in *error when the table cannot be used.
class CAgentSet
{
public:
    explicit CAgentSet(QString dataSource);

    bool EnsureTable(QString *error = nullptr) const;
    // Every row in table order.
    bool ReadAll(std::vector<CAgent> &agents, QString *error = nullptr) const;
    // Writes the agent with the next free AgentID, above atLeast too, and gives it that ID.
    bool InsertNumbered(CAgent &agent, int atLeast) const;
    bool Delete(int agentID) const;
    bool Update(const CAgent &agent) const;

private:
    QString m_dataSource;
};
