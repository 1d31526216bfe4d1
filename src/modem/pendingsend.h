#pragma once

#include "eim/queueitems.h"

#include <QDateTime>
#include <QStringList>
#include <algorithm>
#include <vector>

// One recipient's message on its way through a modem: its parts as they go out and how far it
// got. A part that was refused for now waits here until its next try is due, and a part that
// never reached the modem (the line was not ready) waits for the modem, so the parts already sent
// are not sent again and the concatenated parts keep their reference.
struct PendingSend
{
    SMS_ITEM item;               // Numbers holds this one recipient
    QStringList parts;           // personalised and cut
    char coding = 0;             // the coding the parts go out in
    std::vector<int> groups;     // the sizes of the concatenated groups
    std::vector<int> references; // each group's reference, taken when its first part goes
    int next = 0;                // the part to send next
    int retries = 0;             // temporary refusals of that part so far
    QDateTime due;               // not tried before this; null: at once
    bool success = true;         // no part failed
    bool unconfirmed = false;    // every part that failed was written and never answered
    bool handedOn = false;       // started again whole from another SIM: not this modem's now

    const QString &Number() const { return item.Numbers.front(); }
    bool Finished() const { return next >= int(parts.size()); }
    // The group of the part (from 0), and the part's sequence number in it (from 1).
    int GroupOf(int part, int &sequence) const
    {
        int group = 0;
        sequence = part + 1;
        while (size_t(group) < groups.size() && sequence > groups[size_t(group)])
            sequence -= groups[size_t(group++)];
        return group;
    }
    // The reference of the next part's group when parts of that group went already; -1 when the
    // next part opens its group (or none is left).
    int BegunReference() const
    {
        int sequence = 0;
        const int group = GroupOf(next, sequence);
        return sequence > 1 && size_t(group) < references.size() ? references[size_t(group)] : -1;
    }
    // Goes on from where the item's earlier run stopped: the parts it sent are done, the group
    // it had begun keeps its reference, and the part due next keeps the tries it had.
    void ResumeFromItem()
    {
        retries = item.Refusals;
        if (item.PartsSent <= 0)
            return;
        next = std::min(item.PartsSent, int(parts.size()));
        int sequence = 0;
        const int group = GroupOf(next, sequence);
        references.assign(size_t(group), 0); // the groups before are done
        if (sequence > 1 && item.ConcatReference >= 0)
            references.push_back(item.ConcatReference);
    }
};
