#pragma once

#include "msgpattern.h"
#include "msgpatterndetail.h"

#include <QString>
#include <QStringList>

// The base of the pattern kinds. One object serves every rule entry of its kind and holds nothing
// that changes while matching.
class CMsgPatternItem
{
public:
    CMsgPatternItem() = default;
    virtual ~CMsgPatternItem() = default;
    CMsgPatternItem(const CMsgPatternItem &) = delete;
    CMsgPatternItem &operator=(const CMsgPatternItem &) = delete;

    virtual int Init(const CMsgPatternDetail &detail);
    virtual void CleanUp() {}
    virtual long GetMsgPatternID() const { return m_msgPatternID; }
    // Whether the text matches the entry; the base matches every text.
    virtual bool Match(const CMsgPattern &entry, const QString &text) const;

    // The alternative words of a pattern value: every text before a ";" (empty ones included),
    // and the text after the last ";" when it is not empty. Nothing is trimmed.
    static QStringList SplitWords(const QString &value);

protected:
    // Splits the entry's first value and asks wordMatches of each word in turn.
    template <class Test> static bool AnyWord(const CMsgPattern &entry, Test wordMatches)
    {
        // An empty word is found in every text, also in an empty one.
        for (const QString &word : SplitWords(entry.Param(0)))
            if (word.isEmpty() || wordMatches(word))
                return true;
        return false;
    }

    long m_msgPatternID = 0;
    QString m_msgPatternName;
    quint8 m_requiredParam = 0;
};
