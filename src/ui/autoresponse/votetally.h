#pragma once

#include "autoresponse/campaignresult.h"

#include <QStringList>
#include <vector>

// How the vote result window counts, apart from any window. Option names and voter numbers are
// compared ignoring letter case.
namespace vexa::ui::votes {

// Each option's count, in option order: the valid votes naming it; with ignoreDuplicates each
// number counts once per option. Votes for no option of the campaign count nowhere; two options
// equal but for letter case each count the votes for either. One pass over the votes, so tens of
// thousands of votes count at once.
std::vector<long> CountVotes(const QStringList &options,
                             const std::vector<CCampaignResult> &results, bool ignoreDuplicates);

// The numbers of every valid vote for any of the options, in vote order, once per vote.
QStringList VotersOf(const std::vector<CCampaignResult> &results, const QStringList &options);

// The numbers without repeats (equal ignoring letter case), first occurrences in their order.
QStringList DistinctNumbers(const QStringList &numbers);

} // namespace vexa::ui::votes
