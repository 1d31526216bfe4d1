#pragma once

#include <QString>
#include <QStringList>

// One campaign: a named vote, contest or survey with its options in their defined order. Copies
// carry every field and the whole option list.
class CCampaignInfo
{
public:
    CCampaignInfo() = default;
    virtual ~CCampaignInfo() = default;
    CCampaignInfo(const CCampaignInfo &) = default;
    CCampaignInfo &operator=(const CCampaignInfo &) = default;

    // Every field back to its default, no options.
    void Reset() { *this = CCampaignInfo(); }

    // The options as [CampaignInfo] stores them: each followed by ";".
    static QString JoinOptions(const QStringList &options);
    // The stored text back into options: an empty option between two ";" is kept, and a last
    // option without its ";" is read all the same.
    static QStringList SplitOptions(const QString &optionList);

    long CampaignID = 0;
    QString CampaignName; // what vote actions name, compared ignoring case
    QString Description;
    QStringList Options;
    bool TakeOnlyLatest = false; // a voter's new SMS replaces that voter's earlier votes
    quint8 MaxVotesPerSMS = 1;
};
