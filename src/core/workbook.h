#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A workbook as the spreadsheet sees it: named sheets of text cells. The readers fill it from a
// file, the writer saves it whole.
namespace vexa::core {

struct WorkbookSheet
{
    QString name;
    QList<QStringList> rows; // top row first; a row holds its cells from column A on
};

struct Workbook
{
    QList<WorkbookSheet> sheets;

    // Sheet names are unique without regard to case, as the spreadsheet programs keep them.
    WorkbookSheet *Find(const QString &name);
    const WorkbookSheet *Find(const QString &name) const;
};

// The part of a sheet the spreadsheet reads: columns A to IV, rows 1 to 65536.
constexpr int kWorkbookColumns = 256;
constexpr int kWorkbookRows = 65536;

// Cell values as text, the way the database view of a sheet gives them: numbers with up to 15
// significant digits ("123", "1.5"), dates and times as "yyyy-MM-dd hh:mm:ss".
QString WorkbookNumberText(double value);
QString WorkbookDateText(double serial); // days since 30 Dec 1899, the fraction is the time

// Places a cell at a zero-based position, growing the rows as needed. Cells outside the read
// range are dropped.
void PutWorkbookCell(WorkbookSheet &sheet, qint64 row, qint64 column, const QString &text);

} // namespace vexa::core
