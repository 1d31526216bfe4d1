#pragma once

#include "eim/queueitems.h"

#include <QDateTime>
#include <QStringList>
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

    const QString &Number() const { return item.Numbers.front(); }
    bool Finished() const { return next >= int(parts.size()); }
};
