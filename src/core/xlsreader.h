#pragma once

#include "core/workbook.h"

#include <QString>

namespace vexa::core {

// Reads every worksheet of a legacy Excel workbook (.xls, BIFF) as text cells, with the same
// texts as ReadXlsxWorkbook gives.
bool ReadXlsFile(const QString &path, Workbook &book, QString &error);

} // namespace vexa::core
