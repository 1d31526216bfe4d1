#pragma once

#include "campaignresult.h"

#include "platform/database.h"

#include <QString>
#include <vector>

// [CampaignResult]: one row per vote. Every call runs on the calling thread's connection and
// gives the driver's text when the table cannot be used.
class CCampaignResultSet
{
public:
    explicit CCampaignResultSet(QString dataSource);

    vexa::platform::SqlResult EnsureTable() const;
    // highest is raised to the largest ResultID in the table.
    vexa::platform::SqlResult ReadHighestID(long &highest) const;
    // The campaign's votes in insertion order, appended to out.
    vexa::platform::SqlResult ReadCampaign(long campaignID,
                                           std::vector<CCampaignResult> &out) const;
    vexa::platform::SqlResult Insert(const CCampaignResult &result) const;
    vexa::platform::SqlResult SetValidity(long resultID, bool validity) const;
    vexa::platform::SqlResult DeleteCampaign(long campaignID) const;
    // Every vote of the number in the campaign, the number compared ignoring case.
    vexa::platform::SqlResult DeleteVoter(long campaignID, const QString &voterNum) const;

private:
    QString m_dataSource;
};
