#pragma once

#include "extrecord.h"
#include "platform/database.h"
#include "platform/schema.h"

// Rows of the [External] table whose job is stored in the send queue, kept in [ExternalHandOver]
// of the main database. The job's queue entries (main database) and the row's "taken" mark (the
// extension database) are two commits in two databases: a row is recorded here in the commit that
// queues its job, so a row still waiting after a stop between the two commits is known to be
// queued (or already sent and in the transaction log) and is only marked, never sent again.
// A row is known by its ItemID with its numbers and text: the extension database may number a
// later row with the ID of a deleted one.
class CExternalHandOver
{
public:
    static constexpr const char *Table = "ExternalHandOver";

    static vexa::platform::TableSpec Spec();
    static vexa::platform::SqlResult Create();
    // Inside the transaction that queues the row's job.
    static vexa::platform::SqlResult Record(const CExtRecord &record);
    static vexa::platform::SqlResult IsRecorded(const CExtRecord &record, bool &recorded);
    // Once the row is marked taken it needs no record.
    static vexa::platform::SqlResult Forget(const CExtRecord &record);
};
