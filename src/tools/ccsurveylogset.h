#pragma once

#include "platform/schema.h"
#include "surveylog.h"

#include <functional>

class CToolsOperation;

// The [CCSurveyLog] table: one row per survey SMS sent. The database numbers CCSurveyLogID.
// Every call runs inside the caller's operation.
class CCCSurveyLogSet
{
public:
    static constexpr const char *Table = "CCSurveyLog";

    static vexa::platform::TableSpec Spec();
    // The survey's rows in table order (the message stays empty).
    static bool ReadSurvey(CToolsOperation &op, qint32 surveyID,
                           const std::function<void(CSurveyLog &&)> &onRow);
    // The number and send time of every row sent after the moment.
    static bool ReadSentAfter(CToolsOperation &op, const QDateTime &after,
                              const std::function<void(const QString &, const QDateTime &)> &onRow);
    // A row for the item with the given send time; its ID comes from the database.
    static bool Insert(CToolsOperation &op, const CSurveyLog &item, const QDateTime &sentAt);
};
