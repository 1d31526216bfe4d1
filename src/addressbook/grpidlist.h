#pragma once

#include <QString>
#include <vector>

// The text form of a contact's groups in the table: each GrpID in decimal followed by ";".
namespace vexa::addressbook {

QString FormatGrpIDList(const std::vector<long> &grpIDs);
// Each piece before a ";" is one GrpID (its leading integer, 0 when none); text after the last
// ";" is ignored.
std::vector<long> ParseGrpIDList(const QString &text);
// The leading decimal integer of a text: optional blanks and sign, then digits; 0 when none.
// Values beyond 32 bits saturate.
long LeadingInt(const QString &text);

} // namespace vexa::addressbook
