#pragma once

#include "addressbook/user.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace vexa::ui {

// The do-not-call export file as the register reads it: one number per line, CR LF after each,
// UTF-16LE without a byte-order mark. A leading "+65" is removed; any other number starting
// with "+" is left out, and so is a number that ends up empty.
QByteArray DncExportBytes(const std::vector<QString> &mobiles);

// The entries of a do-not-call result text (already decoded): the body after the first "---"
// CR LF and before a later "***"; lines ended by CR LF (what follows the last one is ignored);
// a line with three commas or more gives its first field as the number and, in ContactInfoInt1,
// 1 when its third field is "DNC" (any letter case), else 0. A line without a number is skipped.
std::vector<CUser> ParseDncResults(const QString &text);

} // namespace vexa::ui
