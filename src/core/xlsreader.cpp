/*
 * Reads a legacy BIFF workbook through FreeXL into a Workbook, with one WorkbookSheet per
 * worksheet in file order. XlsHandle owns the FreeXL handle for the length of the read.
 * ReadXlsFile selects each sheet in turn and hands every cell to PutCell, which sorts it into a
 * number, text or a date. FreeXL gives dates as text, so DateSerial turns them back into day
 * counts, and they reach the same text as workbook dates read elsewhere.
 */
#include "xlsreader.h"

#include <QDateTime>
#include <QFile>
#include <freexl.h>
#include <optional>

namespace vexa::core {

namespace {

class XlsHandle
{
public:
    explicit XlsHandle(const QString &path)
    {
        // A failed open leaves a null handle; Get then returns null, which ReadXlsFile checks
        // before any other call.
        if (freexl_open(QFile::encodeName(path).constData(), &m_handle) != FREEXL_OK)
            m_handle = nullptr;
    }
    ~XlsHandle()
    {
        if (m_handle)
            freexl_close(m_handle);
    }
    XlsHandle(const XlsHandle &) = delete;
    XlsHandle &operator=(const XlsHandle &) = delete;
    const void *Get() const { return m_handle; }

private:
    const void *m_handle = nullptr;
};

// FreeXL gives dates and times as text: "yyyy-mm-dd", "yyyy-mm-dd hh:mm:ss" or "hh:mm:ss".
std::optional<double> DateSerial(const QString &text)
{
    // Time-only text (8 characters) is placed on the zero day and date-only text (10 characters)
    // at midnight, so "12:00:00" gives 0.5 and "1900-01-01" gives 2.
    const QString full = text.size() == 8    ? QLatin1String("1899-12-30 ") + text
                         : text.size() == 10 ? text + QLatin1String(" 00:00:00")
                                             : text;
    QDateTime when = QDateTime::fromString(full, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    if (!when.isValid())
        return std::nullopt;
    // Both ends are taken as UTC, so no daylight-saving shift enters the day count.
    when.setTimeSpec(Qt::UTC);
    const QDateTime zero(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
    return double(zero.msecsTo(when)) / 86'400'000.0;
}

void PutCell(WorkbookSheet &sheet, unsigned int row, unsigned short column,
             const FreeXL_CellValue &cell)
{
    switch (cell.type) {
    case FREEXL_CELL_INT:
        PutWorkbookValue(sheet, row, column, {WorkbookValue::Number, double(cell.value.int_value)});
        break;
    case FREEXL_CELL_DOUBLE:
        PutWorkbookValue(sheet, row, column, {WorkbookValue::Number, cell.value.double_value});
        break;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
        PutWorkbookCell(sheet, row, column, QString::fromUtf8(cell.value.text_value));
        break;
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME: {
        const QString text = QString::fromUtf8(cell.value.text_value);
        if (const auto serial = DateSerial(text))
            PutWorkbookValue(sheet, row, column, {WorkbookValue::Date, *serial});
        else
            PutWorkbookCell(sheet, row, column, text);
        break;
    }
    // Cell types not listed above add nothing to the sheet.
    default:
        break;
    }
}

} // namespace

bool ReadXlsFile(const QString &path, Workbook &book, QString &error)
{
    book.sheets.clear();
    const XlsHandle xls(path);
    unsigned int sheetCount = 0;
    if (!xls.Get()
        || freexl_get_info(xls.Get(), FREEXL_BIFF_SHEET_COUNT, &sheetCount) != FREEXL_OK) {
        error = QStringLiteral("Cannot open workbook %1\n").arg(path);
        return false;
    }
    // Sheet indexes are passed to FreeXL as unsigned short, so counting stops at 0xFFFF.
    for (unsigned int index = 0; index < sheetCount && index <= 0xFFFF; ++index) {
        const char *name = nullptr;
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (freexl_get_worksheet_name(xls.Get(), (unsigned short)index, &name) != FREEXL_OK
            || freexl_select_active_worksheet(xls.Get(), (unsigned short)index) != FREEXL_OK
            || freexl_worksheet_dimensions(xls.Get(), &rows, &columns) != FREEXL_OK) {
            // One unreadable sheet fails the whole read and leaves the book empty.
            error = QStringLiteral("The workbook is damaged: %1\n").arg(path);
            book.sheets.clear();
            return false;
        }
        WorkbookSheet sheet;
        sheet.name = QString::fromUtf8(name);
        // Reading stops at the spreadsheet's range, so every cell placed here lands in rows, never
        // in outside.
        const unsigned int rowLimit = std::min<unsigned int>(rows, kWorkbookRows);
        const unsigned short columnLimit = std::min<unsigned short>(columns, kWorkbookColumns);
        for (unsigned int row = 0; row < rowLimit; ++row) {
            for (unsigned short column = 0; column < columnLimit; ++column) {
                FreeXL_CellValue cell;
                // A cell that FreeXL cannot give is skipped rather than failing the sheet.
                if (freexl_get_cell_value(xls.Get(), row, column, &cell) != FREEXL_OK)
                    continue;
                PutCell(sheet, row, column, cell);
            }
        }
        book.sheets.append(sheet);
    }
    return true;
}

} // namespace vexa::core
