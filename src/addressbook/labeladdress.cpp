/*
 * Cuts an address into the lines of a 1029 label, at blanks where it can.
 */
#include "labeladdress.h"

namespace vexa::addressbook {

QStringList Wrap1029Address(const QString &address)
{
    constexpr qsizetype Whole = 35, LineMax = 34;
    QStringList lines;
    QString rest = address;
    while (rest.size() > Whole) {
        qsizetype taken = 0;
        // Takes whole words while they end by character 34. Example: a 30-character word, a blank
        // and 10 more characters give a first line of 31 characters and a second of 10.
        for (;;) {
            const qsizetype blank = rest.indexOf(QLatin1Char(' '), taken);
            const qsizetype wordEnd = blank < 0 ? rest.size() : blank + 1;
            if (wordEnd > LineMax)
                break;
            taken = wordEnd;
        }
        if (taken == 0)
            taken = LineMax; // a word too long for any line
        lines << rest.left(taken);
        rest = rest.mid(taken);
    }
    lines << rest;
    return lines;
}

} // namespace vexa::addressbook
