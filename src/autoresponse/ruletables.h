#pragma once

#include "actiondetail.h"
#include "msgpatterndetail.h"
#include "rule.h"

#include <QString>
#include <functional>
#include <vector>

// The six tables of the rule store in the main data source: [AutoResponse] with its child tables
// [AutoResponseSender], [AutoResponseMsgPattern] and [AutoResponseAction] (rows tied by
// AutoResponseID), and the kind tables [PatternDetail] and [ActionDetail]. Every call runs on the
// calling thread's connection and reports false when a statement fails.
class CRuleTables
{
public:
    // Creates the tables that are missing and adds the kind rows that are missing by ID.
    static bool EnsureTables(QString *error = nullptr);

    // Every rule with its children, in table order. Senders are read only for rules of
    // SenderType 2. The highest ID read goes to highestID.
    static bool ReadRules(std::vector<CRule> &rules, long &highestID);
    static bool ReadPatternDetails(std::vector<CMsgPatternDetail> &details);
    // Every row, active or not.
    static bool ReadActionDetails(std::vector<CActionDetail> &details);

    // Rows of the rule: the [AutoResponse] row only when withMain is set, then its senders (when
    // SenderType is 2), patterns and actions. Of each entry's values only the first paramCount of
    // its kind are stored; the other columns stay NULL.
    using ParamCount = std::function<int(long kindID)>;
    static bool InsertRule(const CRule &rule, bool withMain, const ParamCount &patternParams,
                           const ParamCount &actionParams);
    static bool UpdateMain(const CRule &rule);
    // The child rows of that ID; the [AutoResponse] row too when withMain is set.
    static bool DeleteRows(long autoResponseID, bool withMain);
};
