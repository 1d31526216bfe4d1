/*
 * Records, clears and lists received SMS whose rules have not yet run, in the table RulesPending
 * of the main data source, through the platform Database helpers. EnsureTable creates the table.
 * Add inserts one row per SMS and Done deletes it by mark. Load returns what is left, oldest mark
 * first. Add and Done only issue single statements, so they become part of whatever transaction
 * the caller has open.
 */
#include "rulespending.h"

#include "platform/schema.h"

using vexa::platform::ColumnKind;
using vexa::platform::Database;
using vexa::platform::Schema;
using vexa::platform::SqlResult;

namespace {

const QString Source = QString::fromLatin1(Database::MainSource);
const QString Table = QStringLiteral("RulesPending");

} // namespace

SqlResult CRulesPending::EnsureTable()
{
    // The trailing {"Mark"} names Mark as the table's key column. ReceivedTime is stored as
    // DateTime, written through Database::ToDb and read back through Database::DateFromDb.
    return Database::EnsureSchema(
        Source, {Schema::CreateTable(Source, {Table,
                                              {{"Mark", ColumnKind::BigInteger, 255, true},
                                               {"AgentID", ColumnKind::Integer},
                                               {"Sender", ColumnKind::Text, 255},
                                               {"Message", ColumnKind::LongText},
                                               {"ReceivedTime", ColumnKind::DateTime}},
                                              {"Mark"}})});
}

SqlResult CRulesPending::Add(long mark, const SMS_RCV_ITEM &item)
{
    // The mark is bound as qlonglong, so it goes in as a 64-bit value whatever the width of long
    // is.
    return Database::Exec(Source,
                          QStringLiteral("INSERT INTO \"RulesPending\" (\"Mark\", \"AgentID\", "
                                         "\"Sender\", \"Message\", \"ReceivedTime\") VALUES "
                                         "(?, ?, ?, ?, ?)"),
                          {qlonglong(mark), item.AgentID, item.Sender, item.Message,
                           Database::ToDb(item.ReceivedTime)});
}

SqlResult CRulesPending::Done(long mark)
{
    return Database::Exec(Source, QStringLiteral("DELETE FROM \"RulesPending\" WHERE \"Mark\" = ?"),
                          {qlonglong(mark)});
}

SqlResult CRulesPending::Load(std::vector<Entry> &out)
{
    return Database::Select(
        Source,
        QStringLiteral("SELECT \"Mark\", \"AgentID\", \"Sender\", \"Message\", \"ReceivedTime\" "
                       "FROM \"RulesPending\" ORDER BY \"Mark\""),
        {}, [&out](const QSqlQuery &row) {
            Entry entry;
            // Columns are read by position, so this order must match the column list of the SELECT
            // above.
            entry.mark = long(row.value(0).toLongLong());
            entry.item.AgentID = row.value(1).toInt();
            entry.item.Sender = row.value(2).toString();
            entry.item.Message = row.value(3).toString();
            entry.item.ReceivedTime = Database::DateFromDb(row.value(4));
            out.push_back(entry);
            // Returning true keeps the select going to the last row. Rows are appended, so
            // whatever out already held stays in front of them.
            return true;
        });
}
