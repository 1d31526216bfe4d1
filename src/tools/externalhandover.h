#pragma once

#include "extrecord.h"
#include "platform/database.h"
#include "platform/schema.h"

#include <QString>

// The hand-over of one [External] row: its job's queue entries (main database) and the row's
// "taken" mark (the extension database) are two commits in two databases. Each hand-over has an
// ID of its own and leaves two records of it:
// - in [ExternalHandOver] of the main database, with the row's ItemID, numbers and text, in the
//   commit that queues the job: the row's job is queued (or already sent and in the transaction
//   log);
// - in [ExternalHandOverMark] of the extension database, in the commit that marks the row taken.
// Both are removed once the row is marked. A stop between the two commits leaves the row waiting
// with a record whose mark is missing: the next pass knows the row's job is queued and only marks
// it. A stop after the mark but before the removal leaves a record whose mark is there: it
// answered for its row, which is taken, and a later row with the same ItemID, numbers and text (an
// application that reuses IDs) is a new row and is sent.
class CExternalHandOver
{
public:
    static constexpr const char *Table = "ExternalHandOver";
    static constexpr const char *MarkTable = "ExternalHandOverMark";

    static vexa::platform::TableSpec Spec();
    static vexa::platform::TableSpec MarkSpec();
    // Both tables (a record table of an earlier version gains its HandOverID column).
    static vexa::platform::SqlResult Create();
    // A new hand-over ID, unique among every program's hand-overs.
    static QString NewID();
    // Inside the transaction that queues the row's job.
    static vexa::platform::SqlResult Record(const CExtRecord &record, const QString &handOverID);
    // Inside the transaction that marks the row taken.
    static vexa::platform::SqlResult Mark(const QString &handOverID);
    // The hand-over of this row whose job was queued and whose mark is missing, in *handOverID
    // (found tells whether there is one). A record whose mark is there answered for an earlier
    // row: it is removed on the way.
    static vexa::platform::SqlResult FindUnmarked(const CExtRecord &record, bool &found,
                                                  QString &handOverID);
    // Once the row is marked the hand-over needs no records: the main database's first, so a
    // stop between the two removals leaves only a mark that no record names.
    static vexa::platform::SqlResult Forget(const CExtRecord &record, const QString &handOverID);
};
