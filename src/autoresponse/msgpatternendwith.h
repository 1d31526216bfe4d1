#pragma once

#include "msgpatternitem.h"

// A word matches when the last n characters of the text equal the word, case ignored.
class CMsgPatternEndWith : public CMsgPatternItem
{
public:
    bool Match(const CMsgPattern &entry, const QString &text) const override;
};
