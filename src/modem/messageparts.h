#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace vexa::modem {

// What one part may hold by coding (1 8-bit data, 2 UCS2, any other 7-bit), in the coding's unit
// (septets, octets, UTF-16 units): the longest text sent whole, and the size of the pieces a longer
// text is cut into when a concatenation header takes room.
int SinglePartLimit(int coding);
int ConcatPartLength(int coding);

// The parts one recipient's text is sent in, in the coding it goes out in: with concatenation on
// and the text over the single limit, the fewest pieces of at most the part length, cut from the
// front, never through an escape pair or a surrogate pair; otherwise the whole text.
QStringList SplitIntoParts(const QString &text, int coding, bool supportConcat);

// The sizes of the concatenated groups n parts go out in, at most maxPerGroup parts each. A limit
// below 1 counts as 1.
std::vector<int> GroupSizes(int partCount, int maxPerGroup);

// A text begun from a SIM and sent again whole from another: "SIM 240071234567890, which sent
// its first part" ("its first 2 parts"), and the reason its failed row on that SIM gives,
// "not finished: <begun>, <why>; the whole message is sent again from another SIM".
QString BegunFrom(const QString &imsi, int partsSent);
QString NotFinishedReason(const QString &begun, const QString &why);

} // namespace vexa::modem
