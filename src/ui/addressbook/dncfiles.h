#pragma once

#include "addressbook/user.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace vexa::ui {

// The do-not-call export file as the register reads it (one number per line, CR LF after each,
// UTF-16LE without a byte-order mark) and the numbers it leaves out. The register knows local
// numbers only: a number of the address book's country (DefaultAreaCode) is written as that
// country writes it at home ("+46701234567" as "0701234567", numberform.h), and any other number
// starting with "+" is left out; so is a number with nothing after the area code. Numbers
// without "+" are written as they stand. Empty mobiles are no numbers and are skipped without a
// count.
struct DncExport
{
    QByteArray bytes;
    int otherCountries = 0; // "+" numbers without the area code
    int noDigits = 0;       // the area code alone
};
DncExport MakeDncExport(const std::vector<QString> &mobiles, const QString &areaCode);
// The success message with the numbers left out and why.
QString DncExportMessage(const DncExport &done, const QString &areaCode);

// The entries of a do-not-call result text (already decoded): the body after the first "---"
// CR LF and before a later "***"; lines ended by CR LF (what follows the last one is ignored);
// a line with three commas or more gives its first field as the number and, in ContactInfoInt1,
// 1 when its third field is "DNC" (any letter case), else 0. A line without a number is skipped.
// A number written the national way of the area code's country loses its trunk prefix
// ("0701234567" -> "701234567"), so its last digits match the mobile stored with the code.
std::vector<CUser> ParseDncResults(const QString &text, const QString &areaCode = {});

} // namespace vexa::ui
