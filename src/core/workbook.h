#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// A workbook as the spreadsheet sees it: named sheets of text cells. The readers fill it from a
// file, the writer saves it whole.
namespace vexa::core {

// The part of a sheet the spreadsheet reads: columns A to IV, rows 1 to 65536.
constexpr int kWorkbookColumns = 256;
constexpr int kWorkbookRows = 65536;
// The whole grid of an Office Open XML sheet: columns A to XFD, rows 1 to 1048576.
constexpr int kXlsxColumns = 16384;
constexpr int kXlsxRows = 1048576;

// A cell that holds a number, a date or a truth value rather than text.
struct WorkbookValue
{
    enum Kind
    {
        Number,
        Date,
        Boolean
    } kind
        = Number;
    double value = 0; // a date counts days since 30 Dec 1899; a truth value is 0 or 1

    QString Text() const; // how the spreadsheet reads it
};

struct WorkbookSheet
{
    QString name;
    QList<QStringList> rows; // top row first; a row holds its cells from column A on
    // The cells read as numbers, dates or truth values, by CellKey. A workbook written again
    // keeps them so, as long as their text in rows is unchanged.
    QHash<qint64, WorkbookValue> values;
    // The cells beyond the part the spreadsheet reads, by CellKey: not part of its table, but
    // written back with the workbook, so that other data in the file is not lost.
    QMap<qint64, QString> outside;
    // How many rows count as the read part; a reader of whole sheets raises it to kXlsxRows.
    int readRows = kWorkbookRows;

    static qint64 CellKey(qint64 row, qint64 column) { return row * kXlsxColumns + column; }
};

struct Workbook
{
    QList<WorkbookSheet> sheets;

    // Sheet names are unique without regard to case, as the spreadsheet programs keep them.
    WorkbookSheet *Find(const QString &name);
    const WorkbookSheet *Find(const QString &name) const;
};

// Cell values as text, the way the database view of a sheet gives them: numbers with up to 15
// significant digits ("123", "1.5"), dates and times as "yyyy-MM-dd hh:mm:ss".
QString WorkbookNumberText(double value);
QString WorkbookDateText(double serial); // days since 30 Dec 1899, the fraction is the time

// Places a cell at a zero-based position, growing the rows as needed. Empty cells are left out;
// cells beyond the read range go to the sheet's outside cells, cells beyond the grid nowhere.
void PutWorkbookCell(WorkbookSheet &sheet, qint64 row, qint64 column, const QString &text);
void PutWorkbookValue(WorkbookSheet &sheet, qint64 row, qint64 column, WorkbookValue value);

} // namespace vexa::core
