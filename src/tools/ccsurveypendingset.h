#pragma once

#include "platform/schema.h"
#include "surveylog.h"

#include <functional>

class CToolsOperation;

// The [CCSurveyPending] table: the survey SMS picked from the call log and waiting for their send
// time or for their job to be taken, so that a restart loses none (their calls are already marked
// taken in the call log). A row leaves the table in the operation that hands its SMS over.
// Every call runs inside the caller's operation.
class CCCSurveyPendingSet
{
public:
    static constexpr const char *Table = "CCSurveyPending";

    static vexa::platform::TableSpec Spec();
    // Every row in the order written, with its PendingID.
    static bool ReadAll(CToolsOperation &op, const std::function<void(CSurveyLog &&)> &onRow);
    // Writes the item under a new PendingID, given back in the item.
    static bool Insert(CToolsOperation &op, CSurveyLog &item);
    static bool Delete(CToolsOperation &op, qint32 pendingID);
};
