/*
 * Turns a list of contacts into an export file: comma- or tab-separated text, or a spreadsheet
 * workbook, as the request's format chooses. ExportAddressBook is the entry point. It sets the
 * progress range and hands the Excel format to ExportWorkbook. Otherwise it builds one line per
 * contact with ExportTextLine and writes all the lines at once through ReplaceFileContents. Both
 * paths take each cell from ExportValue, and when the request asks for groups they add a last
 * column from ExportGroupNames, which looks names up in the caller's group table. Cancellation is
 * checked before each contact, and a cancel caught there returns false with the error still empty.
 */
#include "addressbookexport.h"

#include "addressbook/contactinfo.h"
#include "core/delimitedtext.h"
#include "core/spreadsheet.h"
#include "platform/filereplace.h"

#include <QLocale>

namespace vexa::ui {

namespace delimited = vexa::core::delimited;

QString ExportValue(const CContactField &field, const CUser &contact)
{
    // The field type decides how the stored column is read: a choice stores an integer, a date
    // stores a QDateTime, and every other type is read as text.
    switch (field.Type) {
    case FieldChoice:
        // The stored integer goes to ChoiceText, which turns it into the choice's text.
        return CContactInfo::ChoiceText(field, contact.GetIntColumn(unsigned(field.Column)));
    case FieldDate: {
        const QDateTime &date = contact.GetDateColumn(unsigned(field.Column));
        // The C locale writes English month names whatever the system locale is, so the file reads
        // the same on every machine; an invalid (unset) date gives an empty cell.
        return date.isValid() ? QLocale::c().toString(date.date(), QStringLiteral("dd MMMM yyyy"))
                              : QString();
    }
    default:
        return contact.GetStrColumn(unsigned(field.Column));
    }
}

QString ExportGroupNames(const CUser &contact, const QHash<long, QString> &groupNames)
{
    QString names;
    // Group IDs are walked in their stored order and IDs missing from the table are skipped, so
    // two known groups give "A;B;", with a trailing semicolon.
    for (long grpID : contact.GrpIDs)
        if (const auto name = groupNames.constFind(grpID); name != groupNames.constEnd())
            names += *name + QLatin1Char(';');
    return names;
}

QString ExportTextLine(const ExportRequest &request, const CUser &contact,
                       const QHash<long, QString> &groupNames)
{
    // The separator also decides what plain treats as needing quotes: in comma mode a value
    // holding a tab stays bare.
    const QString separator
        = request.format == ExportTab ? QStringLiteral("\t") : QStringLiteral(",");
    // Quoted only where the value would otherwise split or shift the row when read back.
    const auto plain = [&](const QString &value) {
        // With a comma separator, "Smith, J" is quoted and "Smith" is written bare, because only a
        // separator, quote or line break could split or shift the row.
        return value.contains(separator) || value.contains(QLatin1Char('"'))
                       || value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r'))
                   ? delimited::QuoteValue(value)
                   : value;
    };
    QString line;
    for (const CContactField &field : request.fields) {
        const QString value = ExportValue(field, contact);
        // Text fields are always quoted; choices and dates are quoted only when plain finds a
        // reason. Every value, the last one too, is followed by the separator, so each line ends
        // with one.
        line += (field.Type == FieldText ? delimited::QuoteValue(value) : plain(value)) + separator;
    }
    if (request.includeGroups)
        line += plain(ExportGroupNames(contact, groupNames)) + separator;
    return line;
}

namespace {

// Writes the same columns as the text path into a sheet named Sheet1: a header row of field names
// (plus "Contact Group"), then one row per contact, all inside one transaction that is committed
// only after the last row.
bool ExportWorkbook(const ExportRequest &request, const std::vector<CUser> &contacts,
                    const QHash<long, QString> &groupNames, platform::IProgress &progress,
                    QString &writtenPath, QString &error)
{
    QStringList headers;
    for (const CContactField &field : request.fields)
        headers << field.Name;
    if (request.includeGroups)
        headers << QStringLiteral("Contact Group");
    // The file written is the name WorkbookFileFor derives from request.path, and the same derived
    // name is reported in writtenPath on success.
    CSpreadSheet sheet(CSpreadSheet::WorkbookFileFor(request.path), QStringLiteral("Sheet1"), true);
    sheet.BeginTransaction();
    if (!sheet.AddHeaders(headers, false)) {
        error = sheet.GetLastError().trimmed();
        return false;
    }
    for (size_t i = 0; i < contacts.size(); ++i) {
        if (progress.Cancelled())
            return false;
        QStringList values;
        for (const CContactField &field : request.fields)
            values << ExportValue(field, contacts[i]);
        if (request.includeGroups)
            values << ExportGroupNames(contacts[i], groupNames);
        // Row 1 holds the headers, so contact i goes to sheet row i + 2; the first contact (i = 0)
        // lands on row 2.
        if (!sheet.AddRow(values, int(i) + 2)) {
            error = sheet.GetLastError().trimmed();
            return false;
        }
        // The position counts the contacts written, so after the last one it reaches the end of
        // the range the caller set.
        progress.SetPos(int(i) + 1);
    }
    if (!sheet.Commit()) {
        error = sheet.GetLastError().trimmed();
        return false;
    }
    writtenPath = CSpreadSheet::WorkbookFileFor(request.path);
    return true;
}

} // namespace

bool ExportAddressBook(const ExportRequest &request, const std::vector<CUser> &contacts,
                       const QHash<long, QString> &groupNames, platform::IProgress &progress,
                       QString &writtenPath, QString &error)
{
    // Cleared first, so a run stopped by a cancel between contacts returns with an empty error.
    error.clear();
    // One progress step per contact, for both formats.
    progress.SetRange(0, int(contacts.size()));
    if (request.format == ExportExcel)
        return ExportWorkbook(request, contacts, groupNames, progress, writtenPath, error);
    QStringList lines;
    lines.reserve(qsizetype(contacts.size()));
    for (size_t i = 0; i < contacts.size(); ++i) {
        if (progress.Cancelled())
            return false;
        lines << ExportTextLine(request, contacts[i], groupNames);
        // The text path moves the bar only on contacts 0, 1024, 2048 and so on, so a
        // 100,000-contact export makes about 98 updates instead of 100,000.
        if (i % 1024 == 0)
            progress.SetPos(int(i));
    }
    // All lines are encoded together and the file is replaced in one go. The callback lets the
    // writer stop when the user cancels, and on failure the writer fills error.
    if (!vexa::platform::ReplaceFileContents(
            request.path, delimited::EncodeRows(lines), [&] { return !progress.Cancelled(); },
            &error))
        return false;
    // writtenPath is set only after a successful write.
    writtenPath = request.path;
    return true;
}

} // namespace vexa::ui
