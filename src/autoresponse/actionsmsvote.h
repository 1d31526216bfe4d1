#pragma once

#include "actionitem.h"
#include "campaignoption.h"

#include <QStringList>
#include <vector>

// "SMS Vote/Contest/Survey": counts the options an SMS names as votes in the campaign the entry
// names (value 1, case ignored; the first campaign of that name). A campaign that keeps only the
// latest SMS of each number first drops that number's earlier votes. Nothing is replied.
class CActionSMSVote : public CActionItem
{
public:
    void Execute(const CAction &entry, SMS_RCV_ITEM &item, const QString &senderNumber) override;

    // The words of a text: runs of characters other than blank, ",", ".", tab and line feed. A
    // carriage return belongs to its word.
    static QStringList SplitWords(const QString &text);
    // Each option at the first word equal to it (case ignored), in the order the options first
    // stand in the text; an option not found, or only inside a longer word, gives nothing.
    static std::vector<CCampaignOption> FindOptions(const QStringList &options,
                                                    const QString &text);
};
