#pragma once

#include "agents/agent.h"

#include <QString>
#include <vector>

namespace vexa::ui::messaging {

// The agent page's check before an agent is added (AgentID 0) or updated: the message that stops
// it, empty when it may be saved. A name is required and may not be another agent's in any letter
// case; an agent being updated keeps its own name.
QString CheckAgentName(const QString &name, int agentID, const std::vector<CAgent> &agents);

// The Status column of the agent connection list: the connection's state by name, any other state
// as its number.
QString AgentStateText(int state);

} // namespace vexa::ui::messaging
