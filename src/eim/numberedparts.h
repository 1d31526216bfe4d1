#pragma once

#include <QString>
#include <QStringList>

namespace vexa::eim {

// A text as it goes out when the phones do not join long messages: whole when concatenation is on
// or it fits in `whole` units; otherwise pieces of `part` units, each led by "Msg k/n:" and CR LF
// so the reader can put them in order. Lengths are in UTF-16 units, as the modem counts them.
QStringList CutIntoNumberedParts(const QString &text, int whole, int part, bool concatenation);

} // namespace vexa::eim
