// The spreadsheet carries the address-book import and export, every report export and the
// auto-response spreadsheet actions. What matters is that files round-trip exactly, that files of
// other programs read as those programs meant them, that a failed write never loses the old file
// and never reports success, and that the cursor and column rules the callers rely on hold.
#include "core/spreadsheet.h"
#include "debianpython.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace {

// Builds the bytes the delimited writer must produce: the little-endian byte order mark FF FE,
// then each UTF-16 code unit low byte first, so "A" gives FF FE 41 00.
QByteArray Utf16Le(const QString &text)
{
    QByteArray bytes("\xFF\xFE", 2);
    for (const QChar c : text) {
        bytes += char(c.unicode() & 0xFF);
        bytes += char(c.unicode() >> 8);
    }
    return bytes;
}

// An unopenable file gives an empty array, so a missing file and an empty one compare equal; tests
// that must tell them apart use QFile::exists.
QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An ASSERT in a void helper leaves only the helper, so a failed open lets the calling test carry
// on with no file written.
void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Rows are numbered from 1 and read up to GetTotalRows, so the header line, when there is one, is
// the first entry.
QList<QStringList> AllRows(CSpreadSheet &sheet)
{
    QList<QStringList> rows;
    for (int row = 1; row <= sheet.GetTotalRows(); ++row) {
        QStringList values;
        EXPECT_TRUE(sheet.ReadRow(values, row));
        rows.append(values);
    }
    return rows;
}

// Every sheet of a workbook as openpyxl sees it: {sheet: [[cell text or null, ...], ...]}.
QJsonObject ReadWithOpenpyxl(const QString &path)
{
    // The script prints one JSON object mapping each sheet title to its rows, with empty cells as
    // null and all other values passed through str(), so numbers come back as Python text.
    const QString script = QStringLiteral(R"(
import json, sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
print(json.dumps({ws.title: [[None if v is None else str(v) for v in row]
                             for row in ws.iter_rows(values_only=True)] for ws in book.worksheets}))
)");
    QByteArray errors;
    const QByteArray output = vexa::test::RunDebianPython(script, {path}, &errors);
    // Any stderr output, such as a load error from openpyxl, fails the test, since an unreadable
    // workbook would otherwise come back as an empty object.
    EXPECT_TRUE(errors.isEmpty()) << errors.toStdString();
    return QJsonDocument::fromJson(output).object();
}

// A null QString becomes JSON null to match the script's None, while an empty non-null string
// stays "".
QJsonArray JsonRows(const QList<QStringList> &rows)
{
    QJsonArray array;
    for (const QStringList &row : rows) {
        QJsonArray cells;
        for (const QString &cell : row)
            cells.append(cell.isNull() ? QJsonValue() : QJsonValue(cell));
        array.append(cells);
    }
    return array;
}

} // namespace

// IsWorkbook goes by extension in any case. WorkbookFileFor gives the .xlsx a workbook export is
// written to: .xls and .XLS are swapped for .xlsx with the base name kept, .xlsx in any case is
// kept, and any other name gets .xlsx appended.
TEST(SpreadSheet, WorkbookOrDelimitedByName)
{
    QTemporaryDir dir;
    EXPECT_TRUE(CSpreadSheet(dir.filePath("report.XLS"), "Sheet1").IsWorkbook());
    EXPECT_TRUE(CSpreadSheet(dir.filePath("report.xlsx"), "Sheet1").IsWorkbook());
    EXPECT_FALSE(CSpreadSheet(dir.filePath("data.csv"), ",").IsWorkbook());
    EXPECT_FALSE(CSpreadSheet(dir.filePath("data.txt"), "\t").IsWorkbook());
    // The file a workbook is written to for each name an export may be given.
    for (const auto &[given, written] :
         {std::pair<QString, QString>{"/x/list.csv", "/x/list.csv.xlsx"},
          {"/x/list.XLSX", "/x/list.XLSX"},
          {"/x/list.xls", "/x/list.xlsx"},
          {"/x/LIST.XLS", "/x/LIST.xlsx"},
          {"/x/list", "/x/list.xlsx"}})
        EXPECT_EQ(CSpreadSheet::WorkbookFileFor(given), written) << given.toStdString();
}

TEST(SpreadSheet, DelimitedExportIsExactBytes)
{
    QTemporaryDir dir;
    // The file does not exist yet, so the constructor leaves an open error set but still gives a
    // usable sheet, and nothing is written while the transaction is open.
    const QString path = dir.filePath("export.csv");
    CSpreadSheet sheet(path, ",", false);
    EXPECT_EQ(sheet.GetLastError(), "Error in opening file\n");
    sheet.BeginTransaction();
    ASSERT_TRUE(sheet.AddHeaders({"Name", "Mobile"}));
    ASSERT_TRUE(sheet.AddRow({"Ann", "123"}));
    EXPECT_FALSE(QFile::exists(path)); // nothing written inside the transaction
    ASSERT_TRUE(sheet.Commit());
    // The expected file is UTF-16LE with a byte order mark, every value in double quotes, values
    // split by the given separator, and each row ended by CR LF.
    EXPECT_EQ(ReadFile(path), Utf16Le("\"Name\",\"Mobile\"\r\n\"Ann\",\"123\"\r\n"));

    // Apostrophes, quotes and separators inside values survive a round trip.
    ASSERT_TRUE(sheet.AddRow({"O'Brien, \"Bob\"", "4\"5"}));
    // Outside a transaction AddRow writes at once; a new object reads the file from disk, so this
    // checks the written bytes, not the first object's memory.
    CSpreadSheet reread(path, ",", false);
    EXPECT_EQ(
        AllRows(reread),
        (QList<QStringList>{{"Name", "Mobile"}, {"Ann", "123"}, {"O'Brien, \"Bob\"", "4\"5"}}));
    EXPECT_EQ(reread.GetTotalColumns(), 2);

    // A text with line breaks (an SMS, a remark) comes back as one value of one row.
    ASSERT_TRUE(sheet.AddRow({"Multi\r\nline\ntext", "789"}));
    // The value holding CR LF and LF still counts as one row, giving four: the header, Ann,
    // O'Brien and the multi-line row.
    CSpreadSheet again(path, ",", false);
    EXPECT_EQ(AllRows(again).last(), (QStringList{"Multi\r\nline\ntext", "789"}));
    EXPECT_EQ(again.GetTotalRows(), 4);
}

// This file has no byte order mark and is UTF-8, quotes only where needed, doubles quotes inside
// values and ends with an empty field, which must read as "".
TEST(SpreadSheet, ForeignDelimitedFilesRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("import.csv");
    // UTF-8 as most programs write it, quoting only where needed, CR LF and LF mixed.
    WriteFile(path,
              QString::fromUtf8("Name,Mobile,Note\r\n\"Smith, John\",0123,\"said \"\"hi\"\"\"\n"
                                "Zo\xc3\xab,456,\n")
                  .toUtf8());
    CSpreadSheet sheet(path, ",", false);
    EXPECT_EQ(AllRows(sheet), (QList<QStringList>{{"Name", "Mobile", "Note"},
                                                  {"Smith, John", "0123", "said \"hi\""},
                                                  {QString::fromUtf8("Zo\xc3\xab"), "456", ""}}));
    QString value;
    // "Mobile" is looked up in the header row, row 3 is the Zoë line, and false keeps the name
    // from being read as column letters.
    EXPECT_TRUE(sheet.ReadCell(value, "Mobile", 3, false));
    EXPECT_EQ(value, "456");
}

TEST(SpreadSheet, AddCellBeyondTheLastRowFillsBlankRows)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("t.csv");
    WriteFile(path, Utf16Le("\"A\",\"B\"\r\n\"1\",\"2\"\r\n"));
    CSpreadSheet sheet(path, ",", false);
    ASSERT_EQ(sheet.GetTotalRows(), 2);
    // AddCell takes the column first: column 3, row 5. Rows 3 and 4 do not exist and are written
    // with three empty values each, while rows 1 and 2 keep their two.
    ASSERT_TRUE(sheet.AddCell("x", 3, 5));
    EXPECT_EQ(sheet.GetTotalColumns(), 3);
    EXPECT_EQ(ReadFile(path), Utf16Le("\"A\",\"B\"\r\n\"1\",\"2\"\r\n\"\",\"\",\"\"\r\n"
                                      "\"\",\"\",\"\"\r\n\"\",\"\",\"x\"\r\n"));
    // Into an existing row, the row grows.
    ASSERT_TRUE(sheet.AddCell("y", 4, 2));
    // Column 4 of row 2 extends that row with an empty third value and then y.
    QStringList values;
    ASSERT_TRUE(sheet.ReadRow(values, 2));
    EXPECT_EQ(values, QStringList({"1", "2", "", "y"}));
}

// ReadRow without a number reads the row after the last one read; running off the end fails
// silently, but a number past the end sets an error.
TEST(SpreadSheet, CursorAndReadErrors)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("t.csv");
    WriteFile(path, Utf16Le("\"Name\",\"Mobile\"\r\n\"Ann\",\"1\"\r\n\"Bob\",\"2\"\r\n"));
    CSpreadSheet sheet(path, ",", false);
    QStringList values;
    ASSERT_TRUE(sheet.ReadRow(values, 2));
    ASSERT_TRUE(sheet.ReadRow(values)); // the cursor row: 3
    EXPECT_EQ(values, QStringList({"Bob", "2"}));
    const QString before = sheet.GetLastError();
    EXPECT_FALSE(sheet.ReadRow(values)); // past the last row: no message
    EXPECT_EQ(sheet.GetLastError(), before);
    EXPECT_FALSE(sheet.ReadRow(values, 4));
    EXPECT_EQ(sheet.GetLastError(),
              "Desired row is greater than total number of rows in spreadsheet\n");

    // ReadCell and ReadColumn leave the cursor where it was.
    ASSERT_TRUE(sheet.ReadRow(values, 2));
    // Cell and column reads must not move the cursor, so the next plain ReadRow still gives row 3.
    QString cell;
    EXPECT_TRUE(sheet.ReadCell(cell, 1, 1));
    EXPECT_EQ(cell, "Name");
    // A column past the end of a shorter row returns false with an empty value and no message;
    // column 0 is an error because columns start at 1.
    EXPECT_FALSE(sheet.ReadCell(cell, 5, 1)); // shorter row: empty, no message
    EXPECT_TRUE(cell.isEmpty());
    // short(0) picks the overload that takes a column number.
    EXPECT_FALSE(sheet.ReadCell(cell, short(0), 1));
    EXPECT_EQ(sheet.GetLastError(), "Column cannot be zero\n");
    QStringList column;
    // "B" is read as column letters, giving column 2 from the header down.
    EXPECT_TRUE(sheet.ReadColumn(column, "B"));
    EXPECT_EQ(column, QStringList({"Mobile", "1", "2"}));
    ASSERT_TRUE(sheet.ReadRow(values));
    EXPECT_EQ(values, QStringList({"Bob", "2"}));
}

// ResolveColumn gives a column from 1 up, or 0. With autoLetters the text is upper-cased and read
// as base-26 letters, so AA = 1×26 + 1 = 27 and IV = 9×26 + 22 = 256; without it the text must
// match a header name exactly, case included.
TEST(SpreadSheet, ColumnReferences)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("t.csv");
    WriteFile(path, Utf16Le("\"Name\",\"Mobile\"\r\n"));
    CSpreadSheet sheet(path, ",", false);
    struct Case
    {
        QString text;
        bool autoLetters;
        short column;
    };
    for (const Case &c : QList<Case>{{"a", true, 1},
                                     {"Z", true, 26},
                                     {"AA", true, 27},
                                     {"iv", true, 256},
                                     {"Mobile", false, 2},
                                     {"mobile", false, 0},
                                     {"Mobile", true, 0}, // upper-cased, then no such name
                                     {"A1", true, 0}}) {
        EXPECT_EQ(sheet.ResolveColumn(c.text, c.autoLetters), c.column) << c.text.toStdString();
    }
    // The last case, A1, failed, so its message is the one still held.
    EXPECT_EQ(sheet.GetLastError(), "Invalid field name or column alphabet\n");
}

// An empty file loads with no rows and leaves the same out-of-range message that asking for a row
// too far gives.
TEST(SpreadSheet, EmptyFileLoadsWithNoRows)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("empty.csv");
    WriteFile(path, QByteArray());
    CSpreadSheet sheet(path, ",", false);
    EXPECT_EQ(sheet.GetTotalRows(), 0);
    EXPECT_EQ(sheet.GetLastError(),
              "Desired row is greater than total number of rows in spreadsheet\n");
}

TEST(SpreadSheet, DelimitedTransactionsAndBackup)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("t.csv");
    const QByteArray original = Utf16Le("\"Name\"\r\n\"Ann\"\r\n");
    WriteFile(path, original);
    // With only two arguments the opening copies the file to path + ".bak", byte for byte.
    CSpreadSheet sheet(path, ",");
    EXPECT_TRUE(sheet.HasBackup());
    EXPECT_EQ(ReadFile(path + ".bak"), original);

    sheet.BeginTransaction();
    ASSERT_TRUE(sheet.AddRow({"Bob"}));
    // A row number in AddRow inserts before that row; with the third argument true it replaces the
    // row instead, as the next transaction shows.
    ASSERT_TRUE(sheet.AddRow({"Cy"}, 2)); // inserted before Ann
    EXPECT_EQ(ReadFile(path), original);
    // Rollback brings back the rows held when the transaction began, and the file was never
    // touched during it.
    ASSERT_TRUE(sheet.Rollback());
    EXPECT_EQ(AllRows(sheet), (QList<QStringList>{{"Name"}, {"Ann"}}));

    sheet.BeginTransaction();
    ASSERT_TRUE(sheet.AddRow({"Bob"}, 2, true)); // replaces Ann
    ASSERT_TRUE(sheet.Commit());
    EXPECT_EQ(ReadFile(path), Utf16Le("\"Name\"\r\n\"Bob\"\r\n"));
    // DeleteSheet clears the table: the path then reads as no bytes and the row count is zero.
    ASSERT_TRUE(sheet.DeleteSheet());
    EXPECT_EQ(ReadFile(path), QByteArray());
    EXPECT_EQ(sheet.GetTotalRows(), 0);

    CSpreadSheet text(path, ",", false);
    // UpdateRows works only on workbooks, and a delimited file refuses it with this message.
    EXPECT_FALSE(text.UpdateRows({"a"}, {"b"}));
    EXPECT_EQ(text.GetLastError(), "Function not available for text delimited file\n");
}

TEST(SpreadSheet, FailedWriteIsReportedAndLosesNothing)
{
    QTemporaryDir dir;
    // The "gone" folder does not exist, so every write to this path fails.
    const QString path = dir.filePath("gone/t.csv");
    CSpreadSheet sheet(path, ",", false);
    // Outside a transaction each change is written at once, and when that write fails the call
    // returns false.
    EXPECT_FALSE(sheet.AddHeaders({"Name"})); // the automatic write fails
    EXPECT_EQ(sheet.GetLastError(), "Error writing file\n");
    EXPECT_FALSE(sheet.AddCell("Ann", 1, 2));
    sheet.BeginTransaction();
    EXPECT_TRUE(sheet.AddRow({"Bob"}));
    EXPECT_FALSE(sheet.Commit());
    // The header, the row from AddCell and Bob all stay in memory after their failed writes, and
    // the failed commit leaves the transaction open.
    EXPECT_EQ(sheet.GetTotalRows(), 3); // memory unchanged, still in the transaction
    EXPECT_FALSE(sheet.Rollback());
    EXPECT_EQ(sheet.GetLastError(), "Error in returning to previous state\n");

    // A workbook sheet name Excel refuses: the old workbook stays as it was.
    const QString book = dir.filePath("book.xlsx");
    {
        CSpreadSheet first(book, "Sheet1", false);
        ASSERT_TRUE(first.AddHeaders({"Name"}));
    }
    const QByteArray before = ReadFile(book);
    // Excel does not allow square brackets in sheet names, so this write must fail and the
    // workbook from the first object must keep its bytes.
    CSpreadSheet bad(book, "Bad[Name]", false);
    EXPECT_FALSE(bad.AddHeaders({"Name"}));
    EXPECT_FALSE(bad.GetLastError().isEmpty());
    EXPECT_EQ(ReadFile(book), before);
}

// In a workbook, headers must exist before any data, header names must be unique, and no row or
// cell may reach past the last header column; the last line shows that a delimited file makes none
// of these checks.
TEST(SpreadSheet, WorkbookHeaderRules)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("book.xlsx");
    CSpreadSheet sheet(path, "Sheet1", false);
    EXPECT_FALSE(sheet.AddHeaders({"A", "A"}));
    EXPECT_EQ(sheet.GetLastError(), "Duplicate header row field:A\n");
    EXPECT_FALSE(sheet.AddRow({"x"}));
    EXPECT_EQ(sheet.GetLastError(), "No header row. Add header row first\n");
    ASSERT_TRUE(sheet.AddHeaders({"Name", "Mobile"}));
    EXPECT_FALSE(sheet.AddRow({"a", "b", "c"}));
    EXPECT_EQ(sheet.GetLastError(),
              "Number of columns to be added cannot be greater than the number of fields\n");
    EXPECT_FALSE(sheet.AddCell("x", 4, 2));
    EXPECT_EQ(sheet.GetLastError(),
              "Cell column to be added cannot be greater than the number of fields\n");
    // Replacing row 1, the header, with a shorter row is refused, since the header may not lose
    // columns.
    EXPECT_FALSE(sheet.AddRow({"Only"}, 1, true));
    EXPECT_EQ(sheet.GetLastError(), "Number of columns in new header row cannot be less than the "
                                    "number of columns in previous header row");
    EXPECT_FALSE(sheet.AddHeaders({"Mobile"}));
    EXPECT_EQ(sheet.GetLastError(), "Duplicate header row field:Mobile\n");
    // On a sheet that already has a header, AddHeaders appends new names, and a name already there
    // is refused.
    ASSERT_TRUE(sheet.AddHeaders({"Note"})); // extends the existing header
    QStringList names;
    sheet.GetFieldNames(names);
    EXPECT_EQ(names, QStringList({"Name", "Mobile", "Note"}));
    ASSERT_TRUE(sheet.AddCell("Ann", "Name", 0, false)); // a new row, blanks elsewhere
    QStringList values;
    // Workbook cells with no value given read back as one space, not as empty.
    ASSERT_TRUE(sheet.ReadRow(values, 2));
    EXPECT_EQ(values, QStringList({"Ann", " ", " "}));

    CSpreadSheet text(dir.filePath("t.csv"), ",", false);
    EXPECT_TRUE(text.AddHeaders({"A", "A"}));
}

// openpyxl loading the result checks that the workbook is valid Office Open XML; the values carry
// an apostrophe, quotes, a comma and angle brackets, which must all be escaped correctly.
TEST(SpreadSheet, WorkbookOpensInOpenpyxl)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("export.xls");
    {
        CSpreadSheet sheet(path, "Sheet1", false);
        sheet.BeginTransaction();
        ASSERT_TRUE(sheet.AddHeaders({"Name", "Mobile", "Note"}));
        ASSERT_TRUE(sheet.AddRow({"O'Brien", "0123", "say \"hi\", <b>"}));
        // Column 1, row 4, so row 3 is created with a space in each cell.
        ASSERT_TRUE(sheet.AddCell(QString::fromUtf8("Zo\xc3\xab"), 1, 4)); // row 3 left blank
        ASSERT_TRUE(sheet.Commit());
        // A ".xls" name is written as Office Open XML beside it.
        EXPECT_EQ(sheet.GetFileName(), path + "x");
    }
    EXPECT_FALSE(QFile::exists(path));
    const QJsonObject book = ReadWithOpenpyxl(path + "x");
    EXPECT_EQ(book.keys(), QStringList{"Sheet1"});
    EXPECT_EQ(book["Sheet1"].toArray(), JsonRows({{"Name", "Mobile", "Note"},
                                                  {"O'Brien", "0123", "say \"hi\", <b>"},
                                                  {" ", " ", " "},
                                                  {QString::fromUtf8("Zo\xc3\xab"), " ", " "}}));

    // Opened again with backup on: the backup sheet joins, the first sheet is kept.
    CSpreadSheet again(path, "Sheet1");
    // Reopening with backup on adds a sheet named CSpreadSheetBackup to the same workbook, and all
    // four rows stay readable.
    EXPECT_TRUE(again.HasBackup());
    EXPECT_EQ(again.GetTotalRows(), 4);
    EXPECT_EQ(ReadWithOpenpyxl(path + "x").keys(), QStringList({"CSpreadSheetBackup", "Sheet1"}));
}

// For a workbook made by another program the reader must find the sheet in any letter case, name
// empty header cells F plus the column number, show dates as yyyy-MM-dd HH:mm:ss and booleans as
// TRUE or FALSE, and pad every row to the widest column used.
TEST(SpreadSheet, ReadsWorkbookWrittenByOpenpyxl)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("made.xlsx");
    const QString script = QStringLiteral(R"(
import datetime, sys, openpyxl
book = openpyxl.Workbook()
ws = book.active
ws.title = "Other"
ws["A1"] = "kept"
ws = book.create_sheet("People")
ws.append(["Name", None, "Joined", "Score", "Flag"])
ws.append(["Ann", 60123456789, datetime.datetime(2026, 3, 5, 14, 30), 1.5, True])
ws.append([])
ws.append(["O'Brien", "0123", datetime.date(2025, 12, 31), -2, False])
ws["G5"] = "far"
book.save(sys.argv[1])
)");
    QByteArray errors;
    vexa::test::RunDebianPython(script, {path}, &errors);
    ASSERT_TRUE(errors.isEmpty()) << errors.toStdString();

    CSpreadSheet sheet(path, "people", false); // sheet names ignore case
    // G5 holds the rightmost value, so the table is seven columns wide though the header has five.
    EXPECT_EQ(sheet.GetTotalColumns(), 7);
    EXPECT_EQ(
        AllRows(sheet),
        (QList<QStringList>{{"Name", "F2", "Joined", "Score", "Flag", "F6", "F7"},
                            {"Ann", "60123456789", "2026-03-05 14:30:00", "1.5", "TRUE", "", ""},
                            {"", "", "", "", "", "", ""},
                            {"O'Brien", "0123", "2025-12-31 00:00:00", "-2", "FALSE", "", ""},
                            {"", "", "", "", "", "", "far"}}));
    // A sheet name missing from the workbook gives an empty table, not an error.
    CSpreadSheet missing(path, "Nobody", false);
    EXPECT_EQ(missing.GetTotalColumns(), 0);
}

// A binary .xls fixture is read as it is; a write goes to contacts.xlsx beside it, which keeps the
// workbook's other sheets, and the .xls bytes never change.
TEST(SpreadSheet, ReadsLegacyXlsAndWritesXlsxBesideIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("contacts.xls");
    ASSERT_TRUE(QFile::copy(VEXA_CORE_FIXTURES "/contacts.xls", path));
    const QByteArray legacy = ReadFile(path);
    CSpreadSheet sheet(path, "Contacts", false);
    const QList<QStringList> expected = {{"Name", "Mobile", "Joined", "Score"},
                                         {"Ann", "60123456789", "2026-03-05 00:00:00", "1.5"},
                                         {"O'Brien", "0123", "", "2"},
                                         {QString::fromUtf8("Zo\xc3\xab \"Z\", Jr"), "", "", ""}};
    EXPECT_EQ(AllRows(sheet), expected);

    ASSERT_TRUE(sheet.AddRow({"New", "9"}));
    EXPECT_EQ(sheet.GetFileName(), path + "x");
    EXPECT_EQ(ReadFile(path), legacy);
    const QJsonObject book = ReadWithOpenpyxl(path + "x");
    EXPECT_EQ(book.keys(), QStringList({"Contacts", "Other"}));
    EXPECT_EQ(book["Other"].toArray(), JsonRows({{"kept"}}));
    // Five rows: the fixture's four plus the new one.
    EXPECT_EQ(book["Contacts"].toArray().size(), 5);
    // Numbers and dates the new row did not touch are still numbers and dates.
    const QString types = QStringLiteral(R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1])["Contacts"]
print(" ".join(type(c.value).__name__ for c in ws[2]))
)");
    // Row 2 must keep its types, text, integer, date-time and float, so rewriting the workbook
    // turns none of them into text.
    EXPECT_EQ(vexa::test::RunDebianPython(types, {path + "x"}).trimmed(), "str int datetime float");
}

TEST(SpreadSheet, WorkbookCommitRollbackAndUpdate)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("book.xlsx");
    // A rollback after a commit drops only what came after it, so the header and three rows
    // remain.
    CSpreadSheet sheet(path, "Sheet1", false);
    sheet.BeginTransaction();
    ASSERT_TRUE(sheet.AddHeaders({"Name", "Mobile", "Group"}));
    ASSERT_TRUE(sheet.AddRow({"Ann", "1", "A"}));
    ASSERT_TRUE(sheet.AddRow({"Ann", "1", "B"}));
    ASSERT_TRUE(sheet.AddRow({"Bob", "2", "A"}));
    ASSERT_TRUE(sheet.Commit());
    sheet.BeginTransaction();
    ASSERT_TRUE(sheet.AddRow({"Cy", "3", "C"}));
    ASSERT_TRUE(sheet.Rollback());
    EXPECT_EQ(sheet.GetTotalRows(), 4);

    // Every old value is part of the match, the last one too.
    ASSERT_TRUE(sheet.UpdateRows({"Ann", "9"}, {"Ann", "1", "B"}));
    // Only row 3 matches Ann, 1 and B; the new values fill columns 1 and 2, so Mobile becomes 9
    // and Group keeps B.
    EXPECT_EQ(
        AllRows(sheet),
        (QList<QStringList>{
            {"Name", "Mobile", "Group"}, {"Ann", "1", "A"}, {"Ann", "9", "B"}, {"Bob", "2", "A"}}));
    ASSERT_TRUE(sheet.UpdateRows({"Robert"}, {"Bob"})); // one old value is a condition too
    QString name;
    // Robert is now in column 1 of row 4.
    ASSERT_TRUE(sheet.ReadCell(name, 1, 4));
    EXPECT_EQ(name, "Robert");
    // An empty list of old values is refused, so an update can never match every row.
    EXPECT_FALSE(sheet.UpdateRows({"x"}, {}));

    // DeleteSheet removes the sheet itself: deleting it again by name fails, and a new object
    // finds no columns.
    ASSERT_TRUE(sheet.DeleteSheet());
    EXPECT_EQ(sheet.GetTotalRows(), 0);
    EXPECT_FALSE(sheet.DeleteSheet("Sheet1"));
    EXPECT_EQ(CSpreadSheet(path, "Sheet1", false).GetTotalColumns(), 0);
}

// Converting a delimited file writes a workbook with the same base name. With duplicate header
// names it still succeeds but records the duplicate, and the workbook gets a row of column numbers
// 1 and 2 above every original row, the old header included.
TEST(SpreadSheet, ConvertFormatBothWays)
{
    QTemporaryDir dir;
    const QString text = dir.filePath("list.csv");
    WriteFile(text, Utf16Le("\"Name\",\"Name\"\r\n\"Ann\",\"1\"\r\n"));
    CSpreadSheet delimited(text, ",", false);
    ASSERT_TRUE(delimited.ConvertFormat("Sheet1"));
    EXPECT_EQ(delimited.GetLastError(), "Duplicate header row field:Name\n");
    EXPECT_EQ(ReadWithOpenpyxl(dir.filePath("list.xlsx"))["Sheet1"].toArray(),
              JsonRows({{"1", "2"}, {"Name", "Name"}, {"Ann", "1"}}));
    // A second conversion fails because the workbook sheet already has columns.
    EXPECT_FALSE(delimited.ConvertFormat("Sheet1")); // the target already has columns

    CSpreadSheet book(dir.filePath("list.xlsx"), "Sheet1", false);
    QFile::remove(text);
    // Converting back with ";" writes list.csv again from every workbook row, the number row
    // included, in the quoted UTF-16 form.
    ASSERT_TRUE(book.ConvertFormat(";"));
    EXPECT_EQ(ReadFile(text), Utf16Le("\"1\";\"2\"\r\n\"Name\";\"Name\"\r\n\"Ann\";\"1\"\r\n"));

    // With unique headers the first row stays the header and no number row is added; the .txt name
    // becomes plain.xlsx.
    WriteFile(dir.filePath("plain.txt"), Utf16Le("\"A\",\"B\"\r\n\"1\",\"2\"\r\n"));
    CSpreadSheet plain(dir.filePath("plain.txt"), ",", false);
    ASSERT_TRUE(plain.ConvertFormat("Data"));
    EXPECT_EQ(ReadWithOpenpyxl(dir.filePath("plain.xlsx"))["Data"].toArray(),
              JsonRows({{"A", "B"}, {"1", "2"}}));
}

TEST(SpreadSheet, ALegacyXlsOpenedAgainReadsWhatWasWrittenForIt)
{
    // Every write of a ".xls" name goes to the ".xlsx" beside it; the next object on the same
    // name must read that file, or the rows written before are lost at its first write.
    QTemporaryDir dir;
    const QString path = dir.filePath("contacts.xls");
    ASSERT_TRUE(QFile::copy(VEXA_CORE_FIXTURES "/contacts.xls", path));
    // Each temporary object writes once and is destroyed, so the second one must read the .xlsx
    // the first one wrote.
    ASSERT_TRUE(CSpreadSheet(path, "Contacts", false).AddRow({"First", "1"}));
    ASSERT_TRUE(CSpreadSheet(path, "Contacts", false).AddRow({"Second", "2"}));
    CSpreadSheet sheet(path, "Contacts", false);
    QStringList names;
    ASSERT_TRUE(sheet.ReadColumn(names, 1));
    // Rows 1 to 4 come from the fixture, so mid(4) takes rows 5 and 6.
    EXPECT_EQ(names.mid(4), QStringList({"First", "Second"}));

    // A legacy file put in place after the last write is what the user means now.
    QFile legacy(path);
    ASSERT_TRUE(legacy.open(QIODevice::ReadWrite));
    // Setting the .xls modification time a minute past the .xlsx makes the legacy file the newer
    // one, so it is read instead and the table is back to its four rows.
    ASSERT_TRUE(legacy.setFileTime(QFileInfo(path + "x").lastModified().addSecs(60),
                                   QFileDevice::FileModificationTime));
    legacy.close();
    CSpreadSheet replaced(path, "Contacts", false);
    EXPECT_EQ(replaced.GetTotalRows(), 4);
}

TEST(SpreadSheet, WritingOneSheetKeepsCellsOfTheWorkbookBeyondItsReadRange)
{
    // The table is A1:IV65536 of one sheet, but the whole workbook is written back: a user's
    // cells beyond that range, in this sheet or another, must not vanish with the write.
    QTemporaryDir dir;
    const QString path = dir.filePath("big.xlsx");
    const QString make = QStringLiteral(R"(
import sys, openpyxl
book = openpyxl.Workbook()
book.active.title = "Sheet1"
book["Sheet1"].append(["Name"])
book["Sheet1"]["B70000"] = 7
log = book.create_sheet("Log")
log["A1"] = "first"
log["A70000"] = "row beyond 65536"
log.cell(row=2, column=300, value="column beyond IV")
book.save(sys.argv[1])
)");
    QByteArray errors;
    vexa::test::RunDebianPython(make, {path}, &errors);
    ASSERT_TRUE(errors.isEmpty()) << errors.toStdString();

    // Adding one row to Sheet1 must leave B70000, Log's A70000 and Log's column 300 as they were.
    ASSERT_TRUE(CSpreadSheet(path, "Sheet1", false).AddRow({"Ann"}));
    const QString read = QStringLiteral(R"(
import sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
log = book["Log"]
print(log["A70000"].value, "|", log.cell(row=2, column=300).value, "|", book["Sheet1"]["B70000"].value,
      book["Sheet1"]["A2"].value)
)");
    EXPECT_EQ(vexa::test::RunDebianPython(read, {path}).trimmed(),
              "row beyond 65536 | column beyond IV | 7 Ann");
}

TEST(SpreadSheet, ACommitCutShortByAFullDiskKeepsTheOldFile)
{
    // A file-size limit makes every write past it fail, as a full disk does: the commit must
    // fail and the file must still hold the table as it was before.
    QTemporaryDir dir;
    const QString text = dir.filePath("t.csv");
    const QString book = dir.filePath("b.xlsx");
    ASSERT_TRUE(CSpreadSheet(text, ",", false).AddHeaders({"Name"}));
    ASSERT_TRUE(CSpreadSheet(book, "Sheet1", false).AddHeaders({"Name"}));
    const QByteArray oldText = ReadFile(text);
    const QByteArray oldBook = ReadFile(book);
    CSpreadSheet textSheet(text, ",", false);
    CSpreadSheet bookSheet(book, "Sheet1", false);
    textSheet.BeginTransaction();
    bookSheet.BeginTransaction();
    // 200 rows of a number repeated 20 times are held by both transactions, far beyond the
    // 2048-byte limit once written.
    for (int row = 0; row < 200; ++row) {
        const QString value = QString::number(row * 7919).repeated(20);
        ASSERT_TRUE(textSheet.AddRow({value}));
        ASSERT_TRUE(bookSheet.AddRow({value}));
    }

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Past the file-size limit the kernel sends SIGXFSZ, which ends the process by default;
    // ignoring it makes the write fail with an error instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    limited.rlim_cur = 2048; // far below either new file
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const bool textCommitted = textSheet.Commit();
    const bool bookCommitted = bookSheet.Commit();
    // The saved limit and handler are put back before any check, so a failing expectation cannot
    // leave the process unable to write.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(textCommitted);
    EXPECT_EQ(textSheet.GetLastError(), "Error writing file\n");
    EXPECT_EQ(ReadFile(text), oldText);
    EXPECT_FALSE(bookCommitted);
    EXPECT_EQ(ReadFile(book), oldBook);
    // Once the disk has room again the same commit goes through.
    EXPECT_TRUE(textSheet.Commit());
    // The rows are still in memory after the failed commit, so once the limit is lifted committing
    // again writes all 200 plus the header: 201.
    EXPECT_EQ(CSpreadSheet(text, ",", false).GetTotalRows(), 201);
}
