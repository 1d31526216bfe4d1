/*
 * Matches when the text ends with any word of the entry's first value, case ignored.
 */
#include "msgpatternendwith.h"

bool CMsgPatternEndWith::Match(const CMsgPattern &entry, const QString &text) const
{
    return AnyWord(entry,
                   [&](const QString &word) { return text.endsWith(word, Qt::CaseInsensitive); });
}
