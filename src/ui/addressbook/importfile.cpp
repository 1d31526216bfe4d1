/*
 * Turns an import file into an ImportTable of text cells. ReadImportFile first resets the table,
 * then branches. A workbook goes through ReadSheet, which picks the reader from the file's first
 * bytes and drops the sheet's first row. A text file is decoded and its separator fixed before
 * records are split into rows. ReadBytes is shared by both paths, so a missing or unreadable file
 * reports the same way. ImportFileFilters is independent and only builds the file dialog's filter
 * list.
 */
#include "importfile.h"

#include "core/delimitedtext.h"
#include "core/xlsreader.h"
#include "core/xlsxreader.h"

#include <QFile>
#include <QFileInfo>

namespace vexa::ui {

namespace delimited = vexa::core::delimited;

namespace {

bool ReadBytes(const QString &path, QByteArray &bytes, QString &error)
{
    // Checked before opening so that a directory or absent path gets its own message rather than
    // the open error.
    if (!QFileInfo(path).isFile()) {
        error = QStringLiteral("The file \"%1\" does not exist.").arg(path);
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("The file \"%1\" cannot be read: %2").arg(path, file.errorString());
        return false;
    }
    bytes = file.readAll();
    return true;
}

bool ReadSheet(const QString &path, const QString &sheetName, ImportTable &table, QString &error)
{
    QByteArray bytes;
    if (!ReadBytes(path, bytes, error))
        return false;
    vexa::core::Workbook book;
    QString reason;
    // Office Open XML is a zip package; anything else goes to the legacy reader.
    const bool read = bytes.startsWith("PK")
                          ? vexa::core::ReadXlsxWorkbook(bytes, book, reason, vexa::core::kXlsxRows)
                          : vexa::core::ReadXlsFile(path, book, reason);
    if (!read) {
        error
            = QStringLiteral("The workbook \"%1\" cannot be read: %2").arg(path, reason.trimmed());
        return false;
    }
    const vexa::core::WorkbookSheet *sheet = book.Find(sheetName);
    if (!sheet) {
        error
            = QStringLiteral("The workbook \"%1\" has no sheet named \"%2\".").arg(path, sheetName);
        return false;
    }
    // The width counts the header row too: a header of 3 cells over data rows of 2 gives 3
    // columns, and an empty sheet gives 1 column and no rows.
    qsizetype width = 0;
    for (const QStringList &cells : sheet->rows)
        width = std::max(width, cells.size());
    table.columns = int(std::max<qsizetype>(width, 1));
    // The first row holds the column names, so only the rows after it become data; mid(1) on an
    // empty list stays empty.
    table.rows = sheet->rows.mid(1);
    return true;
}

} // namespace

QStringList ImportFileFilters(int fileType)
{
    QString own;
    switch (fileType) {
    case ImportTab:
        own = QStringLiteral("Tab Delimetered Files (*.txt)");
        break;
    case ImportExcel:
        own = QStringLiteral("MS Excel Files (*.xlsx *.xls)");
        break;
    default:
        own = QStringLiteral("Comma Separated Values Files (*.csv)");
        break;
    }
    // The type's own filter comes first so the dialog starts on it; any type other than tab or
    // Excel gets the CSV filter.
    return {own, QStringLiteral("All Files (*)")};
}

bool ReadImportFile(const QString &path, int fileType, const QString &sheetName, ImportTable &table,
                    QString &error, const QString &separator)
{
    // Resetting first means a failed read leaves a default table (1 column, no rows, no
    // separator), not the previous file's cells.
    table = ImportTable();
    if (fileType == ImportExcel)
        return ReadSheet(path, sheetName, table, error);
    QByteArray bytes;
    if (!ReadBytes(path, bytes, error))
        return false;
    // The chosen type decides: tabs, or for "CSV" commas or semicolons (a spreadsheet set to a
    // European locale saves "CSV" with them), as the file shows unless the user said which.
    const QString text = delimited::DecodeText(bytes);
    if (fileType == ImportTab) {
        table.separator = QStringLiteral("\t");
    } else if (!separator.isEmpty()) {
        table.separator = separator;
    } else {
        const delimited::CsvSeparatorChoice choice = delimited::CsvSeparator(text);
        table.separator = choice.separator;
        table.separatorUndecided = choice.undecided;
    }
    // Rows are split at the same separator that was stored in the table.
    const QStringList lines = delimited::SplitRecords(text, table.separator);
    table.rows.reserve(lines.size());
    for (const QString &line : lines) {
        table.rows.append(delimited::SplitRow(line, table.separator));
        // Columns start at 1 and grow to the widest row, so rows of 2, 5 and 3 cells give 5 and
        // shorter rows are not padded here.
        table.columns = std::max(table.columns, int(table.rows.back().size()));
    }
    return true;
}

} // namespace vexa::ui
