#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace vexa::ui {

// Asks where to save an export: a save dialog (object name "exportFileDialog") offering
// "Excel Files (*.xlsx)", which asks before it replaces a file. The path chosen, with ".xlsx"
// added when the name is not a workbook's (any other name would be written as text); empty after
// Cancel.
QString ChooseExportWorkbook(QWidget *parent, const QString &title);

// A success message that names the file written when it is not the one chosen (a workbook
// named ".xls", or with no workbook extension, is written as ".xlsx").
QString SavedAsText(const QString &text, const QString &chosen, const QString &written);

// Writes the header and `count` rows (row(i) gives row i, called on a worker thread: it must not
// touch widgets) to "Sheet1" of the workbook, off the UI thread behind a progress window with
// Cancel. A cancelled or failed export writes nothing. False when nothing was written, with the
// writer's error (empty after Cancel).
bool ExportWorkbookRows(QWidget *parent, const QString &title, const QString &text,
                        const QString &path, const QStringList &header, int count,
                        const std::function<QStringList(int)> &row, QString &error);

} // namespace vexa::ui
