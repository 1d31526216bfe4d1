#pragma once

#include "scheduling/apptitem.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class CApptBkManager;
class CBaseAddrBkManager;

namespace vexa::platform {
class IProgress;
}

// The appointment import's own rules, apart from its window so each can be tested directly: how
// the file becomes lines and fields, how one row becomes an appointment, and the report.
namespace vexa::ui::apptimport {

// The seven column meanings a header cell may take, in this order.
const QStringList &ColumnNames();
enum Column
{
    BookName,
    RecipientName,
    RecipientMobile,
    StartTime,
    Duration,
    Subject,
    Remarks,
    ColumnCount
};

// The file's lines: cut at each CR LF, LF or CR alone; text after the last one, when not empty,
// is a line.
QStringList SplitLines(const QString &text);
// 1 + the most commas in any line.
int CountColumns(const QStringList &lines);
// One line's fields, left to right: the text before the next comma, or, when a quote comes
// first, the text up to the next quote (the character after it is the separator); a quote that
// never closes takes the rest of the line. With no comma left, the rest (if any) is the last field.
QStringList SplitFields(const QString &line);
// A mobile number as stored: blanks, hyphens, dots and brackets dropped, then the leading digits
// with a "+" allowed first; empty when nothing is left.
QString CleanMobile(const QString &mobile);

// What the dialog's left side gives every imported appointment.
struct Settings
{
    QDate date;
    int priority = 0;
    unsigned duration = 30; // minutes
    QTime prefer;
    int reminderNum = 0;
    int unit = 0;
    int messageType = 0;
    QString message;
};

// Turns rows into appointments, creating the books and contacts they name. The mapping gives
// each column's meaning (a Column, or -1 for a column not imported); a row's empty book cell
// keeps the book of the row before.
class Importer
{
public:
    Importer(CApptBkManager &appts, CBaseAddrBkManager *addressBook, const Settings &settings,
             std::vector<int> mapping);

    // False for a row that is skipped: one without a valid start time (silently), or one that
    // would end on another day or before it starts (why in reason).
    bool ConvertRow(const QStringList &cells, CApptItem &appt, QString *reason = nullptr);
    // Converts every row and stores the appointments in one call; 0 with the stored ones in
    // imported (their IDs and names given), -1 when cancelled (nothing stored), else the
    // manager's code.
    int Run(const std::vector<QStringList> &rows, platform::IProgress &progress,
            std::vector<CApptItem> &imported);
    // The report's line for each row the last Run skipped with a reason ("Row n: why").
    const QStringList &SkippedRows() const { return m_skipped; }
    // How many rows with any text the last Run skipped, with a reason or without (no start time).
    int SkippedCount() const { return m_skippedCount; }

private:
    int BookID(const QString &name);
    long ContactID(const QString &name, const QString &mobile);

    CApptBkManager &m_appts;
    CBaseAddrBkManager *m_addressBook;
    std::vector<int> m_mapping;
    CApptItem m_template;
    unsigned m_duration;
    int m_book = 0;
    QStringList m_skipped;
    int m_skippedCount = 0;
};

// What the user is told when an import has stored its appointments: "Appointment imported
// successfully!" only when every row with text became an appointment; otherwise how many were
// imported and how many rows skipped, and what a row needs.
QString ClosingMessage(int imported, int skipped);

// The report's lines: the header with the generation time, one line per appointment (start,
// name, book, subject), the rows skipped with their reasons (when any) and the total.
QStringList ReportLines(const QDateTime &now, const std::vector<CApptItem> &imported,
                        const std::function<QString(int)> &bookName,
                        const QStringList &skipped = {});
// "Vexa Import Log yyyyMMdd HHmm.txt" in the folder.
QString ReportPath(const QString &folder, const QDateTime &now);
// Makes the folder and writes the report (UTF-16LE with its byte-order mark); false with why.
bool WriteReport(const QString &folder, const QDateTime &now,
                 const std::vector<CApptItem> &imported,
                 const std::function<QString(int)> &bookName, const QStringList &skipped,
                 QString &error);

} // namespace vexa::ui::apptimport
