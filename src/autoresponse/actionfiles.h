#pragma once

#include <QString>

// Files the actions name in their parameters (programs, folders, workbooks). A relative name is
// taken in the data folder, the application folder of this program, whatever the working
// directory. Nothing of a received message ever becomes part of such a name.
namespace actionfiles {

// An absolute name as it stands; a relative one inside the data folder.
QString Resolve(const QString &name);

// Whether a workbook can be opened for reading. A ".xls" name also counts when the ".xlsx" that
// the spreadsheet writes in its place exists, since the spreadsheet then reads that one.
bool WorkbookExists(const QString &path);

} // namespace actionfiles
