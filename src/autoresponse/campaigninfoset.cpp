/*
 * Reads and writes the [CampaignInfo] table, one row per campaign. EnsureTable creates the table
 * when it is missing, and ReadAll loads every row in insertion order. Update and Delete go by a
 * row key rather than by CampaignID: a caller first asks FindRow for the key of a campaign's row
 * and gets an invalid key when there is none. The options live in one text column, written with
 * CCampaignInfo::JoinOptions and read back with SplitOptions.
 */
#include "campaigninfoset.h"

#include "platform/schema.h"

#include <QSqlQuery>

using vexa::platform::ColumnKind;
using vexa::platform::Database;
using vexa::platform::Schema;
using vexa::platform::SqlResult;

CCampaignInfoSet::CCampaignInfoSet(QString dataSource) : m_dataSource(std::move(dataSource)) {}

SqlResult CCampaignInfoSet::EnsureTable() const
{
    const vexa::platform::TableSpec table{
        QStringLiteral("CampaignInfo"),
        {{QStringLiteral("CampaignID"), ColumnKind::Integer},
         {QStringLiteral("CampaignName"), ColumnKind::Text},
         {QStringLiteral("Description"), ColumnKind::LongText},
         {QStringLiteral("OptionList"), ColumnKind::LongText},
         {QStringLiteral("TakeOnlyLatest"), ColumnKind::SmallInteger},
         {QStringLiteral("MaxVotesPerSMS"), ColumnKind::SmallInteger}},
        {}};
    return Database::EnsureSchema(m_dataSource, {Schema::CreateTable(m_dataSource, table)});
}

SqlResult CCampaignInfoSet::ReadAll(std::vector<CCampaignInfo> &campaigns, long &highest) const
{
    return Database::Select(
        m_dataSource,
        QStringLiteral("SELECT \"CampaignID\", \"CampaignName\", \"Description\", \"OptionList\", "
                       "\"TakeOnlyLatest\", \"MaxVotesPerSMS\" FROM \"CampaignInfo\" ORDER BY ")
            + Schema::InsertionOrder(m_dataSource),
        {}, [&](const QSqlQuery &row) {
            CCampaignInfo info;
            info.CampaignID = long(row.value(0).toLongLong());
            info.CampaignName = row.value(1).toString();
            info.Description = row.value(2).toString();
            // An empty OptionList gives no options, and a stored "x;" gives the one option "x".
            info.Options = CCampaignInfo::SplitOptions(row.value(3).toString());
            info.TakeOnlyLatest = row.value(4).toInt() != 0;
            // Only the low 8 bits of the stored number survive the cast, so 300 reads as 44.
            info.MaxVotesPerSMS = quint8(row.value(5).toUInt());
            // highest is only raised: from a start of 5 with rows 3 and 7 it ends at 7, and an
            // empty table leaves it as given.
            highest = std::max(highest, info.CampaignID);
            campaigns.push_back(info);
            return true;
        });
}

SqlResult CCampaignInfoSet::Insert(const CCampaignInfo &info) const
{
    return Database::Exec(
        m_dataSource,
        QStringLiteral("INSERT INTO \"CampaignInfo\" (\"CampaignID\", \"CampaignName\", "
                       "\"Description\", \"OptionList\", \"TakeOnlyLatest\", \"MaxVotesPerSMS\") "
                       "VALUES (?, ?, ?, ?, ?, ?)"),
        {qlonglong(info.CampaignID), info.CampaignName, info.Description,
         CCampaignInfo::JoinOptions(info.Options), int(info.TakeOnlyLatest),
         int(info.MaxVotesPerSMS)});
}

SqlResult CCampaignInfoSet::FindRow(long campaignID, QVariant &rowKey) const
{
    // Cleared first, so the key stays invalid when no row matches, whatever the caller passed in.
    rowKey = QVariant();
    return Database::Select(m_dataSource,
                            QStringLiteral("SELECT %1 FROM \"CampaignInfo\" WHERE \"CampaignID\" = "
                                           "? ORDER BY %1")
                                .arg(Schema::InsertionOrder(m_dataSource)),
                            {qlonglong(campaignID)}, [&](const QSqlQuery &row) {
                                // Returning false stops after the first row, which is the oldest
                                // by insertion order when an ID appears in several rows.
                                rowKey = row.value(0);
                                return false;
                            });
}

SqlResult CCampaignInfoSet::Update(const QVariant &rowKey, const CCampaignInfo &info) const
{
    // Matching on the row key changes only the row FindRow found, even if another row shares its
    // CampaignID.
    return Database::Exec(
        m_dataSource,
        QStringLiteral("UPDATE \"CampaignInfo\" SET \"CampaignName\" = ?, \"Description\" = ?, "
                       "\"OptionList\" = ?, \"TakeOnlyLatest\" = ?, \"MaxVotesPerSMS\" = ? "
                       "WHERE %1 = ?")
            .arg(Schema::InsertionOrder(m_dataSource)),
        {info.CampaignName, info.Description, CCampaignInfo::JoinOptions(info.Options),
         int(info.TakeOnlyLatest), int(info.MaxVotesPerSMS), rowKey});
}

SqlResult CCampaignInfoSet::Delete(const QVariant &rowKey) const
{
    // Only the [CampaignInfo] row goes; the campaign's votes sit in another table and are not
    // touched here.
    return Database::Exec(m_dataSource,
                          QStringLiteral("DELETE FROM \"CampaignInfo\" WHERE %1 = ?")
                              .arg(Schema::InsertionOrder(m_dataSource)),
                          {rowKey});
}
