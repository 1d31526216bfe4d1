#pragma once

#include "platform/leadingint.h"

#include <QString>
#include <vector>

// The text form of a contact's groups in the table: each GrpID in decimal followed by ";".
namespace vexa::addressbook {

QString FormatGrpIDList(const std::vector<long> &grpIDs);
// Each piece before a ";" is one GrpID (its leading integer, 0 when none); text after the last
// ";" is ignored.
std::vector<long> ParseGrpIDList(const QString &text);
using vexa::platform::LeadingInt;

} // namespace vexa::addressbook
