/*
 * Reads and writes the [CampaignResult] table, one row per vote. Rows carry the ResultID their
 * caller gives, and ReadHighestID reports the largest one in use so the next can be chosen above
 * it. Votes are read per campaign in insertion order, marked valid or not by ResultID, and deleted
 * per campaign or per voter. DeleteVoter first reads the campaign's rows and compares numbers in
 * code, then removes each matching row by its insertion-order key.
 */
#include "campaignresultset.h"

#include "platform/schema.h"

#include <QSqlQuery>
#include <QVariantList>

using vexa::platform::ColumnKind;
using vexa::platform::Database;
using vexa::platform::Schema;
using vexa::platform::SqlResult;

CCampaignResultSet::CCampaignResultSet(QString dataSource) : m_dataSource(std::move(dataSource)) {}

SqlResult CCampaignResultSet::EnsureTable() const
{
    const vexa::platform::TableSpec table{QStringLiteral("CampaignResult"),
                                          {{QStringLiteral("CampaignID"), ColumnKind::Integer},
                                           {QStringLiteral("ResultID"), ColumnKind::Integer},
                                           {QStringLiteral("OptionName"), ColumnKind::Text},
                                           {QStringLiteral("VoterNum"), ColumnKind::Text},
                                           {QStringLiteral("Message"), ColumnKind::LongText},
                                           {QStringLiteral("Time"), ColumnKind::DateTime},
                                           {QStringLiteral("Validity"), ColumnKind::SmallInteger}},
                                          {}};
    return Database::EnsureSchema(m_dataSource, {Schema::CreateTable(m_dataSource, table)});
}

SqlResult CCampaignResultSet::ReadHighestID(long &highest) const
{
    return Database::Select(m_dataSource,
                            QStringLiteral("SELECT MAX(\"ResultID\") FROM \"CampaignResult\""), {},
                            [&](const QSqlQuery &row) {
                                // MAX over an empty table is NULL, which leaves highest as the
                                // caller set it rather than lowering it to 0.
                                if (!row.value(0).isNull())
                                    highest = std::max(highest, long(row.value(0).toLongLong()));
                                // The aggregate gives a single row, so reading ends there.
                                return false;
                            });
}

SqlResult CCampaignResultSet::ReadCampaign(long campaignID, std::vector<CCampaignResult> &out) const
{
    return Database::Select(
        m_dataSource,
        QStringLiteral("SELECT \"CampaignID\", \"ResultID\", \"OptionName\", \"VoterNum\", "
                       "\"Message\", \"Time\", \"Validity\" FROM \"CampaignResult\" WHERE "
                       "\"CampaignID\" = ? ORDER BY ")
            + Schema::InsertionOrder(m_dataSource),
        {qlonglong(campaignID)}, [&](const QSqlQuery &row) {
            CCampaignResult result;
            result.CampaignID = long(row.value(0).toLongLong());
            result.ResultID = long(row.value(1).toLongLong());
            result.OptionName = row.value(2).toString();
            result.VoterNum = row.value(3).toString();
            result.Message = row.value(4).toString();
            // Read back with Database::DateFromDb, the counterpart of the Database::ToDb that
            // Insert stores the time with.
            result.Time = Database::DateFromDb(row.value(5));
            result.Validity = row.value(6).toInt() != 0;
            out.push_back(result);
            return true;
        });
}

SqlResult CCampaignResultSet::Insert(const CCampaignResult &result) const
{
    // ResultID is written as the caller set it; nothing here hands out the next one.
    return Database::Exec(
        m_dataSource,
        QStringLiteral("INSERT INTO \"CampaignResult\" (\"CampaignID\", \"ResultID\", "
                       "\"OptionName\", \"VoterNum\", \"Message\", \"Time\", \"Validity\") VALUES "
                       "(?, ?, ?, ?, ?, ?, ?)"),
        {qlonglong(result.CampaignID), qlonglong(result.ResultID), result.OptionName,
         result.VoterNum, result.Message, Database::ToDb(result.Time), int(result.Validity)});
}

SqlResult CCampaignResultSet::SetValidity(long resultID, bool validity) const
{
    // No CampaignID narrows the update, so every row with that ResultID changes, whatever its
    // campaign.
    return Database::Exec(
        m_dataSource,
        QStringLiteral("UPDATE \"CampaignResult\" SET \"Validity\" = ? WHERE \"ResultID\" = ?"),
        {int(validity), qlonglong(resultID)});
}

SqlResult CCampaignResultSet::DeleteCampaign(long campaignID) const
{
    return Database::Exec(m_dataSource,
                          QStringLiteral("DELETE FROM \"CampaignResult\" WHERE \"CampaignID\" = ?"),
                          {qlonglong(campaignID)});
}

SqlResult CCampaignResultSet::DeleteVoter(long campaignID, const QString &voterNum) const
{
    // Numbers are compared in code: the drivers disagree on case outside ASCII.
    const QString rowKey = Schema::InsertionOrder(m_dataSource);
    // Matching keys are gathered during the read and deleted only once it is done, so no delete
    // runs while the select is still stepping over rows.
    QVariantList keys;
    const SqlResult read = Database::Select(
        m_dataSource,
        QStringLiteral("SELECT %1, \"VoterNum\" FROM \"CampaignResult\" WHERE \"CampaignID\" = ?")
            .arg(rowKey),
        {qlonglong(campaignID)}, [&](const QSqlQuery &row) {
            // A stored "+ABc1" matches a voterNum of "+abc1"; the query itself narrows by campaign
            // only.
            if (row.value(1).toString().compare(voterNum, Qt::CaseInsensitive) == 0)
                keys << row.value(0);
            return true;
        });
    // A failed read deletes nothing and hands back its error.
    if (!read)
        return read;
    // Starting from the read's success makes a voter with no rows a success with nothing deleted.
    SqlResult done = read;
    // Each key gets its own DELETE; the first failure ends the loop and is returned, and the rows
    // deleted before it are not restored here.
    for (const QVariant &key : keys)
        if (!(done = Database::Exec(
                  m_dataSource,
                  QStringLiteral("DELETE FROM \"CampaignResult\" WHERE %1 = ?").arg(rowKey),
                  {key})))
            break;
    return done;
}
