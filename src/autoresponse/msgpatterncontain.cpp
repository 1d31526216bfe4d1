/*
 * Matches when any word of the entry's first value occurs in the text, comparing lower-cased
 * copies.
 */
#include "msgpatterncontain.h"

bool CMsgPatternContain::Match(const CMsgPattern &entry, const QString &text) const
{
    const QString lowerText = text.toLower();
    return AnyWord(entry, [&](const QString &word) { return lowerText.contains(word.toLower()); });
}
