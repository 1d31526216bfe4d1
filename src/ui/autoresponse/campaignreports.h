#pragma once

#include "autoresponse/campaignresult.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace vexa::ui {
class WorkProgress;
}

// The vote result window's three reports (text, HTML page with the chart, workbook), written from
// a copy of what the window holds, so a worker thread can write them; they touch no window and
// no engine.
namespace vexa::ui::votes {

struct ReportInput
{
    QString campaignName;
    QString description;
    bool ignoreDuplicates = true;
    std::vector<CCampaignResult> results; // in the engine's order
    // The summary list as shown: option and count text, in display order.
    std::vector<std::pair<QString, QString>> summary;
    QDateTime generated;
};

struct ReportResult
{
    enum Outcome
    {
        Written,
        Cancelled,
        Failed // error says why; no file was left at the path
    } outcome
        = Written;
    QString error;
};

// The text report's lines (each written with CR LF after it).
QStringList TextReportLines(const ReportInput &input);
// UTF-16LE with a byte-order mark, replacing the file only once complete.
ReportResult WriteTextReport(const QString &path, const ReportInput &input, WorkProgress &progress);

// The page, with the chart picture copied beside it as <title>.jpg; the picture is taken from
// chartPicture (a JPEG the caller captured).
ReportResult WriteHtmlReport(const QString &path, const QString &chartPicture,
                             const ReportInput &input, WorkProgress &progress);
// The picture the page at path refers to: its folder, its title, ".jpg".
QString PicturePathFor(const QString &htmlPath);

// A new workbook with the sheet "Sheet1": a header row, one row per vote, the totals in rows
// N + 4 and N + 5. A name ending in ".xls" is written as ".xlsx", as the spreadsheet writes
// workbooks, and ".xlsx" is added to a name without either.
ReportResult WriteWorkbookReport(const QString &path, const ReportInput &input,
                                 WorkProgress &progress);

} // namespace vexa::ui::votes
