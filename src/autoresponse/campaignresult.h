#pragma once

#include <QDateTime>
#include <QString>

// One vote: the option a number chose in a campaign, with the whole SMS it came in.
class CCampaignResult
{
public:
    CCampaignResult(); // processed now, invalid
    virtual ~CCampaignResult() = default;
    CCampaignResult(const CCampaignResult &) = default;
    CCampaignResult &operator=(const CCampaignResult &) = default;

    // IDs 0, texts empty, the time now, invalid.
    void Reset();

    long CampaignID = 0;
    long ResultID = 0; // given when the row is added
    QString OptionName;
    QString VoterNum;
    QString Message;
    QDateTime Time; // when the vote was processed, local time
    bool Validity = false;
};
