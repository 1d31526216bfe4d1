#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace vexa::modem {

// Characters one part may hold by coding (1 8-bit data, 2 UCS2, any other 7-bit): the longest
// text sent whole, and the length of the pieces a longer text is cut into.
int SinglePartLimit(int dcs);
int ConcatPartLength(int dcs);

// The parts one recipient's text is sent in: with concatenation on and the text over the single
// limit, pieces of the part length cut from the front; otherwise the whole text.
QStringList SplitIntoParts(const QString &text, int dcs, bool supportConcat);

// The sizes of the concatenated groups n parts go out in, at most maxPerGroup parts each. A limit
// below 1 counts as 1.
std::vector<int> GroupSizes(int partCount, int maxPerGroup);

} // namespace vexa::modem
