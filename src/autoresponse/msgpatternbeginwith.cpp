/*
 * Matches when the text begins with any word of the entry's first value, case ignored.
 */
#include "msgpatternbeginwith.h"

bool CMsgPatternBeginWith::Match(const CMsgPattern &entry, const QString &text) const
{
    return AnyWord(entry,
                   [&](const QString &word) { return text.startsWith(word, Qt::CaseInsensitive); });
}
