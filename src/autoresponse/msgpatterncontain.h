#pragma once

#include "msgpatternitem.h"

// A word matches when the word occurs anywhere in the text, both turned to lower case.
class CMsgPatternContain : public CMsgPatternItem
{
public:
    bool Match(const CMsgPattern &entry, const QString &text) const override;
};
