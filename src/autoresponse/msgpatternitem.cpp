#include "msgpatternitem.h"

int CMsgPatternItem::Init(const CMsgPatternDetail &detail)
{
    m_msgPatternID = detail.MsgPatternID;
    m_msgPatternName = detail.MsgPatternName;
    m_requiredParam = detail.RequiredParam;
    return 0;
}

bool CMsgPatternItem::Match(const CMsgPattern &, const QString &) const
{
    return true;
}

QStringList CMsgPatternItem::SplitWords(const QString &value)
{
    QStringList words = value.split(u';');
    // Only the text after the last ";" is dropped when empty; the others stay, even when empty.
    if (words.last().isEmpty())
        words.removeLast();
    return words;
}
