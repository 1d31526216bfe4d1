/*
 * Converts a contact's group list to and from its stored text, in which every GrpID ends with a
 * semicolon.
 */
#include "grpidlist.h"

namespace vexa::addressbook {

QString FormatGrpIDList(const std::vector<long> &grpIDs)
{
    QString text;
    for (long id : grpIDs)
        text += QString::number(id) + QLatin1Char(';');
    return text;
}

std::vector<long> ParseGrpIDList(const QString &text)
{
    std::vector<long> ids;
    qsizetype start = 0;
    // Splits at each ';': "3;x;5" gives {3, 0}, because the trailing 5 has no ';' after it.
    for (qsizetype end = text.indexOf(QLatin1Char(';')); end >= 0;
         end = text.indexOf(QLatin1Char(';'), start)) {
        ids.push_back(LeadingInt(text.mid(start, end - start)));
        start = end + 1;
    }
    return ids;
}

} // namespace vexa::addressbook
