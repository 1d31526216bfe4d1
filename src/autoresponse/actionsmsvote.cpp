/*
 * Finds the campaign named by the entry, splits the SMS into words and matches the campaign's
 * options against them. It stores up to MaxVotesPerSMS results, one for each option found. Storage
 * failures are logged and not retried.
 */
#include "actionsmsvote.h"

#include "autoresponsemanager.h"
#include "core/resourcehandler.h"
#include "platform/clock.h"

#include <algorithm>

namespace {

bool IsSeparator(QChar c)
{
    return c == u' ' || c == u',' || c == u'.' || c == u'\t' || c == u'\n';
}

} // namespace

QStringList CActionSMSVote::SplitWords(const QString &text)
{
    QStringList words;
    QString word;
    // Runs of separators give no empty words: "yes,, no" gives "yes" and "no".
    for (const QChar c : text) {
        if (!IsSeparator(c)) {
            word += c;
        } else if (!word.isEmpty()) {
            words << word;
            word.clear();
        }
    }
    // The last word has no separator after it, so it is added here.
    if (!word.isEmpty())
        words << word;
    return words;
}

std::vector<CCampaignOption> CActionSMSVote::FindOptions(const QStringList &options,
                                                         const QString &text)
{
    const QStringList words = SplitWords(text);
    std::vector<CCampaignOption> found;
    for (const QString &option : options) {
        // Only the first occurrence counts, and only a whole word equal to the option in every
        // letter apart from case.
        const auto word = std::find_if(words.begin(), words.end(), [&](const QString &each) {
            return each.compare(option, Qt::CaseInsensitive) == 0;
        });
        if (word != words.end())
            found.push_back({int(word - words.begin()), option});
    }
    // Options found at one word (an option listed twice) keep the campaign's order.
    std::stable_sort(found.begin(), found.end());
    return found;
}

void CActionSMSVote::Execute(const CAction &entry, SMS_RCV_ITEM &item, const QString &senderNumber)
{
    CResourceHandler *handler = CResourceHandler::GetInstance();
    CAutoResponseManager *manager = handler->GetAutoResponseManager();
    // Without a manager the SMS casts no vote.
    if (!manager)
        return;
    const QString name = entry.Param(0);
    std::vector<CCampaignInfo> campaigns;
    manager->GetCampaignList(campaigns);
    const auto campaign
        = std::find_if(campaigns.begin(), campaigns.end(), [&](const CCampaignInfo &each) {
              return each.CampaignName.compare(name, Qt::CaseInsensitive) == 0;
          });
    if (campaign == campaigns.end())
        return;

    // A true result counts as a failure: it is logged, and the new votes are still stored next to
    // the old ones.
    if (campaign->TakeOnlyLatest && manager->DeleteVoterResults(campaign->CampaignID, senderNumber))
        handler->Log(CDebugTool::Attention,
                     QStringLiteral("Vote of %1 in campaign %2: the earlier votes were not deleted")
                         .arg(senderNumber, campaign->CampaignName));

    const std::vector<CCampaignOption> found = FindOptions(campaign->Options, item.Message);
    // One result is reused for each option; only OptionName changes, so every vote from one SMS
    // shares its time and text.
    CCampaignResult vote;
    vote.CampaignID = campaign->CampaignID;
    vote.VoterNum = senderNumber;
    vote.Message = item.Message;
    vote.Time = vexa::platform::Clock::Now();
    vote.Validity = true;
    // With 3 options found and MaxVotesPerSMS 2, only the first two found are stored; a limit of 0
    // stores none.
    const size_t count = std::min(found.size(), size_t(campaign->MaxVotesPerSMS));
    for (size_t i = 0; i < count; ++i) {
        vote.OptionName = found[i].Option;
        if (manager->AddCampaignResult(vote))
            handler->Log(CDebugTool::Attention,
                         QStringLiteral("Vote of %1 for %2 in campaign %3 lost: not stored")
                             .arg(senderNumber, vote.OptionName, campaign->CampaignName));
    }
}
