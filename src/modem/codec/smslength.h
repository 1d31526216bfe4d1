#pragma once

#include <QStringView>

// How long a text is in the unit its coding sends it in, and where it may be cut, so every place
// that measures or cuts a message counts the way the network does: 7-bit texts in septets (a
// character of the extension table, such as the euro sign, takes two), 8-bit data in octets and
// UCS2 in UTF-16 units.
namespace vexa::smscodec {

enum SmsCoding
{
    Gsm7Coding = 0,
    Data8Coding = 1,
    Ucs2Coding = 2
};

// The coding a text goes out in: a 7-bit text holding a character outside the GSM alphabet goes as
// UCS2, which can carry it; any other coding stays (any value but 1 and 2 is 7-bit).
int EffectiveCoding(QStringView text, int coding);

// The length of the text in its coding's unit; a character the 7-bit alphabet lacks counts one.
int SmsLength(QStringView text, int coding);

// How many characters from the front fit in `limit` units: never half of an escape pair (both are
// one character here) nor half of a surrogate pair. At least one character when the text is not
// empty, so a cut always moves on.
qsizetype FittingPrefix(QStringView text, int coding, int limit);

} // namespace vexa::smscodec
