#pragma once

#include "campaigninfo.h"

#include "platform/database.h"

#include <QString>
#include <QVariant>
#include <vector>

// [CampaignInfo]: one row per campaign, the options joined into OptionList. Every call runs on
// the calling thread's connection and gives the driver's text when the table cannot be used.
class CCampaignInfoSet
{
public:
    explicit CCampaignInfoSet(QString dataSource);

    vexa::platform::SqlResult EnsureTable() const;
    // Every campaign in insertion order; highest is raised to the largest CampaignID read.
    vexa::platform::SqlResult ReadAll(std::vector<CCampaignInfo> &campaigns, long &highest) const;
    vexa::platform::SqlResult Insert(const CCampaignInfo &info) const;
    // The key of the first row with that CampaignID; an invalid key when there is none.
    vexa::platform::SqlResult FindRow(long campaignID, QVariant &rowKey) const;
    // Every column but CampaignID of that row.
    vexa::platform::SqlResult Update(const QVariant &rowKey, const CCampaignInfo &info) const;
    vexa::platform::SqlResult Delete(const QVariant &rowKey) const;

private:
    QString m_dataSource;
};
