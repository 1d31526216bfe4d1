/*
 * Cuts a text too long for one SMS into pieces, measuring each piece with the codec's length
 * functions.
 */
#include "numberedparts.h"

#include "modem/codec/smslength.h"

namespace vexa::eim {

using vexa::smscodec::FittingPrefix;
using vexa::smscodec::SmsLength;

QStringList CutIntoNumberedParts(const QString &text, int coding, int whole, int part,
                                 bool concatenation)
{
    if (concatenation || SmsLength(text, coding) <= whole || part <= 0)
        return {text};
    QStringList pieces;
    // Each piece is the longest prefix of the rest that fits in part units: a 200-unit text with
    // part 153 gives pieces of 153 and 47.
    for (qsizetype from = 0; from < text.size();) {
        const qsizetype take = FittingPrefix(QStringView(text).mid(from), coding, part);
        pieces << text.mid(from, take);
        from += take;
    }
    QStringList parts;
    for (qsizetype k = 0; k < pieces.size(); ++k)
        parts << QStringLiteral("Msg %1/%2:\r\n").arg(k + 1).arg(pieces.size()) + pieces[k];
    return parts;
}

} // namespace vexa::eim
