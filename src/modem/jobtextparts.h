#pragma once

#include <QString>
#include <QStringList>

namespace vexa::modem {

// What a send job's text becomes before it is queued: the whole text when the modems join long
// messages themselves (concatenation on) or when it fits one SMS of its message type; otherwise
// pieces of the type's part size, each led by "Msg k/n:" and CR LF so the reader can put them in
// order. Lengths are in the unit the text goes out in (septets for 7-bit text); a 7-bit text with a
// character outside the GSM alphabet goes out as UCS2 and is cut by UCS2's limits.
QStringList CutJobText(const QString &text, int dcs, bool concatenation);

// How many SMS one recipient receives for the text: the pieces CutJobText gives, each sent in the
// concatenated parts its length needs when concatenation is on. 0 for an empty text.
int SmsCount(const QString &text, int dcs, bool concatenation);

} // namespace vexa::modem
