#pragma once

#include "msgpatternitem.h"

// A word matches when the first n characters of the text equal the word, case ignored.
class CMsgPatternBeginWith : public CMsgPatternItem
{
public:
    bool Match(const CMsgPattern &entry, const QString &text) const override;
};
