/*
 * Counts valid votes per campaign option and lists their voters, matching option names and voter
 * numbers by case folding. OptionPlaces maps each folded name to every index where it appears.
 * Options that differ only in case therefore share one entry, and each of them receives the vote.
 * CountVotes makes one pass over the votes using that map; VotersOf uses it only to test
 * membership.
 */
#include "votetally.h"

#include <QHash>
#include <QSet>

namespace vexa::ui::votes {

namespace {

// Where each option stands, by its name ignoring case.
QHash<QString, std::vector<int>> OptionPlaces(const QStringList &options)
{
    // For options {"Yes", "yes", "No"}, this gives "yes" → {0, 1} and "no" → {2}.
    QHash<QString, std::vector<int>> places;
    for (int i = 0; i < options.size(); ++i)
        places[options[i].toCaseFolded()].push_back(i);
    return places;
}

} // namespace

std::vector<long> CountVotes(const QStringList &options,
                             const std::vector<CCampaignResult> &results, bool ignoreDuplicates)
{
    std::vector<long> counts(size_t(options.size()), 0);
    const QHash<QString, std::vector<int>> places = OptionPlaces(options);
    // The per-option sets of voter numbers are allocated only when duplicates are ignored.
    std::vector<QSet<QString>> counted(ignoreDuplicates ? size_t(options.size()) : 0);
    for (const CCampaignResult &vote : results) {
        if (!vote.Validity)
            continue;
        const auto found = places.constFind(vote.OptionName.toCaseFolded());
        if (found == places.constEnd())
            continue;
        // Example: with ignoreDuplicates, a vote "Yes" from "A1" and then a vote "yes" from "a1"
        // add 1 to option 0, not 2.
        const QString voter = ignoreDuplicates ? vote.VoterNum.toCaseFolded() : QString();
        for (int option : *found) {
            if (ignoreDuplicates) {
                QSet<QString> &voters = counted[size_t(option)];
                if (voters.contains(voter))
                    continue;
                voters.insert(voter);
            }
            ++counts[size_t(option)];
        }
    }
    return counts;
}

QStringList VotersOf(const std::vector<CCampaignResult> &results, const QStringList &options)
{
    const QHash<QString, std::vector<int>> places = OptionPlaces(options);
    QStringList voters;
    for (const CCampaignResult &vote : results)
        if (vote.Validity && places.contains(vote.OptionName.toCaseFolded()))
            voters << vote.VoterNum;
    return voters;
}

QStringList DistinctNumbers(const QStringList &numbers)
{
    QSet<QString> seen;
    QStringList distinct;
    for (const QString &number : numbers)
        if (const QString key = number.toCaseFolded(); !seen.contains(key)) {
            seen.insert(key);
            distinct << number;
        }
    return distinct;
}

} // namespace vexa::ui::votes
