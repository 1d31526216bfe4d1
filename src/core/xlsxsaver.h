#pragma once

#include "core/workbook.h"

#include <QString>

namespace vexa::core {

// Writes the workbook as an Office Open XML file (.xlsx), sheets in their order, cells as text
// except those still holding the number, date or truth value they were read with. The file is
// replaced in one step (see ReplaceFileContents): a failure leaves the old one. False with a reason
// in error when the workbook cannot be written (a sheet name Excel does not allow, a text that is
// too long, no room on the disk, ...).
bool SaveXlsxFile(const QString &path, const Workbook &book, QString &error);

} // namespace vexa::core
