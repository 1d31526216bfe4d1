#pragma once

#include "core/workbook.h"

#include <QString>
#include <QStringList>

// One table of text cells in a file: an Excel workbook sheet (file names ending in ".xls" or
// ".xlsx") or a delimited text file (any other name). The whole table is held in memory as row
// strings, row 1 being the header, and every change is written back at once, or gathered between
// BeginTransaction and Commit. A failing operation returns false and leaves a text in
// GetLastError().
//
// Workbooks are read and written whole: the other sheets of the workbook are kept. A workbook is
// always written as Office Open XML; a ".xls" name is written under the same base name with the
// ".xlsx" extension (WorkbookFileFor gives the name written). Files are replaced in one step, so
// a write that fails leaves the old file intact.
class CSpreadSheet
{
public:
    // Rows are 1-based and 32-bit, columns 1-based and 16-bit.
    CSpreadSheet(const QString &fileName, const QString &sheetOrSeparator, bool backup = true);
    ~CSpreadSheet();
    CSpreadSheet(const CSpreadSheet &) = delete;
    CSpreadSheet &operator=(const CSpreadSheet &) = delete;

    bool Load();
    bool AddHeaders(const QStringList &names, bool replace = false);
    bool AddRow(const QStringList &values, int row = 0, bool replace = false);
    bool AddCell(const QString &value, short column, int row = 0);
    bool AddCell(const QString &value, const QString &column, int row = 0, bool autoLetters = true);
    bool ReadRow(QStringList &values, int row = 0);
    bool ReadCell(QString &value, short column, int row = 0);
    bool ReadCell(QString &value, const QString &column, int row = 0, bool autoLetters = true);
    bool ReadColumn(QStringList &values, short column);
    bool ReadColumn(QStringList &values, const QString &column, bool autoLetters = true);
    void GetFieldNames(QStringList &names) const { names = m_header; }
    int GetTotalRows() const { return int(m_rows.size()); }
    short GetTotalColumns() const { return m_columnCount; }
    void BeginTransaction() { m_inTransaction = true; }
    bool Commit();
    bool Rollback();
    bool DeleteSheet();
    bool DeleteSheet(const QString &sheetName);
    bool UpdateRows(const QStringList &newValues, const QStringList &oldValues);
    bool ConvertFormat(const QString &sheetOrSeparator);

    QString GetLastError() const { return m_lastError; }
    QString GetFileName() const { return m_fileName; }
    bool IsWorkbook() const { return m_workbook; }
    bool HasBackup() const { return m_backup; }

    // "A" to "IV" (any two letters) or a header name to a column; 0 when it names none.
    short ResolveColumn(const QString &column, bool autoLetters);

    static bool IsWorkbookName(const QString &fileName);
    // The file a workbook is written to for the name given: a legacy ".xls" name as ".xlsx", and
    // a name that is not a workbook's with ".xlsx" added (it would otherwise be written as text).
    static QString WorkbookFileFor(const QString &fileName);

private:
    bool LoadWorkbook();
    bool LoadDelimited();
    bool CommitWorkbook();
    bool CommitDelimited();
    bool CommitUnlessInTransaction();
    void PlaceRow(const QString &rowString, int row, bool replace);
    QString BlankRow(int cells) const;
    QStringList SplitRow(const QString &rowString) const;
    QString JoinRow(const QStringList &values) const;
    QString WorkbookTarget() const;
    QString WorkbookSource() const;

    bool m_existing = false;
    bool m_backup = false;
    bool m_workbook = false;
    bool m_inTransaction = false;
    int m_cursor = 1;
    short m_columnCount = 0;
    QString m_sheetName;
    QString m_fileName;
    QString m_separator;
    QString m_lastError;
    QStringList m_header;
    QStringList m_rows;
    vexa::core::Workbook m_book; // every sheet of the workbook as last read or written
    QString m_bookError;         // why the workbook file could not be read: it is not overwritten
};
