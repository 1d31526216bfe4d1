#pragma once

#include <QString>

// An option found in an SMS: the number of the word (from 0) at which it first stands. Options
// sort by that position alone.
class CCampaignOption
{
public:
    bool operator<(const CCampaignOption &other) const { return Position < other.Position; }

    int Position = -1;
    QString Option; // as the campaign defines it
};
