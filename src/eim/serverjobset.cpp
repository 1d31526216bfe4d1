#include "serverjobset.h"

#include "platform/database.h"
#include "platform/schema.h"

#include <QSqlQuery>

using vexa::platform::ColumnKind;
using vexa::platform::Database;
using vexa::platform::Schema;

namespace {

const QString Table = QStringLiteral("ServerJob");
const QString Key = QStringLiteral("ServerJobID");

} // namespace

CServerJobSet::CServerJobSet(QString dataSource) : m_dataSource(std::move(dataSource)) {}

bool CServerJobSet::EnsureTable(QString &error) const
{
    const vexa::platform::TableSpec tableLayout{
        Table,
        {{Key, ColumnKind::AutoKey},
         {QStringLiteral("AgentID"), ColumnKind::Integer},
         {QStringLiteral("RcvTime"), ColumnKind::DateTime},
         {QStringLiteral("ExpiredTime"), ColumnKind::DateTime},
         {QStringLiteral("Message"), ColumnKind::LongText},
         {QStringLiteral("Sender"), ColumnKind::Text, 255}},
        {}};
    const auto made
        = Database::EnsureSchema(m_dataSource, {Schema::CreateTable(m_dataSource, tableLayout)});
    if (!made)
        error = made.error;
    return bool(made);
}

bool CServerJobSet::ReadAll(std::vector<INCOMING_SMS> &rows) const
{
    return bool(Database::Select(
        m_dataSource,
        QStringLiteral("SELECT %1, \"AgentID\", \"RcvTime\", \"ExpiredTime\", \"Message\", "
                       "\"Sender\" FROM %2 ORDER BY %1")
            .arg(Schema::Quote(Key), Schema::Quote(Table)),
        {}, [&rows](const QSqlQuery &row) {
            INCOMING_SMS sms;
            sms.ServerJobID = row.value(0).toLongLong();
            sms.AgentID = row.value(1).toInt();
            sms.RcvTime = Database::DateFromDb(row.value(2));
            sms.ExpiredTime = Database::DateFromDb(row.value(3));
            sms.Message = row.value(4).toString();
            sms.Sender = row.value(5).toString();
            rows.push_back(std::move(sms));
            return true;
        }));
}

bool CServerJobSet::Insert(INCOMING_SMS &sms) const
{
    // The new row's number is read back inside the same transaction, before any other row of
    // this table can be added.
    vexa::platform::Transaction transaction(m_dataSource, Table);
    if (!transaction.IsActive()
        || !Database::Exec(m_dataSource,
                           QStringLiteral("INSERT INTO %1 (\"AgentID\", \"RcvTime\", "
                                          "\"ExpiredTime\", \"Message\", \"Sender\") "
                                          "VALUES (?, ?, ?, ?, ?)")
                               .arg(Schema::Quote(Table)),
                           {sms.AgentID, Database::ToDb(sms.RcvTime),
                            Database::ToDb(sms.ExpiredTime), sms.Message, sms.Sender}))
        return false;
    qint64 id = 0;
    const auto read = Database::Select(
        m_dataSource,
        QStringLiteral("SELECT MAX(%1) FROM %2").arg(Schema::Quote(Key), Schema::Quote(Table)), {},
        [&id](const QSqlQuery &row) {
            id = row.value(0).toLongLong();
            return false;
        });
    if (!read || id <= 0 || !transaction.Commit())
        return false;
    sms.ServerJobID = id;
    return true;
}

bool CServerJobSet::Delete(qint64 serverJobID) const
{
    return bool(Database::Exec(
        m_dataSource,
        QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(Schema::Quote(Table), Schema::Quote(Key)),
        {serverJobID}));
}
