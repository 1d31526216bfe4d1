#pragma once

#include <QString>

// What the rule editor's list shows of a rule.
class CRuleSummary
{
public:
    long AutoResponseID = 0;
    QString AutoResponseName;
};
