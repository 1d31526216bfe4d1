/*
 * Places cells into a WorkbookSheet for every reader: text goes to rows or to outside, and a typed
 * cell is also kept by CellKey in values, so the writer can keep its type while its text is
 * unchanged. Find and the text forms of values serve the same readers.
 */
#include "workbook.h"

#include <QDateTime>
#include <cmath>

namespace vexa::core {

WorkbookSheet *Workbook::Find(const QString &name)
{
    for (WorkbookSheet &sheet : sheets)
        if (sheet.name.compare(name, Qt::CaseInsensitive) == 0)
            return &sheet;
    return nullptr;
}

const WorkbookSheet *Workbook::Find(const QString &name) const
{
    // Reuses the non-const search; the first sheet whose name matches without regard to case is
    // returned.
    return const_cast<Workbook *>(this)->Find(name);
}

QString WorkbookNumberText(double value)
{
    return QString::number(value, 'g', 15);
}

QString WorkbookDateText(double serial)
{
    if (!std::isfinite(serial) || serial < -693593 || serial > 2958466) // years 1 to 9999
        return WorkbookNumberText(serial);
    // Rounds to whole seconds from the 1899-12-30 midnight base: 1.5 gives 129600 seconds, so
    // "1899-12-31 12:00:00".
    const qint64 seconds = std::llround(serial * 86400.0);
    const QDateTime zero(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
    return zero.addSecs(seconds).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

QString WorkbookValue::Text() const
{
    switch (kind) {
    case Date:
        return WorkbookDateText(value);
    case Boolean:
        return value != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    default:
        return WorkbookNumberText(value);
    }
}

void PutWorkbookValue(WorkbookSheet &sheet, qint64 row, qint64 column, WorkbookValue value)
{
    if (row < 0 || row >= kXlsxRows || column < 0 || column >= kXlsxColumns)
        return;
    PutWorkbookCell(sheet, row, column, value.Text());
    sheet.values.insert(WorkbookSheet::CellKey(row, column), value);
}

void PutWorkbookCell(WorkbookSheet &sheet, qint64 row, qint64 column, const QString &text)
{
    if (text.isEmpty() || row < 0 || row >= kXlsxRows || column < 0 || column >= kXlsxColumns)
        return;
    if (row >= sheet.readRows || column >= kWorkbookColumns) {
        sheet.outside.insert(WorkbookSheet::CellKey(row, column), text);
        return;
    }
    // Rows and cells are padded with empty entries up to the position: text at zero-based row 2,
    // column 1 of an empty sheet leaves three rows, the last holding an empty cell and then the
    // text.
    while (sheet.rows.size() <= row)
        sheet.rows.append(QStringList());
    QStringList &cells = sheet.rows[row];
    while (cells.size() <= column)
        cells.append(QString());
    cells[column] = text;
}

} // namespace vexa::core
