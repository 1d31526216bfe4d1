// The campaigns of the auto-response manager: the list in memory, written through to
// [CampaignInfo], and the votes of [CampaignResult], read anew at each request. The campaign page
// and the vote dialogs call these on the user-interface thread; the vote action calls
// GetCampaignList, DeleteVoterResults and AddCampaignResult on the rule loop thread.
#include "autoresponsemanager.h"
#include "campaigninfoset.h"
#include "campaignresultset.h"
#include "core/resourcehandler.h"
#include "platform/database.h"
#include "platform/serialisedwrite.h"

#include <algorithm>

using vexa::platform::Database;
using vexa::platform::SerialisedWrite;
using vexa::platform::SqlResult;

namespace {

// New CampaignIDs and ResultIDs of every program sharing the database are numbered one after
// the other under this lock.
constexpr const char *LockName = "Campaign";

// Built once, on the first call, and shared by every later call. It names the main data source
// that every table of this file lives in.
const QString &Source()
{
    static const QString source = QString::fromLatin1(Database::MainSource);
    return source;
}

// Logs at Attention level through the resource handler. Each failure of this file passes through
// here, as does WriteAll.
void Attention(const QString &text)
{
    CResourceHandler::GetInstance()->Log(CDebugTool::Attention, text);
}

// Runs the writes in one transaction: true when all were written and committed, else false with
// nothing written and the failure logged.
bool WriteAll(const QString &what, const std::function<SqlResult()> &writes)
{
    const SqlResult done = SerialisedWrite::Run(Source(), QLatin1String(LockName), writes);
    if (!done)
        Attention(QStringLiteral("Auto Response: %1 failed; nothing was written: %2")
                      .arg(what, done.error));
    return done.ok;
}

// Asks for the next free number of the column, giving the highest number this process already
// knows. id is assigned even when the call fails, from next, which starts at 0.
SqlResult NextID(const char *table, const char *column, long highest, long &id)
{
    qint64 next = 0;
    const SqlResult result = SerialisedWrite::NextId(Source(), QLatin1String(table),
                                                     QLatin1String(column), next, highest);
    id = long(next);
    return result;
}

// A template, so the same lookup gives a const iterator on the const list in GetCampaign and a
// mutable one elsewhere. It returns the first campaign with the ID, or end() when there is none.
template <class List> auto FindCampaign(List &campaigns, long campaignID)
{
    return std::find_if(campaigns.begin(), campaigns.end(), [&](const CCampaignInfo &campaign) {
        return campaign.CampaignID == campaignID;
    });
}

} // namespace

// Any failure returns DatabaseFailed and leaves the list in memory as it was. On success the whole
// list is replaced by the table's rows.
int CAutoResponseManager::LoadCampaigns()
{
    if (!OpenDatabase())
        return DatabaseFailed;
    const CCampaignInfoSet infoSet(Source());
    const CCampaignResultSet resultSet(Source());
    std::vector<CCampaignInfo> campaigns;
    long highestCampaignID = 0, highestResultID = 0;
    // Both EnsureTable calls run before the loop starts, because the initializer list is built
    // first. The loop then reports only the first failing step.
    for (const SqlResult &step : {infoSet.EnsureTable(), resultSet.EnsureTable()})
        if (!step) {
            Attention(
                QStringLiteral("Auto Response: campaign tables not usable: %1").arg(step.error));
            return DatabaseFailed;
        }
    const SqlResult read = resultSet.ReadHighestID(highestResultID);
    // The campaigns are read only after the highest ResultID was read; otherwise listed carries
    // that read's failure.
    const SqlResult listed = read ? infoSet.ReadAll(campaigns, highestCampaignID) : read;
    if (!listed) {
        Attention(QStringLiteral("Auto Response: campaigns not loaded: %1").arg(listed.error));
        return DatabaseFailed;
    }
    {
        // m_highestResultID is guarded by the database lock, and the campaign list and
        // m_highestCampaignID by m_campaignLock. max keeps a higher number already handed out in
        // this run: memory 12 and table 10 leave 12.
        auto databaseLock = CResourceHandler::GetInstance()->LockDatabase();
        m_highestResultID = std::max(m_highestResultID, highestResultID);
    }
    std::lock_guard lock(m_campaignLock);
    m_campaigns = std::move(campaigns);
    m_highestCampaignID = std::max(m_highestCampaignID, highestCampaignID);
    return 0;
}

// Works on a copy, so the caller's info gets its new CampaignID only after the row is committed.
// On failure info is unchanged.
int CAutoResponseManager::AddCampaign(CCampaignInfo &info)
{
    auto databaseLock = CResourceHandler::GetInstance()->LockDatabase();
    if (!OpenDatabase(&databaseLock))
        return DatabaseFailed;
    CCampaignInfo added = info;
    long highest = 0;
    {
        std::lock_guard lock(m_campaignLock);
        // The highest ID is copied under the campaign lock, which is released before the write.
        // The rule loop's GetCampaignList therefore does not wait on the transaction.
        highest = m_highestCampaignID;
    }
    const CCampaignInfoSet infoSet(Source());
    // The campaign is live for the vote action only once its row exists.
    if (!WriteAll(QStringLiteral("adding campaign %1").arg(added.CampaignName), [&] {
            // The ID is drawn inside the same write as the insert, so a failed insert leaves
            // neither the row nor the claimed number.
            const SqlResult next = NextID("CampaignInfo", "CampaignID", highest, added.CampaignID);
            return next ? infoSet.Insert(added) : next;
        }))
        return DatabaseFailed;
    {
        std::lock_guard lock(m_campaignLock);
        // max keeps the highest known, even when the new ID is below a number that was already
        // seen.
        m_highestCampaignID = std::max(m_highestCampaignID, added.CampaignID);
        m_campaigns.push_back(added);
    }
    info.CampaignID = added.CampaignID;
    return 0;
}

int CAutoResponseManager::UpdateCampaign(const CCampaignInfo &info)
{
    auto databaseLock = CResourceHandler::GetInstance()->LockDatabase();
    if (!OpenDatabase(&databaseLock))
        return DatabaseFailed;
    const CCampaignInfoSet infoSet(Source());
    bool found = false;
    // found is set inside the write. FindRow succeeding with an invalid key means no row has that
    // ID; that is not an error, and the function returns 0 with memory left unchanged.
    if (!WriteAll(QStringLiteral("updating campaign %1").arg(info.CampaignID), [&] {
            QVariant rowKey;
            const SqlResult read = infoSet.FindRow(info.CampaignID, rowKey);
            found = read && rowKey.isValid();
            return found ? infoSet.Update(rowKey, info) : read;
        }))
        return DatabaseFailed;
    if (!found)
        return 0;
    // The updated campaign moves to the end of the list until the next start.
    std::lock_guard lock(m_campaignLock);
    // When the table had the row but memory did not, the campaign is only appended.
    const auto entry = FindCampaign(m_campaigns, info.CampaignID);
    if (entry != m_campaigns.end())
        m_campaigns.erase(entry);
    m_campaigns.push_back(info);
    return 0;
}

int CAutoResponseManager::DeleteCampaign(long campaignID)
{
    auto databaseLock = CResourceHandler::GetInstance()->LockDatabase();
    const CCampaignInfoSet infoSet(Source());
    const CCampaignResultSet resultSet(Source());
    bool found = false;
    // The info row and then all of the campaign's votes are deleted in one write, so neither is
    // removed without the other.
    if (!WriteAll(QStringLiteral("deleting campaign %1").arg(campaignID), [&] {
            QVariant rowKey;
            const SqlResult read = infoSet.FindRow(campaignID, rowKey);
            found = read && rowKey.isValid();
            if (!found)
                return read;
            const SqlResult deleted = infoSet.Delete(rowKey);
            return deleted ? resultSet.DeleteCampaign(campaignID) : deleted;
        }))
        return DatabaseFailed;
    if (!found)
        return 0;
    std::lock_guard lock(m_campaignLock);
    const auto entry = FindCampaign(m_campaigns, campaignID);
    if (entry != m_campaigns.end())
        m_campaigns.erase(entry);
    return 0;
}

// out is left untouched when no campaign has the ID, so the caller's own value stands in that
// case.
void CAutoResponseManager::GetCampaign(long campaignID, CCampaignInfo &out) const
{
    std::lock_guard lock(m_campaignLock);
    const auto entry = FindCampaign(m_campaigns, campaignID);
    if (entry != m_campaigns.end())
        out = *entry;
}

// The copy is taken under the lock, so the rule loop's snapshot is not changed by later edits made
// from the user interface.
void CAutoResponseManager::GetCampaignList(std::vector<CCampaignInfo> &out) const
{
    std::lock_guard lock(m_campaignLock);
    out = m_campaigns;
}

// Reads the table on every call rather than any copy in memory. out keeps its old content when the
// read fails.
int CAutoResponseManager::GetCampaignResults(long campaignID,
                                             std::vector<CCampaignResult> &out) const
{
    auto databaseLock = CResourceHandler::GetInstance()->LockDatabase();
    std::vector<CCampaignResult> results;
    const SqlResult read = CCampaignResultSet(Source()).ReadCampaign(campaignID, results);
    if (!read) {
        Attention(QStringLiteral("Auto Response: votes of campaign %1 not read: %2")
                      .arg(campaignID)
                      .arg(read.error));
        return DatabaseFailed;
    }
    out = std::move(results);
    return 0;
}

// Any nonzero validity is written as true. The IDs are set in list order and stop at the first
// failure, after which the write commits none of them.
int CAutoResponseManager::UpdateCampaignResults(const std::vector<long> &resultIDs, int validity)
{
    auto databaseLock = CResourceHandler::GetInstance()->LockDatabase();
    if (!OpenDatabase(&databaseLock))
        return DatabaseFailed;
    const CCampaignResultSet resultSet(Source());
    return WriteAll(QStringLiteral("flagging %1 votes").arg(resultIDs.size()),
                    [&] {
                        // done starts as ok, so an empty ID list makes an empty write and the
                        // function returns 0.
                        SqlResult done;
                        done.ok = true;
                        for (const long resultID : resultIDs)
                            if (!(done = resultSet.SetValidity(resultID, validity != 0)))
                                break;
                        return done;
                    })
               ? 0
               : DatabaseFailed;
}

int CAutoResponseManager::AddCampaignResult(const CCampaignResult &result)
{
    auto databaseLock = CResourceHandler::GetInstance()->LockDatabase();
    const CCampaignResultSet resultSet(Source());
    CCampaignResult added = result;
    // The next ResultID is drawn from m_highestResultID while the database lock is held, which is
    // the lock guarding that field.
    if (!WriteAll(QStringLiteral("adding a vote of %1").arg(result.VoterNum), [&] {
            const SqlResult next
                = NextID("CampaignResult", "ResultID", m_highestResultID, added.ResultID);
            return next ? resultSet.Insert(added) : next;
        }))
        return DatabaseFailed;
    // The ID just committed becomes the highest known, and it is the starting point for the next
    // vote.
    m_highestResultID = added.ResultID;
    return 0;
}

// Deletes every vote of the voter in that campaign in one write. It returns 0 also when the voter
// had no votes.
int CAutoResponseManager::DeleteVoterResults(long campaignID, const QString &voterNum)
{
    auto databaseLock = CResourceHandler::GetInstance()->LockDatabase();
    if (!OpenDatabase(&databaseLock))
        return DatabaseFailed;
    const CCampaignResultSet resultSet(Source());
    return WriteAll(QStringLiteral("deleting the votes of %1").arg(voterNum),
                    [&] { return resultSet.DeleteVoter(campaignID, voterNum); })
               ? 0
               : DatabaseFailed;
}
