/*
 * Maps agents to and from the [Agent] table of the data source given at construction, each method
 * running one schema step or statement through the platform database layer and returning its ok
 * flag. ReadAll, InsertNumbered, Delete and Update assume the table exists, which EnsureTable
 * creates when missing.
 */
#include "agentset.h"

#include "platform/database.h"
#include "platform/schema.h"
#include "platform/serialisedwrite.h"

#include <QSqlQuery>

using vexa::platform::ColumnKind;
using vexa::platform::Database;
using vexa::platform::Schema;
using vexa::platform::SerialisedWrite;
using vexa::platform::TableSpec;

CAgentSet::CAgentSet(QString dataSource) : m_dataSource(std::move(dataSource)) {}

bool CAgentSet::EnsureTable(QString *error) const
{
    const TableSpec table{QStringLiteral("Agent"),
                          {{QStringLiteral("AgentName"), ColumnKind::Text},
                           {QStringLiteral("AgentDesc"), ColumnKind::Text},
                           {QStringLiteral("AgentID"), ColumnKind::Integer}},
                          {}};
    // *error is overwritten on success as well, with whatever text the result carries.
    const auto result
        = Database::EnsureSchema(m_dataSource, {Schema::CreateTable(m_dataSource, table)});
    if (error)
        *error = result.error;
    return result.ok;
}

bool CAgentSet::ReadAll(std::vector<CAgent> &agents, QString *error) const
{
    // Rows are appended to agents, which is not cleared first, so anything the caller already held
    // stays in front.
    const auto result = Database::Select(
        m_dataSource,
        QStringLiteral("SELECT \"AgentName\", \"AgentDesc\", \"AgentID\" FROM \"Agent\" ORDER BY ")
            + Schema::InsertionOrder(m_dataSource),
        {}, [&](const QSqlQuery &row) {
            agents.emplace_back(row.value(0).toString(), row.value(1).toString(),
                                row.value(2).toInt());
            return true;
        });
    if (error)
        *error = result.error;
    return result.ok;
}

bool CAgentSet::InsertNumbered(CAgent &agent, int atLeast) const
{
    qint64 id = 0;
    const bool ok
        = SerialisedWrite::InsertNumbered(
              m_dataSource, QStringLiteral("Agent"), QStringLiteral("AgentID"), atLeast,
              [&](qint64 next) {
                  // The serialised writer chooses next and passes it in; a failed insert here
                  // makes the whole numbered write fail.
                  return Database::Exec(m_dataSource,
                                        QStringLiteral("INSERT INTO \"Agent\" (\"AgentName\", "
                                                       "\"AgentDesc\", \"AgentID\") VALUES "
                                                       "(?, ?, ?)"),
                                        {agent.AgentName, agent.AgentDesc, next});
              },
              &id)
              .ok;
    // Only on success is the caller's AgentID replaced, so a failed insert leaves it untouched;
    // the 64-bit ID is narrowed to int.
    if (ok)
        agent.AgentID = int(id);
    return ok;
}

bool CAgentSet::Delete(int agentID) const
{
    // An ID with no row deletes nothing and still reports success.
    return Database::Exec(m_dataSource,
                          QStringLiteral("DELETE FROM \"Agent\" WHERE \"AgentID\" = ?"), {agentID})
        .ok;
}

bool CAgentSet::Update(const CAgent &agent) const
{
    // Rows are matched on AgentID, which is never itself changed here.
    return Database::Exec(
               m_dataSource,
               QStringLiteral("UPDATE \"Agent\" SET \"AgentName\" = ?, \"AgentDesc\" = ? "
                              "WHERE \"AgentID\" = ?"),
               {agent.AgentName, agent.AgentDesc, agent.AgentID})
        .ok;
}
