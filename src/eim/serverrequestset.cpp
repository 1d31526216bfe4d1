/*
 * Records each send request the server side took from an agent in [ServerRequest], so a request
 * offered again is recognised and answered instead of sent twice. Insert writes the row with no
 * result, SetResult fills the result in once, Find turns the row into a KnownRequest, and Prune
 * deletes rows by the time they were taken. EnsureTable builds the table that the other statements
 * need. SetResult also copes with a database where the table or the column "Unconfirmed" is
 * missing.
 */
#include "serverrequestset.h"

#include "platform/schema.h"

#include <QSqlQuery>
#include <QSqlRecord>

using vexa::platform::ColumnKind;
using vexa::platform::Database;
using vexa::platform::Schema;
using vexa::platform::SqlResult;

namespace {

const QString Table = QStringLiteral("ServerRequest");

// The result column: NULL while it is to come.
constexpr int Failed = 0;
constexpr int Sent = 1;

} // namespace

CServerRequestSet::CServerRequestSet(QString dataSource) : m_dataSource(std::move(dataSource)) {}

bool CServerRequestSet::EnsureTable(QString &error) const
{
    const vexa::platform::TableSpec table{
        Table,
        {{QStringLiteral("AgentID"), ColumnKind::Integer},
         {QStringLiteral("MsgID"), ColumnKind::Text, 255},
         {QStringLiteral("PhoneNum"), ColumnKind::Text, 255},
         {QStringLiteral("Message"), ColumnKind::LongText},
         {QStringLiteral("TakenTime"), ColumnKind::DateTime},
         {QStringLiteral("Result"), ColumnKind::SmallInteger},
         {QStringLiteral("Unconfirmed"), ColumnKind::SmallInteger}},
        {}};
    // The list runs in order: the table, any columns an older table lacks, then the two indexes.
    // One index covers the agent and message ID that SetResult and Find filter on, the other the
    // taken time that Prune filters on.
    const SqlResult made = Database::EnsureSchema(
        m_dataSource,
        QStringList{Schema::CreateTable(m_dataSource, table)}
            + Schema::AddMissingColumns(m_dataSource, table)
            + QStringList{Schema::CreateIndex(Table, QStringLiteral("ServerRequestByID"),
                                              {QStringLiteral("AgentID"), QStringLiteral("MsgID")}),
                          Schema::CreateIndex(Table, QStringLiteral("ServerRequestByTime"),
                                              {QStringLiteral("TakenTime")})});
    if (!made)
        error = made.error;
    return bool(made);
}

SqlResult CServerRequestSet::Find(qint32 agentID, const QString &msgID, const QString &number,
                                  const QString &text, KnownRequest &known) const
{
    // Set before the query, so when no row matches the answer stays New.
    known = KnownRequest::New;
    return Database::Select(
        m_dataSource,
        QStringLiteral("SELECT \"Result\", \"Unconfirmed\" FROM \"ServerRequest\" WHERE "
                       "\"AgentID\" = ? AND \"MsgID\" = ? AND \"PhoneNum\" = ? AND "
                       "\"Message\" = ?"),
        {agentID, msgID, number, text}, [&known](const QSqlQuery &row) {
            // The checks run in order, for example: NULL gives Pending; 1 gives Sent whatever
            // Unconfirmed holds; 0 with Unconfirmed 1 gives Unconfirmed; 0 with Unconfirmed 0 or
            // NULL gives Failed.
            known = row.value(0).isNull()            ? KnownRequest::Pending
                    : row.value(0).toInt() != Failed ? KnownRequest::Sent
                    : row.value(1).toInt() != 0      ? KnownRequest::Unconfirmed
                                                     : KnownRequest::Failed;
            // Unlike the row readers that return true to go on, this returns false, so the first
            // matching row decides the answer.
            return false;
        });
}

SqlResult CServerRequestSet::Insert(qint32 agentID, const QString &msgID, const QString &number,
                                    const QString &text, const QDateTime &taken) const
{
    // Result and Unconfirmed are left out, so both stay NULL; a NULL Result is what Find reads as
    // Pending and what SetResult looks for.
    return Database::Exec(m_dataSource,
                          QStringLiteral("INSERT INTO \"ServerRequest\" (\"AgentID\", \"MsgID\", "
                                         "\"PhoneNum\", \"Message\", \"TakenTime\") VALUES (?, ?, "
                                         "?, ?, ?)"),
                          {agentID, msgID, number, text, Database::ToDb(taken)});
}

SqlResult CServerRequestSet::SetResult(qint32 agentID, const QString &msgID, bool success,
                                       bool unconfirmed) const
{
    // A database the server side has not started on yet (a modem settling what an older version
    // left in its queue, before the server side makes its tables) holds no request to settle.
    // One an earlier version made lacks the column "Unconfirmed" until the server side adds it:
    // the result alone then.
    const QSqlRecord existing = Database::Connection(m_dataSource).record(Schema::Quote(Table));
    // An empty record means the table is not there: success with no rows changed.
    if (existing.isEmpty())
        return SqlResult{true, {}, 0, false};
    const bool noted = existing.contains(QStringLiteral("Unconfirmed"));
    QVariantList values{success ? Sent : Failed};
    if (noted)
        values << (!success && unconfirmed ? 1 : 0);
    values << agentID << msgID;
    // Only rows still without a result are touched, so a second report for the same ID leaves the
    // first result as it is.
    return Database::Exec(m_dataSource,
                          QStringLiteral("UPDATE \"ServerRequest\" SET \"Result\" = ?%1 WHERE "
                                         "\"AgentID\" = ? AND \"MsgID\" = ? AND \"Result\" IS NULL")
                              .arg(noted ? QStringLiteral(", \"Unconfirmed\" = ?") : QString()),
                          values);
}

SqlResult CServerRequestSet::Prune(const QDateTime &before) const
{
    // After this, a request taken before that time is found as New if it is offered again.
    return Database::Exec(m_dataSource,
                          QStringLiteral("DELETE FROM \"ServerRequest\" WHERE \"TakenTime\" < ?"),
                          {Database::ToDb(before)});
}
