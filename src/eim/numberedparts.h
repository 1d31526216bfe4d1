#pragma once

#include <QString>
#include <QStringList>

namespace vexa::eim {

// A text as it goes out when the phones do not join long messages: whole when concatenation is on
// or it fits in `whole` units; otherwise pieces of at most `part` units, each led by "Msg k/n:" and
// CR LF so the reader can put them in order. Units are those of the coding the text goes out in
// (septets for 7-bit text, where a character of the extension table takes two; octets for 8-bit
// data; UTF-16 units for UCS2); a piece never ends inside an escape pair or a surrogate pair.
QStringList CutIntoNumberedParts(const QString &text, int coding, int whole, int part,
                                 bool concatenation);

} // namespace vexa::eim
