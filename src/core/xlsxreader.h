#pragma once

#include "core/workbook.h"

#include <QByteArray>
#include <QString>

namespace vexa::core {

// Reads every worksheet of an Office Open XML workbook (.xlsx) as text cells: shared and inline
// strings, numbers, booleans ("TRUE", "FALSE"), error values as shown, dates as
// WorkbookDateText. Formulas give their last computed value. Cells outside columns A:IV and the
// first readRows rows (65536 unless raised, up to kXlsxRows for whole sheets) are left out. A
// file that is not such a workbook gives false and a reason in error.
bool ReadXlsxWorkbook(const QByteArray &bytes, Workbook &book, QString &error,
                      int readRows = kWorkbookRows);
bool ReadXlsxFile(const QString &path, Workbook &book, QString &error);

} // namespace vexa::core
