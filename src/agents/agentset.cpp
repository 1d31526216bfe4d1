#include "agentset.h"

#include "platform/database.h"

#include <QSqlQuery>

using vexa::platform::Database;

CAgentSet::CAgentSet(QString dataSource) : m_dataSource(std::move(dataSource)) {}

bool CAgentSet::EnsureTable(QString *error) const
{
    const auto result = Database::EnsureSchema(
        m_dataSource, {QStringLiteral("CREATE TABLE IF NOT EXISTS \"Agent\" (\"AgentName\" "
                                      "VARCHAR(255), \"AgentDesc\" VARCHAR(255), \"AgentID\" "
                                      "INTEGER)")});
    if (error)
        *error = result.error;
    return result.ok;
}

bool CAgentSet::ReadAll(std::vector<CAgent> &agents, QString *error) const
{
    const auto result = Database::Select(
        m_dataSource,
        QStringLiteral("SELECT \"AgentName\", \"AgentDesc\", \"AgentID\" FROM \"Agent\""), {},
        [&](const QSqlQuery &row) {
            agents.emplace_back(row.value(0).toString(), row.value(1).toString(),
                                row.value(2).toInt());
            return true;
        });
    if (error)
        *error = result.error;
    return result.ok;
}

bool CAgentSet::Insert(const CAgent &agent) const
{
    return Database::Exec(m_dataSource,
                          QStringLiteral("INSERT INTO \"Agent\" (\"AgentName\", \"AgentDesc\", "
                                         "\"AgentID\") VALUES (?, ?, ?)"),
                          {agent.AgentName, agent.AgentDesc, agent.AgentID})
        .ok;
}

bool CAgentSet::Delete(int agentID) const
{
    return Database::Exec(m_dataSource,
                          QStringLiteral("DELETE FROM \"Agent\" WHERE \"AgentID\" = ?"), {agentID})
        .ok;
}

bool CAgentSet::Update(const CAgent &agent) const
{
    return Database::Exec(
               m_dataSource,
               QStringLiteral("UPDATE \"Agent\" SET \"AgentName\" = ?, \"AgentDesc\" = ? "
                              "WHERE \"AgentID\" = ?"),
               {agent.AgentName, agent.AgentDesc, agent.AgentID})
        .ok;
}
