#pragma once

#include "eim/queueitems.h"
#include "platform/database.h"

#include <vector>

// Received SMS whose rules have not run yet, kept in the table [RulesPending] of the main data
// source. A modem writes the mark in the transaction that records the SMS; the rule loop removes
// it in the transaction that queues the replies of the SMS's rules. What a kill leaves marked is
// run at the next start, once.
class CRulesPending
{
public:
    struct Entry
    {
        long mark = 0; // the TransactionID of the SMS's incoming row
        SMS_RCV_ITEM item;
    };

    // Creates the table when missing.
    static vexa::platform::SqlResult EnsureTable();
    // Inside the caller's transaction: the mark of one recorded SMS.
    static vexa::platform::SqlResult Add(long mark, const SMS_RCV_ITEM &item);
    // Inside the caller's transaction too, so the replies the rules queued go with it.
    static vexa::platform::SqlResult Done(long mark);
    // The lock the rules of one marked SMS run under.
    static QString LockName() { return QStringLiteral("RulesPending"); }
    // Every mark left, oldest first.
    static vexa::platform::SqlResult Load(std::vector<Entry> &out);
};
