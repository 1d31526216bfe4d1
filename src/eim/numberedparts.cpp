#include "numberedparts.h"

namespace vexa::eim {

QStringList CutIntoNumberedParts(const QString &text, int whole, int part, bool concatenation)
{
    if (concatenation || text.size() <= whole || part <= 0)
        return {text};
    QStringList pieces;
    for (qsizetype from = 0; from < text.size(); from += part)
        pieces << text.mid(from, part);
    QStringList parts;
    for (qsizetype k = 0; k < pieces.size(); ++k)
        parts << QStringLiteral("Msg %1/%2:\r\n").arg(k + 1).arg(pieces.size()) + pieces[k];
    return parts;
}

} // namespace vexa::eim
