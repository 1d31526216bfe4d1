/*
 * Keeps a table either as a delimited text file or as one named sheet of an Excel workbook, and
 * holds every row in memory in m_rows as a string joined with m_separator. Load fills m_rows,
 * m_header and m_columnCount from the file, and the constructor may then write a backup copy. Each
 * editing call changes m_rows and then goes through CommitUnlessInTransaction, so the file is
 * rewritten at once unless m_inTransaction is set. Reads move a 1-based row cursor. Workbook
 * writes always go to an ".xlsx" file, and ConvertFormat copies the table into a second instance
 * of the other kind.
 */
#include "spreadsheet.h"

#include "core/delimitedtext.h"
#include "core/xlsreader.h"
#include "core/xlsxreader.h"
#include "core/xlsxsaver.h"
#include "platform/filereplace.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <algorithm>
#include <limits>

using vexa::core::Workbook;
using vexa::core::WorkbookSheet;
namespace delimited = vexa::core::delimited;

namespace {

// Workbook rows are joined with this separator while they sit in m_rows, and split with it again
// before they are saved.
const QString kWorkbookSeparator = QStringLiteral(",;.?");
// The constructor writes its backup into the same workbook as a sheet with this name, and each
// backup replaces the earlier one.
const QString kBackupSheet = QStringLiteral("CSpreadSheetBackup");

// These texts go into m_lastError. Reaching a row past the end while reading row by row sets no
// text.
const QString kColumnZero = QStringLiteral("Column cannot be zero\n");
const QString kCellBeyondFields
    = QStringLiteral("Cell column to be added cannot be greater than the number of fields\n");
const QString kDuplicateHeader = QStringLiteral("Duplicate header row field:%1\n");
const QString kHeaderProblems = QStringLiteral("Problems with adding headers\n");
const QString kShorterHeader = QStringLiteral("Number of columns in new header row cannot be less "
                                              "than the number of columns in previous header row");
const QString kNoHeader = QStringLiteral("No header row. Add header row first\n");
const QString kRowBeyondFields
    = QStringLiteral("Number of columns to be added cannot be greater than the number of fields\n");
const QString kBadColumn = QStringLiteral("Invalid field name or column alphabet\n");
const QString kErrorReadingRow = QStringLiteral("Error reading row\n");
const QString kErrorDeletingSheet = QStringLiteral("Error deleting sheet\n");
const QString kErrorOpeningFile = QStringLiteral("Error in opening file\n");
const QString kErrorWritingFile = QStringLiteral("Error writing file\n");
const QString kRowBeyondTable
    = QStringLiteral("Desired row is greater than total number of rows in spreadsheet\n");
const QString kNotForDelimited = QStringLiteral("Function not available for text delimited file\n");
const QString kRollbackFailed = QStringLiteral("Error in returning to previous state\n");
const QString kInvalidRow = QStringLiteral("Invalid row number\n");

// Column counts are kept in a short, so a larger count is capped. For example, 40000 becomes
// 32767.
short ClampColumns(qsizetype count)
{
    return short(std::min<qsizetype>(count, std::numeric_limits<short>::max()));
}

// The first name that appears twice, or a null string.
QString FirstDuplicate(const QStringList &names)
{
    // Compares every pair, so {"A","B","A"} gives "A". An empty but non-null name that appears
    // twice is returned as well.
    for (qsizetype i = 0; i < names.size(); ++i)
        for (qsizetype j = i + 1; j < names.size(); ++j)
            if (names[i] == names[j])
                return names[i];
    return QString();
}

bool EndsWithNoCase(const QString &text, QLatin1String suffix)
{
    // The check ignores case, so "DATA.XLS" counts as a legacy workbook.
    return text.endsWith(suffix, Qt::CaseInsensitive);
}

// A workbook by its content: Office Open XML is a zip package, anything else goes to the legacy
// reader.
bool ReadWorkbookFile(const QString &path, Workbook &book, QString &error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Cannot open workbook %1\n").arg(path);
        return false;
    }
    // The whole file is read at once. A zip package begins with the bytes "PK".
    const QByteArray bytes = file.readAll();
    if (bytes.startsWith("PK"))
        return vexa::core::ReadXlsxWorkbook(bytes, book, error);
    // The legacy reader opens the path itself, so this handle is closed first.
    file.close();
    return vexa::core::ReadXlsFile(path, book, error);
}

} // namespace

bool CSpreadSheet::IsWorkbookName(const QString &fileName)
{
    return EndsWithNoCase(fileName, QLatin1String(".xls"))
           || EndsWithNoCase(fileName, QLatin1String(".xlsx"));
}

// The file name chooses the mode. In workbook mode the second argument names the sheet, and
// otherwise it is the separator. A backup is written only when Load succeeds and the file held
// data. If the backup cannot be written, m_backup is cleared.
CSpreadSheet::CSpreadSheet(const QString &fileName, const QString &sheetOrSeparator, bool backup)
    : m_backup(backup), m_workbook(IsWorkbookName(fileName)), m_fileName(fileName)
{
    if (m_workbook) {
        m_sheetName = sheetOrSeparator;
        m_separator = kWorkbookSeparator;
        if (Load() && m_backup && m_existing) {
            // The copy goes into the same workbook as a sheet of its own.
            m_sheetName = kBackupSheet;
            m_existing = false;
            if (!Commit())
                m_backup = false;
            m_existing = true;
            m_sheetName = sheetOrSeparator;
            m_cursor = 1;
        }
    } else {
        m_separator = sheetOrSeparator;
        if (Load() && m_backup && m_existing) {
            // For the text backup, the file name is switched to "<name>.bak" for one commit and
            // then switched back.
            m_fileName = fileName + QLatin1String(".bak");
            if (!Commit())
                m_backup = false;
            m_fileName = fileName;
        }
    }
}

CSpreadSheet::~CSpreadSheet() = default;

QStringList CSpreadSheet::SplitRow(const QString &rowString) const
{
    return delimited::SplitRow(rowString, m_separator);
}

QString CSpreadSheet::JoinRow(const QStringList &values) const
{
    return delimited::JoinRow(values, m_separator);
}

QString CSpreadSheet::BlankRow(int cells) const
{
    // Workbook cells are padded with one space and text cells are left empty. A negative count
    // gives a row with no cells.
    const QString blank = m_workbook ? QStringLiteral(" ") : QString();
    return JoinRow(QStringList(std::max(cells, 0), blank));
}

QString CSpreadSheet::WorkbookFileFor(const QString &fileName)
{
    // "a.xls" becomes "a.xlsx", "a.XLSX" is kept as it is, and "a.csv" becomes "a.csv.xlsx".
    if (EndsWithNoCase(fileName, QLatin1String(".xls")))
        return fileName.chopped(4) + QLatin1String(".xlsx");
    return IsWorkbookName(fileName) ? fileName : fileName + QLatin1String(".xlsx");
}

QString CSpreadSheet::WorkbookTarget() const
{
    return WorkbookFileFor(m_fileName);
}

// The file a workbook is read from. A ".xls" name whose ".xlsx" was written (every write goes
// there) reads the ".xlsx", unless the legacy file was replaced after it: reading the legacy file
// again would drop what the earlier writes added. Empty when neither exists (a new workbook).
QString CSpreadSheet::WorkbookSource() const
{
    const QFileInfo named(m_fileName);
    const QFileInfo written(WorkbookTarget());
    // When m_fileName already ends in ".xlsx", both infos describe the same file, so this branch
    // returns it whenever it exists.
    if (written.exists() && (!named.exists() || written.lastModified() >= named.lastModified()))
        return written.filePath();
    return named.exists() ? named.filePath() : QString();
}

bool CSpreadSheet::Load()
{
    return m_workbook ? LoadWorkbook() : LoadDelimited();
}

bool CSpreadSheet::LoadWorkbook()
{
    // If no file exists yet, the workbook starts empty.
    const QString source = WorkbookSource();
    Workbook book;
    if (!source.isEmpty()) {
        QString error;
        // A read error is kept in m_bookError. CommitWorkbook and DeleteSheet then refuse to write
        // until a later Load reads the file.
        if (!ReadWorkbookFile(source, book, error)) {
            m_bookError = error;
            m_lastError = error;
            return false;
        }
    }
    m_book = book;
    m_bookError.clear();
    // A sheet that is missing from the file returns false. In that case the constructor writes no
    // backup, and Rollback reports failure for a sheet that has never been committed.
    const WorkbookSheet *sheet = m_book.Find(m_sheetName);
    if (!sheet)
        return false; // a new sheet: the caller fills it
    // The width is the length of the longest row, and every row is padded to that width.
    qsizetype width = 0;
    for (const QStringList &cells : sheet->rows)
        width = std::max(width, cells.size());
    m_columnCount = ClampColumns(width);
    // A sheet that exists but has no cells leaves m_rows, m_header and m_existing as they were.
    if (width > 0) {
        m_rows.clear();
        m_existing = true;
        // Column names come from the first row; an empty one is named after its position.
        QStringList header = sheet->rows.value(0);
        // Missing header cells are named after their position. For example, an empty third cell
        // becomes "F3".
        header.resize(width);
        for (qsizetype column = 0; column < width; ++column)
            if (header[column].isEmpty())
                header[column] = QStringLiteral("F%1").arg(column + 1);
        m_header = header;
        m_rows.append(JoinRow(header));
        for (qsizetype row = 1; row < sheet->rows.size(); ++row) {
            QStringList values = sheet->rows[row];
            values.resize(width);
            m_rows.append(JoinRow(values));
        }
    }
    m_cursor = 1;
    return true;
}

bool CSpreadSheet::LoadDelimited()
{
    QFile file(m_fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        m_lastError = kErrorOpeningFile;
        return false;
    }
    m_rows = delimited::SplitRecords(delimited::DecodeText(file.readAll()), m_separator);
    m_header.clear();
    // If the file is empty, this read fails, leaves m_header empty and stores the beyond-table
    // text. The read also moves the cursor, which is set back to 1 below.
    ReadRow(m_header, 1); // an empty file leaves its message
    for (const QString &row : std::as_const(m_rows))
        m_columnCount = std::max(m_columnCount, ClampColumns(SplitRow(row).size()));
    if (m_columnCount > 0)
        m_existing = true;
    m_cursor = 1;
    return true;
}

bool CSpreadSheet::Commit()
{
    return m_workbook ? CommitWorkbook() : CommitDelimited();
}

bool CSpreadSheet::CommitDelimited()
{
    // All rows are written in one call. If the write fails, m_inTransaction stays as it was.
    if (!vexa::platform::ReplaceFileContents(m_fileName, delimited::EncodeRows(m_rows))) {
        m_lastError = kErrorWritingFile;
        return false;
    }
    m_inTransaction = false;
    return true;
}

bool CSpreadSheet::CommitWorkbook()
{
    if (!m_bookError.isEmpty()) {
        m_lastError = m_bookError; // never replace a workbook that could not be read
        return false;
    }
    // A sheet without a header row is never written.
    if (m_header.isEmpty()) {
        m_lastError = kNoHeader;
        return false;
    }
    // The sheet is rebuilt from the in-memory rows, while every other sheet of m_book is kept.
    WorkbookSheet sheet;
    sheet.name = m_sheetName;
    for (const QString &row : std::as_const(m_rows))
        sheet.rows.append(SplitRow(row));
    Workbook book = m_book;
    if (WorkbookSheet *old = book.Find(m_sheetName)) {
        sheet.values = old->values; // numbers and dates whose text is unchanged stay so
        sheet.outside = old->outside;
        *old = sheet;
    } else {
        book.sheets.append(sheet);
    }
    const QString target = WorkbookTarget();
    QString error;
    // The whole book is saved to the ".xlsx" target. m_book and m_fileName change only after the
    // save succeeds, so a failed save leaves them untouched.
    if (!vexa::core::SaveXlsxFile(target, book, error)) {
        m_lastError = error;
        return false;
    }
    m_book = book;
    m_fileName = target;
    // The first commit of a new sheet takes its column count from the header.
    if (!m_existing) {
        m_columnCount = ClampColumns(m_header.size());
        m_existing = true;
    }
    m_inTransaction = false;
    // The cursor is placed one row past the end, so a ReadRow with row 0 then returns false.
    m_cursor = GetTotalRows() + 1;
    return true;
}

bool CSpreadSheet::CommitUnlessInTransaction()
{
    // Inside a transaction the edit stays in memory and the call reports success.
    return m_inTransaction || Commit();
}

bool CSpreadSheet::Rollback()
{
    // Rolls back by reloading from the file, which drops every uncommitted edit in m_rows.
    if (!Load()) {
        m_lastError = kRollbackFailed;
        return false;
    }
    m_inTransaction = false;
    return true;
}

void CSpreadSheet::PlaceRow(const QString &rowString, int row, bool replace)
{
    // The row number is 1-based. For example, with 3 rows, row 2 replaces or inserts at index 1,
    // and row 6 adds blank rows 4 and 5 and moves the cursor to 6. Row 0 appends.
    const int count = GetTotalRows();
    if (row >= 1 && row <= count) {
        if (replace)
            m_rows[row - 1] = rowString;
        else
            m_rows.insert(row - 1, rowString);
    } else if (row > count) {
        for (int blank = count + 1; blank < row; ++blank)
            m_rows.append(BlankRow(m_columnCount));
        m_rows.append(rowString);
        m_cursor = row;
    } else {
        m_rows.append(rowString);
    }
}

// Row 1 is treated as the header. In workbook mode it must have no duplicate names and at least as
// many names as the current column count. Any other row needs a header, and it needs no more
// values than there are header names. For example, 4 values against 3 names fail.
bool CSpreadSheet::AddRow(const QStringList &values, int row, bool replace)
{
    if (row < 0) {
        m_lastError = kInvalidRow;
        return false;
    }
    if (row == 1 && m_workbook) {
        const QString duplicate = FirstDuplicate(values);
        if (!duplicate.isNull()) {
            m_lastError = kDuplicateHeader.arg(duplicate);
            return false;
        }
        if (values.size() < m_columnCount) {
            m_lastError = kShorterHeader;
            return false;
        }
        m_columnCount = ClampColumns(values.size());
    } else if (m_workbook && m_columnCount == 0) {
        m_lastError = kNoHeader;
        return false;
    }
    if (m_workbook && row != 1 && values.size() > m_header.size()) {
        m_lastError = kRowBeyondFields;
        return false;
    }
    // Text files have no header rule, so a longer row widens the table.
    if (!m_workbook)
        m_columnCount = std::max(m_columnCount, ClampColumns(values.size()));
    // Row 1 also becomes the header in text mode.
    if (row == 1)
        m_header = values;
    PlaceRow(JoinRow(values), row, replace);
    return CommitUnlessInTransaction();
}

bool CSpreadSheet::AddHeaders(const QStringList &names, bool replace)
{
    // For a new table, the column count is set to the new names first so that AddRow's
    // shorter-header check passes. It is restored if AddRow fails.
    if (!m_existing) {
        const short previous = m_columnCount;
        m_columnCount = ClampColumns(names.size());
        if (!AddRow(names, 1, true)) {
            m_columnCount = previous;
            return false;
        }
        return true;
    }
    if (replace)
        return AddRow(names, 1, true);
    // Without replace, the new names are appended to the existing header row. The cursor is kept
    // through the read of row 1.
    const int cursor = m_cursor;
    QStringList extended;
    const bool read = ReadRow(extended, 1);
    m_cursor = cursor;
    if (!read)
        return false;
    if (m_workbook) {
        for (const QString &name : names) {
            // This check only looks for clashes with names that are already present. A name
            // repeated within names itself is caught by AddRow, and its message is then replaced
            // with kHeaderProblems.
            if (extended.contains(name)) {
                m_lastError = kDuplicateHeader.arg(name);
                return false;
            }
        }
    }
    extended += names;
    if (!AddRow(extended, 1, true)) {
        m_lastError = kHeaderProblems;
        return false;
    }
    m_columnCount = std::max(m_columnCount, ClampColumns(extended.size()));
    return true;
}

// Columns are 1-based. In a workbook the column may be at most one past the last named column, so
// that a single new column can be added.
bool CSpreadSheet::AddCell(const QString &value, short column, int row)
{
    if (column <= 0) {
        m_lastError = kColumnZero;
        return false;
    }
    if (row < 0) {
        m_lastError = kInvalidRow;
        return false;
    }
    if (m_workbook && column > m_header.size() + 1) {
        m_lastError = kCellBeyondFields;
        return false;
    }
    if (!m_workbook)
        m_columnCount = std::max(m_columnCount, column);
    // When the row exists, it is split, padded to the column and written back through AddRow. For
    // row 1 this means the header rules apply.
    if (row >= 1 && row <= GetTotalRows()) {
        QStringList values = SplitRow(m_rows[row - 1]);
        if (values.size() < column)
            values.resize(column);
        values[column - 1] = value;
        return AddRow(values, row, true);
    }
    // For row 0 or a row past the end, a new row is built with max(column count, column) blank
    // cells and placed by PlaceRow.
    const QString blank = m_workbook ? QStringLiteral(" ") : QString();
    QStringList cells(std::max<int>(m_columnCount, column), blank);
    cells[column - 1] = value;
    PlaceRow(JoinRow(cells), row, false);
    return CommitUnlessInTransaction();
}

bool CSpreadSheet::AddCell(const QString &value, const QString &column, int row, bool autoLetters)
{
    // A result of 0 means ResolveColumn failed and has already set m_lastError.
    const short resolved = ResolveColumn(column, autoLetters);
    return resolved != 0 && AddCell(value, resolved, row);
}

bool CSpreadSheet::ReadRow(QStringList &values, int row)
{
    // The end of the table is checked before negative rows, so row 1 of an empty table reports the
    // beyond-table text.
    if (row > GetTotalRows()) {
        m_lastError = kRowBeyondTable;
        return false;
    }
    if (row < 0) {
        m_lastError = kInvalidRow;
        return false;
    }
    // Row 0 reads at the cursor, which allows sequential reading. It returns false without a
    // message once the cursor passes the last row. Any other row moves the cursor there, and after
    // a read the cursor points to the next row.
    if (row == 0) {
        if (m_cursor < 1 || m_cursor > GetTotalRows())
            return false;
    } else {
        m_cursor = row;
    }
    values = SplitRow(m_rows[m_cursor - 1]);
    ++m_cursor;
    return true;
}

bool CSpreadSheet::ReadCell(QString &value, short column, int row)
{
    if (column <= 0) {
        m_lastError = kColumnZero;
        return false;
    }
    // The cursor is restored, so repeated ReadCell calls with row 0 read the same row.
    const int cursor = m_cursor;
    QStringList values;
    const bool read = ReadRow(values, row);
    m_cursor = cursor;
    if (!read) {
        m_lastError = kErrorReadingRow;
        return false;
    }
    // A row too short for the column gives an empty value and false, with no message.
    if (values.size() < column) {
        value.clear();
        return false;
    }
    value = values[column - 1];
    return true;
}

bool CSpreadSheet::ReadCell(QString &value, const QString &column, int row, bool autoLetters)
{
    const short resolved = ResolveColumn(column, autoLetters);
    return resolved != 0 && ReadCell(value, resolved, row);
}

bool CSpreadSheet::ReadColumn(QStringList &values, short column)
{
    if (column <= 0) {
        m_lastError = kColumnZero;
        return false;
    }
    const int cursor = m_cursor;
    QStringList result;
    bool ok = true;
    // Reads every row. A row too short for the column contributes an empty string, and values is
    // left untouched if a read fails.
    for (int row = 1; row <= GetTotalRows() && ok; ++row) {
        QStringList cells;
        ok = ReadRow(cells, row);
        result.append(cells.value(column - 1));
    }
    m_cursor = cursor;
    if (!ok) {
        m_lastError = kErrorReadingRow;
        return false;
    }
    values = result;
    return true;
}

bool CSpreadSheet::ReadColumn(QStringList &values, const QString &column, bool autoLetters)
{
    const short resolved = ResolveColumn(column, autoLetters);
    return resolved != 0 && ReadColumn(values, resolved);
}

// With autoLetters, one or two letters from A to ZZ are treated as a column number: "C" gives 3
// and "AB" gives 1*26+2 = 28. In that mode a header named "AB" therefore means column 28. Any
// other text is looked up as an exact header name, which is uppercased first when autoLetters is
// set.
short CSpreadSheet::ResolveColumn(const QString &column, bool autoLetters)
{
    const QString text = autoLetters ? column.toUpper() : column;
    const auto isLetter = [](QChar c) { return c >= QLatin1Char('A') && c <= QLatin1Char('Z'); };
    if (autoLetters && text.size() == 1 && isLetter(text[0]))
        return short(text[0].unicode() - 64);
    if (autoLetters && text.size() == 2 && isLetter(text[0]) && isLetter(text[1]))
        return short((text[0].unicode() - 64) * 26 + (text[1].unicode() - 64));
    const qsizetype index = m_header.indexOf(text);
    if (index < 0 || index >= std::numeric_limits<short>::max()) {
        m_lastError = kBadColumn;
        return 0;
    }
    return short(index + 1);
}

bool CSpreadSheet::DeleteSheet()
{
    // The more specific message from DeleteSheet(name) is replaced with kErrorDeletingSheet.
    if (m_workbook) {
        if (!DeleteSheet(m_sheetName)) {
            m_lastError = kErrorDeletingSheet;
            return false;
        }
        return true;
    }
    // A text table is emptied and written as an empty file. m_existing is cleared whether or not
    // the write succeeds, so the next AddHeaders treats the table as new.
    m_rows.clear();
    m_header.clear();
    m_columnCount = 0;
    const bool written = CommitUnlessInTransaction();
    m_existing = false;
    return written;
}

bool CSpreadSheet::DeleteSheet(const QString &sheetName)
{
    // In text mode the sheet name plays no part.
    if (!m_workbook)
        return DeleteSheet();
    if (!m_bookError.isEmpty()) {
        m_lastError = m_bookError;
        return false;
    }
    Workbook book = m_book;
    const WorkbookSheet *sheet = book.Find(sheetName);
    if (!sheet) {
        m_lastError = QStringLiteral("The sheet %1 does not exist\n").arg(sheetName);
        return false;
    }
    // The index is found from the position of the found sheet within the array.
    book.sheets.removeAt(sheet - book.sheets.constData());
    const QString target = WorkbookTarget();
    QString error;
    if (!vexa::core::SaveXlsxFile(target, book, error)) {
        m_lastError = error;
        return false;
    }
    m_book = book;
    m_fileName = target;
    // The in-memory rows are cleared whichever sheet was removed.
    m_rows.clear();
    m_header.clear();
    m_columnCount = 0;
    return true;
}

bool CSpreadSheet::UpdateRows(const QStringList &newValues, const QStringList &oldValues)
{
    // Works only on the file. Uncommitted edits in m_rows are not seen, and the Load at the end
    // replaces them.
    if (!m_workbook) {
        m_lastError = kNotForDelimited;
        return false;
    }
    // Works on the file, as a statement on the sheet would, then reloads it.
    Workbook book;
    QString error;
    const QString source = WorkbookSource();
    if (source.isEmpty() || !ReadWorkbookFile(source, book, error)) {
        m_lastError = source.isEmpty() ? QStringLiteral("Cannot open workbook %1\n").arg(m_fileName)
                                       : error;
        return false;
    }
    WorkbookSheet *sheet = book.Find(m_sheetName);
    if (!sheet || sheet->rows.isEmpty()) {
        m_lastError = QStringLiteral("The sheet %1 does not exist\n").arg(m_sheetName);
        return false;
    }
    qsizetype width = 0;
    for (const QStringList &cells : std::as_const(sheet->rows))
        width = std::max(width, cells.size());
    // Both lists must be non-empty and no wider than the widest row of the sheet.
    if (newValues.isEmpty() || oldValues.isEmpty() || newValues.size() > width
        || oldValues.size() > width) {
        m_lastError = QStringLiteral("The update names more or fewer fields than the sheet has\n");
        return false;
    }
    // The header row is skipped. In every later row whose leading cells equal oldValues, those
    // cells are overwritten. For example, with old {"A","1"} and new {"A","2"}, the row
    // {"A","1","x"} becomes {"A","2","x"}.
    for (qsizetype row = 1; row < sheet->rows.size(); ++row) {
        QStringList &cells = sheet->rows[row];
        bool matches = true;
        for (qsizetype column = 0; column < oldValues.size() && matches; ++column)
            matches = cells.value(column) == oldValues[column];
        if (!matches)
            continue;
        if (cells.size() < newValues.size())
            cells.resize(newValues.size());
        for (qsizetype column = 0; column < newValues.size(); ++column)
            cells[column] = newValues[column];
    }
    const QString target = WorkbookTarget();
    if (!vexa::core::SaveXlsxFile(target, book, error)) {
        m_lastError = error;
        return false;
    }
    m_fileName = target;
    // The result of the reload is not checked, because the file has already been saved.
    Load();
    return true;
}

bool CSpreadSheet::ConvertFormat(const QString &sheetOrSeparator)
{
    const int cursor = m_cursor;
    // The guard restores the cursor on every return, including the early ones.
    const auto restoreCursor = qScopeGuard([&] { m_cursor = cursor; });
    if (m_workbook) {
        // This is the length of the extension including its dot. For example, "a.xlsx" gives 5, so
        // the target becomes "a.csv".
        const qsizetype extension = m_fileName.size() - m_fileName.lastIndexOf(QLatin1Char('.'));
        CSpreadSheet text(m_fileName.chopped(extension) + QLatin1String(".csv"), sheetOrSeparator,
                          false);
        // A target that already holds data is never overwritten. The call returns false without
        // setting a message.
        if (text.GetTotalColumns() > 0)
            return false;
        // Every row, including the header, is collected in memory and written once by the Commit
        // below.
        text.BeginTransaction();
        for (int row = 1; row <= GetTotalRows(); ++row) {
            QStringList values;
            if (!ReadRow(values, row) || !text.AddRow(values, row, false))
                return false;
        }
        if (!text.Commit()) {
            m_lastError = text.GetLastError();
            return false;
        }
        return true;
    }

    // Removes four characters, so "list.csv" becomes "list.xlsx".
    CSpreadSheet book(m_fileName.chopped(4) + QLatin1String(".xlsx"), sheetOrSeparator, false);
    if (book.GetTotalColumns() > 0)
        return false;
    bool repeats = false;
    for (qsizetype i = 0; i < m_header.size(); ++i) {
        for (qsizetype j = i + 1; j < m_header.size(); ++j) {
            if (m_header[i] == m_header[j]) {
                m_lastError = kDuplicateHeader.arg(m_header[i]);
                repeats = true;
            }
        }
    }
    // One write at the end rather than one per row: the result is the same file.
    book.BeginTransaction();
    QStringList header = m_header;
    // If the header has repeated names, numbered names "1", "2" and so on take its place, and the
    // old header row is copied as data row 2. For example, {"Name","Name"} becomes {"1","2"}, and
    // text rows 1 to n land on rows 2 to n+1.
    if (repeats) {
        header.clear();
        for (int column = 1; column <= m_columnCount; ++column)
            header.append(QString::number(column));
    }
    if (!book.AddHeaders(header, true))
        return false;
    for (int row = repeats ? 1 : 2; row <= GetTotalRows(); ++row) {
        QStringList values;
        if (!ReadRow(values, row) || !book.AddRow(values, repeats ? row + 1 : row, false))
            return false;
    }
    if (!book.Commit()) {
        m_lastError = book.GetLastError();
        return false;
    }
    return true;
}
