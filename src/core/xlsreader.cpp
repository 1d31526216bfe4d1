#include "xlsreader.h"

#include <QFile>
#include <freexl.h>

namespace vexa::core {

namespace {

class XlsHandle
{
public:
    explicit XlsHandle(const QString &path)
    {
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

QString CellText(const FreeXL_CellValue &cell)
{
    switch (cell.type) {
    case FREEXL_CELL_INT:
        return QString::number(cell.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return WorkbookNumberText(cell.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
        return QString::fromUtf8(cell.value.text_value);
    case FREEXL_CELL_DATE: // "yyyy-mm-dd"
        return QString::fromUtf8(cell.value.text_value) + QLatin1String(" 00:00:00");
    case FREEXL_CELL_DATETIME:
        return QString::fromUtf8(cell.value.text_value);
    case FREEXL_CELL_TIME: // "hh:mm:ss" on the day the serial dates count from
        return QLatin1String("1899-12-30 ") + QString::fromUtf8(cell.value.text_value);
    default:
        return QString();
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
    for (unsigned int index = 0; index < sheetCount && index <= 0xFFFF; ++index) {
        const char *name = nullptr;
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (freexl_get_worksheet_name(xls.Get(), (unsigned short)index, &name) != FREEXL_OK
            || freexl_select_active_worksheet(xls.Get(), (unsigned short)index) != FREEXL_OK
            || freexl_worksheet_dimensions(xls.Get(), &rows, &columns) != FREEXL_OK) {
            error = QStringLiteral("The workbook is damaged: %1\n").arg(path);
            book.sheets.clear();
            return false;
        }
        WorkbookSheet sheet;
        sheet.name = QString::fromUtf8(name);
        const unsigned int rowLimit = std::min<unsigned int>(rows, kWorkbookRows);
        const unsigned short columnLimit = std::min<unsigned short>(columns, kWorkbookColumns);
        for (unsigned int row = 0; row < rowLimit; ++row) {
            for (unsigned short column = 0; column < columnLimit; ++column) {
                FreeXL_CellValue cell;
                if (freexl_get_cell_value(xls.Get(), row, column, &cell) != FREEXL_OK)
                    continue;
                const QString text = CellText(cell);
                if (!text.isEmpty())
                    PutWorkbookCell(sheet, row, column, text);
            }
        }
        book.sheets.append(sheet);
    }
    return true;
}

} // namespace vexa::core
