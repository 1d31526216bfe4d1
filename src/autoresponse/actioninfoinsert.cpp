/*
 * Appends one spreadsheet row per message. The message is split into trimmed fields, and each of
 * columns A to C is fed from the sender's number or from one field. The whole row is added inside
 * one transaction committed at the end, and a failed commit is only logged.
 */
#include "actioninfoinsert.h"

#include "actionfiles.h"
#include "core/resourcehandler.h"
#include "core/spreadsheet.h"
#include "platform/inifile.h"

QStringList CActionInfoInsert::Fields(const QString &text, const QString &delimiter)
{
    QStringList fields;
    QString rest = text;
    // Example with ",": "a, b,,c," gives "a", "b", "" and "c". The empty field between the two
    // commas stays, and the final comma adds nothing.
    while (!rest.isEmpty()) {
        const qsizetype at = rest.indexOf(delimiter);
        if (at < 0) {
            fields << rest.trimmed();
            break;
        }
        fields << rest.left(at).trimmed();
        rest = rest.mid(at + delimiter.size());
    }
    return fields;
}

void CActionInfoInsert::Execute(const CAction &entry, SMS_RCV_ITEM &item,
                                const QString &senderNumber)
{
    using vexa::platform::IniFile;
    const QString workbook = actionfiles::Resolve(entry.Param(0));
    CSpreadSheet sheet(workbook, entry.Param(1), false);
    sheet.BeginTransaction();
    int rows = sheet.GetTotalRows();
    // An empty sheet gets the header as row 1, so the first data row lands in row 2.
    if (rows == 0) {
        sheet.AddHeaders(
            {QStringLiteral("Column A"), QStringLiteral("Column B"), QStringLiteral("Column C")});
        rows = 1;
    }
    QString delimiter = QStringLiteral(" ");
    switch (IniFile::ParseInt(entry.Param(5))) {
    case 1:
        delimiter = QStringLiteral(",");
        break;
    case 2:
        delimiter = QStringLiteral(";");
        break;
    default:
        break;
    }
    const QStringList fields = Fields(item.Message, delimiter);
    // Row numbers start at 1: a sheet of 4 rows gets the new row in row 5.
    const int newRow = rows + 1;

    int sources[SourceColumns];
    // The sources are read once, so each column's rule can be checked against every field below.
    for (int column = 0; column < SourceColumns; ++column)
        sources[column] = IniFile::ParseInt(entry.Param(2 + column));
    // The sender first, then the fields in their order, each into every column it feeds.
    for (int column = 0; column < SourceColumns; ++column)
        if (sources[column] == 0)
            sheet.AddCell(senderNumber, short(column + 1), newRow);
    // Fields that no column points at are dropped, and a column whose field the message lacks
    // stays empty. Example: sources 0, 2, 2 with the message "x y" put the sender in A and "y" in
    // both B and C.
    for (qsizetype field = 0; field < fields.size(); ++field)
        for (int column = 0; column < SourceColumns; ++column)
            if (sources[column] == field + 1)
                sheet.AddCell(fields[field], short(column + 1), newRow);

    if (!sheet.Commit())
        CResourceHandler::GetInstance()->Log(
            CDebugTool::Attention, QStringLiteral("Information Insertion: %1 was not written: %2")
                                       .arg(workbook, sheet.GetLastError().trimmed()));
}
