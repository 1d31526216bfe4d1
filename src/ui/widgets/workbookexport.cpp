/*
 * Picks a workbook path for an export, words the saved message, and writes rows to the workbook on
 * a worker thread behind a progress window. The sheet is filled inside a transaction, and Cancel
 * or a failed row returns before Commit.
 */
#include "workbookexport.h"

#include "backgroundwork.h"
#include "core/spreadsheet.h"
#include "pickerfolder.h"

#include <QDir>
#include <QFileDialog>

namespace vexa::ui {

QString ChooseExportWorkbook(QWidget *parent, const QString &title)
{
    QFileDialog chooser(parent, title);
    chooser.setObjectName(QStringLiteral("exportFileDialog"));
    chooser.setAcceptMode(QFileDialog::AcceptSave);
    chooser.setNameFilters(
        {QStringLiteral("Excel Files (*.xlsx)"), QStringLiteral("All Files (*)")});
    chooser.setDefaultSuffix(QStringLiteral("xlsx"));
    // An empty list means the dialog was cancelled.
    const QStringList chosen = RunFileDialog(chooser);
    if (chosen.isEmpty())
        return {};
    QString path = chosen.front();
    if (!CSpreadSheet::IsWorkbookName(path))
        path += QStringLiteral(".xlsx");
    return path;
}

QString SavedAsText(const QString &text, const QString &chosen, const QString &written)
{
    if (written == chosen)
        return text;
    return text
           + QStringLiteral("\nThe file was saved as %1.").arg(QDir::toNativeSeparators(written));
}

bool ExportWorkbookRows(QWidget *parent, const QString &title, const QString &text,
                        const QString &path, const QStringList &header, int count,
                        const std::function<QStringList(int)> &row, QString &error)
{
    bool written = false;
    const bool finished = RunWithProgress(parent, title, text, [&](WorkProgress &progress) {
        // This is one step more than there are rows, and SetDone reports at most count, so the bar
        // stops short of full while Commit runs.
        progress.SetTotal(count + 1);
        CSpreadSheet sheet(path, QStringLiteral("Sheet1"), true);
        sheet.BeginTransaction();
        if (!sheet.AddHeaders(header, false)) {
            error = sheet.GetLastError();
            return;
        }
        for (int i = 0; i < count; ++i) {
            if (progress.Cancelled())
                return; // nothing is written
            // Sheet row 1 holds the header, so row i goes to sheet row i+2.
            if (!sheet.AddRow(row(i), i + 2)) {
                error = sheet.GetLastError();
                return;
            }
            progress.SetDone(i + 1);
        }
        written = sheet.Commit();
        if (!written)
            error = sheet.GetLastError();
    });
    // Both the run finishing and the commit succeeding are needed; Cancel leaves written false.
    return finished && written;
}

} // namespace vexa::ui
