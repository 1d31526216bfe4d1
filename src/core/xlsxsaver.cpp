/*
 * Saves a Workbook as an .xlsx file through the libxlsxwriter C library. SaveXlsxFile makes a
 * private temporary folder, and WriteWorkbook builds the whole file there: sheets in order, each
 * sheet's grid rows first, then the cells it keeps in `outside`. WriteCell decides for each cell
 * whether it goes in as a string or as a typed value. The built file is read back and given to
 * ReplaceFileContents only after the library has closed the workbook without error, so every
 * failure returns before the target path is touched.
 */
#include "xlsxsaver.h"

#include "platform/filereplace.h"

#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <xlsxwriter.h>

namespace vexa::core {

namespace {

// Adds a trailing newline so the library's text matches the other error messages here, which all
// end in '\n'.
QString LibraryError(lxw_error code)
{
    return QString::fromUtf8(lxw_strerror(code)) + QLatin1Char('\n');
}

// Two number formats are created once per workbook and shared by every date cell: one for whole
// days and one for values with a time part.
struct DateFormats
{
    lxw_format *day = nullptr;
    lxw_format *dayAndTime = nullptr;
};

// A cell read as a number, date or truth value is written as one again while its text is the
// one it was read with; anything else is text.
lxw_error WriteCell(lxw_worksheet *worksheet, const DateFormats &formats,
                    const WorkbookSheet &sheet, qint64 row, qint64 column, const QString &text)
{
    // The typed value is used only while its Text() still equals the cell's text; a cell read as
    // the number 3 and then edited to "3.0" no longer matches, so it is written as a string.
    const auto typed = sheet.values.constFind(WorkbookSheet::CellKey(row, column));
    if (typed == sheet.values.constEnd() || typed->Text() != text)
        return worksheet_write_string(worksheet, lxw_row_t(row), lxw_col_t(column),
                                      text.toUtf8().constData(), nullptr);
    switch (typed->kind) {
    case WorkbookValue::Boolean:
        return worksheet_write_boolean(worksheet, lxw_row_t(row), lxw_col_t(column),
                                       typed->value != 0, nullptr);
    // Dates are serial day numbers: 45000.0 equals its floor and gets formats.day, while 45000.5
    // has a time part and gets formats.dayAndTime.
    case WorkbookValue::Date:
        return worksheet_write_number(
            worksheet, lxw_row_t(row), lxw_col_t(column), typed->value,
            typed->value == std::floor(typed->value) ? formats.day : formats.dayAndTime);
    // Numbers, and any kind not named above, are written as plain numbers with no format.
    default:
        return worksheet_write_number(worksheet, lxw_row_t(row), lxw_col_t(column), typed->value,
                                      nullptr);
    }
}

// Builds the file at path; false with the library's reason.
bool WriteWorkbook(const QByteArray &path, const QByteArray &tempFolder, const Workbook &book,
                   QString &error)
{
    lxw_workbook_options options = {};
    // The library's scratch files go into the same private folder as the output; tempFolder's
    // bytes stay alive for this whole call.
    options.tmpdir = const_cast<char *>(tempFolder.constData());
    lxw_workbook *workbook = workbook_new_opt(path.constData(), &options);
    if (!workbook) {
        error = QStringLiteral("Cannot create the workbook\n");
        return false;
    }
    DateFormats formats{workbook_add_format(workbook), workbook_add_format(workbook)};
    format_set_num_format(formats.day, "yyyy-mm-dd");
    format_set_num_format(formats.dayAndTime, "yyyy-mm-dd hh:mm:ss");
    lxw_error failure = LXW_NO_ERROR;
    for (const WorkbookSheet &sheet : book.sheets) {
        const QByteArray name = sheet.name.toUtf8();
        // Checking the name first gives a message that names the offending sheet before any
        // worksheet is added.
        failure = workbook_validate_sheet_name(workbook, name.constData());
        if (failure != LXW_NO_ERROR) {
            error
                = QStringLiteral("Invalid sheet name %1: ").arg(sheet.name) + LibraryError(failure);
            break;
        }
        lxw_worksheet *worksheet = workbook_add_worksheet(workbook, name.constData());
        // The failure test is also in the row loop, so a failing cell ends the whole sheet and not
        // only its row.
        for (qsizetype row = 0; row < sheet.rows.size() && failure == LXW_NO_ERROR; ++row) {
            const QStringList &cells = sheet.rows[row];
            for (qsizetype column = 0; column < cells.size(); ++column) {
                // Empty texts are skipped, so they leave no cell in the file.
                if (cells[column].isEmpty())
                    continue;
                failure = WriteCell(worksheet, formats, sheet, row, column, cells[column]);
                if (failure != LXW_NO_ERROR) {
                    error = LibraryError(failure);
                    break;
                }
            }
        }
        // Cells beyond the grid are keyed as row * kXlsxColumns + column: the quotient gives back
        // the row and the remainder gives the column.
        for (auto cell = sheet.outside.cbegin();
             cell != sheet.outside.cend() && failure == LXW_NO_ERROR; ++cell) {
            failure = WriteCell(worksheet, formats, sheet, cell.key() / kXlsxColumns,
                                cell.key() % kXlsxColumns, cell.value());
            if (failure != LXW_NO_ERROR)
                error = LibraryError(failure);
        }
        // A failure in one sheet abandons all later sheets.
        if (failure != LXW_NO_ERROR)
            break;
    }
    if (failure != LXW_NO_ERROR) {
        workbook_close(workbook); // also frees it; the half-built file is discarded with the folder
        return false;
    }
    // Closing is the step that writes the file, so errors such as a full disk appear only here.
    failure = workbook_close(workbook);
    if (failure != LXW_NO_ERROR) {
        error = LibraryError(failure);
        return false;
    }
    return true;
}

} // namespace

// On every return, `folder` goes out of scope and QTemporaryDir removes it together with anything
// built inside.
bool SaveXlsxFile(const QString &path, const Workbook &book, QString &error)
{
    // The library writes to a file name of its own choosing only; build the workbook in a private
    // folder, then swap it in whole.
    QTemporaryDir folder;
    if (!folder.isValid()) {
        error = QStringLiteral("Cannot create a temporary folder\n");
        return false;
    }
    const QString built = folder.filePath(QStringLiteral("book.xlsx"));
    if (!WriteWorkbook(QFile::encodeName(built), QFile::encodeName(folder.path()), book, error))
        return false;
    QFile file(built);
    // The built file is read whole into memory and handed over in a single call.
    if (!file.open(QIODevice::ReadOnly)
        || !vexa::platform::ReplaceFileContents(path, file.readAll())) {
        error = QStringLiteral("Cannot write workbook %1\n").arg(path);
        return false;
    }
    return true;
}

} // namespace vexa::core
