#pragma once

#include "ccsurveyinfo.h"
#include "platform/schema.h"

#include <functional>

class CToolsOperation;

// The [CCSurvey] table: one row per survey definition, its 35 columns the fields of
// CCCSurveyInfo. Every call runs inside the caller's operation; "first" means first in the order
// of the table.
class CCCSurveySet
{
public:
    static constexpr const char *Table = "CCSurvey";
    static constexpr const char *KeyColumn = "CCSurveyID";

    static vexa::platform::TableSpec Spec();
    // Every row, in table order.
    static bool ReadAll(CToolsOperation &op, const std::function<void(CCCSurveyInfo &&)> &onRow);
    // All 35 columns.
    static bool Insert(CToolsOperation &op, const CCCSurveyInfo &survey);
    // Every column from CCSurveyName to TimeTo7 of the first row with the survey's ID.
    static bool UpdateFirst(CToolsOperation &op, const CCCSurveyInfo &survey);
    static bool DeleteFirst(CToolsOperation &op, qint32 surveyID);
    static bool SetLastRetrieveDateFirst(CToolsOperation &op, qint32 surveyID,
                                         const QDateTime &when);
};
