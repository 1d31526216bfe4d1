/*
 * Two small rules for agents: the name check before an agent is saved, and the Status text shown
 * for a connection's state.
 */
#include "agentrules.h"

namespace vexa::ui::messaging {

QString CheckAgentName(const QString &name, int agentID, const std::vector<CAgent> &agents)
{
    if (name.isEmpty())
        return QStringLiteral("Please enter an agent name!");
    // Names are compared without letter case, so "Bob" against another agent's "BOB" stops the
    // save, while a match with the same ID passes.
    for (const CAgent &agent : agents)
        if (agent.AgentName.compare(name, Qt::CaseInsensitive) == 0 && agent.AgentID != agentID)
            return QStringLiteral("Agent name is in use! Please choose another agent name!");
    return {};
}

QString AgentStateText(int state)
{
    switch (state) {
    case 0:
        return QStringLiteral("Init");
    case 2:
        return QStringLiteral("UnAuthen");
    case 3:
        return QStringLiteral("Ready");
    case 4:
        return QStringLiteral("Closed");
    default:
        return QString::number(state);
    }
}

} // namespace vexa::ui::messaging
