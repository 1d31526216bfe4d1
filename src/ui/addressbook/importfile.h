#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace vexa::ui {

// The file types of the address book import, by their position in the "File type: " list.
enum ImportFileType
{
    ImportCsv = 0,
    ImportTab = 1,
    ImportExcel = 2
};

// What the file dialog lists for a type: that type's files first (chosen at the start), then
// every file.
QStringList ImportFileFilters(int fileType);

// The cells an import file offers: one row per line of a text file or per data row of a
// worksheet (its first row holds the column names and is left out).
struct ImportTable
{
    QList<QStringList> rows;
    int columns = 1;
    // The separator the text was read at (a tab, or for a CSV file "," or ";"; empty for a
    // workbook), and whether a CSV file left it undecided (it reads as well at either).
    QString separator;
    bool separatorUndecided = false;
};

// Reads an import file without changing it: a text file is decoded (UTF-16 with or without a
// byte-order mark, UTF-8, 8-bit) and split at any line end, quoted values as written in CSV, at
// tabs for a tab-delimited file, for a CSV file at `separator` or, when that is empty, at commas
// or semicolons as the file shows (delimited::CsvSeparator); a workbook sheet is read whole,
// every row. False with the reason when the file is missing, cannot be read, is damaged or has no
// sheet of that name.
bool ReadImportFile(const QString &path, int fileType, const QString &sheetName, ImportTable &table,
                    QString &error, const QString &separator = QString());

} // namespace vexa::ui
