/*
 * Writes a campaign's vote results as a text file, an HTML page with a chart picture, or a
 * workbook, all from one ReportInput. Shared helpers format dates as day/month/year and times as
 * hours and minutes with optional seconds, label each vote's validity, and count valid and invalid
 * votes. The text report is built as whole lines and replaces the file in one step. The page and
 * the workbook are written to a PendingFile that is put in place only after a clean finish, and
 * both check for cancellation before each vote row and report progress after it.
 */
#include "campaignreports.h"

#include "core/delimitedtext.h"
#include "core/htmlwriter.h"
#include "core/spreadsheet.h"
#include "platform/filereplace.h"
#include "tools/toolstexts.h"
#include "ui/widgets/backgroundwork.h"
#include "ui/widgets/pendingfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vexa::ui::votes {

namespace {

// The colour used for the page's title and heading texts.
const QString ReportColor = QStringLiteral("#0000FF");
const QString Default = QStringLiteral("default");
// Ends each "option - count" line inside the page's vote count cell.
const QString LineEnd = QStringLiteral("\r\n");

QString Validity(const CCampaignResult &vote)
{
    return vote.Validity ? QStringLiteral("Valid") : QStringLiteral("Invalid");
}

QString Date(const QDateTime &when)
{
    // Day and month are zero-padded to two digits: day 5 of month 3 gives "05/03/" followed by the
    // year.
    return QStringLiteral("%1/%2/%3")
        .arg(when.date().day(), 2, 10, QLatin1Char('0'))
        .arg(when.date().month(), 2, 10, QLatin1Char('0'))
        .arg(when.date().year());
}

// 9:07:03 gives "09:07", or "09:07:03" with seconds; only the workbook asks for seconds.
QString Time(const QDateTime &when, bool seconds)
{
    const QTime time = when.time();
    QString text = QStringLiteral("%1:%2")
                       .arg(time.hour(), 2, 10, QLatin1Char('0'))
                       .arg(time.minute(), 2, 10, QLatin1Char('0'));
    if (seconds)
        text += QStringLiteral(":%1").arg(time.second(), 2, 10, QLatin1Char('0'));
    return text;
}

QString GenerationDate(const QDateTime &when)
{
    return vexa::tools::EnglishDate(when, QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

// For 7 votes of which 5 are valid this returns {5, 2}.
std::pair<long, long> ValidAndInvalid(const std::vector<CCampaignResult> &results)
{
    long valid = 0;
    for (const CCampaignResult &vote : results)
        valid += vote.Validity ? 1 : 0;
    return {valid, long(results.size()) - valid};
}

} // namespace

QStringList TextReportLines(const ReportInput &input)
{
    // The header block sits between two lines of 50 stars and is followed by one empty line.
    QStringList lines{QString(50, QLatin1Char('*')),
                      QStringLiteral("* Vexa SMS Campaign Result"),
                      QStringLiteral("*"),
                      QStringLiteral("* Generation Date: ") + GenerationDate(input.generated),
                      QStringLiteral("* Campaign Name : ") + input.campaignName,
                      QString(50, QLatin1Char('*')),
                      QString()};
    // One tab-separated line per vote, in the order of input.results.
    for (const CCampaignResult &vote : input.results)
        lines << QStringList{vote.OptionName,        vote.VoterNum,  Date(vote.Time),
                             Time(vote.Time, false), Validity(vote), vote.Message}
                     .join(QLatin1Char('\t'));
    const auto [valid, invalid] = ValidAndInvalid(input.results);
    // Two empty lines separate the votes from the summary, whose heading is underlined with 29
    // stars.
    lines << QString() << QString() << QStringLiteral("Campaign History Summary")
          << QString(29, QLatin1Char('*')) << QStringLiteral("Total valid votes : %1").arg(valid)
          << QStringLiteral("Total invalid votes : %1").arg(invalid);
    return lines;
}

ReportResult WriteTextReport(const QString &path, const ReportInput &input, WorkProgress &)
{
    QString error;
    // The whole text is built before anything is written, so this report checks no cancellation
    // and reports no progress.
    if (!vexa::platform::ReplaceFileContents(
            path, vexa::core::delimited::EncodeRows(TextReportLines(input)), {}, &error))
        return {ReportResult::Failed, error};
    return {};
}

QString PicturePathFor(const QString &htmlPath)
{
    const QFileInfo page(htmlPath);
    // completeBaseName drops only the last suffix: "reports/result.v1.html" gives
    // "reports/result.v1.jpg".
    return page.dir().filePath(page.completeBaseName() + QStringLiteral(".jpg"));
}

ReportResult WriteHtmlReport(const QString &path, const QString &chartPicture,
                             const ReportInput &input, WorkProgress &progress)
{
    vexa::ui::PendingFile file(path, QStringLiteral(".html"));
    CHtmlWriter writer(file.Path(), QStringLiteral("Vexa SMS Campaign Result"),
                       QStringLiteral("#FFFF99"), ReportColor);
    // An empty pending path means no file could be set up for the page.
    if (file.Path().isEmpty() || !writer.BeginDocument())
        return {
            ReportResult::Failed,
            QStringLiteral("The file %1 cannot be created.").arg(QDir::toNativeSeparators(path))};
    writer.WriteText(QStringLiteral("Vexa SMS Campaign Result"), ReportColor, 6, QString(), 0, 0,
                     1);
    writer.WriteLineBreak();
    writer.WriteText(QStringLiteral("Generation Date: ") + GenerationDate(input.generated),
                     ReportColor, 5, QString(), 0, 0, 0);
    writer.WriteText(QStringLiteral("Campaign Name : ") + input.campaignName, ReportColor, 5,
                     QString(), 0, 0, 0);
    writer.WriteText(input.ignoreDuplicates ? QStringLiteral("Rules: Ignore duplicated votes")
                                            : QStringLiteral("Rules: Allow duplicated votes"),
                     ReportColor, 5, QString(), 0, 0, 0);

    // The page refers to its picture beside it; a picture of that name is replaced.
    const QString picture = PicturePathFor(path);
    // The chart is read whole and written to the picture path before the table that names it.
    QFile chart(chartPicture);
    QString error;
    if (!chart.open(QIODevice::ReadOnly)
        || !vexa::platform::ReplaceFileContents(picture, chart.readAll(), {}, &error))
        return {ReportResult::Failed, QStringLiteral("The chart picture %1 cannot be written. %2")
                                          .arg(QDir::toNativeSeparators(picture), error)};
    writer.WriteLineBreak();
    writer.BeginTable(1, 100);
    writer.BeginRow();
    // Only the file name is written, so the reference holds as long as the page and the picture
    // share a folder.
    writer.WriteCell(QFileInfo(picture).fileName(), 37, QString(), 0, 0, 0, 1, Default, Default);
    writer.WriteCell(QStringLiteral("Campaign Description: \r\n%1").arg(input.description), 31,
                     QString(), 1, 0, 0, 0, QStringLiteral("top"), Default);
    // The counts arrive as display text; toLong turns text that is not a number into 0. The counts
    // "3" and "4" give a total of 7 and the lines "Yes - 3" and "No - 4".
    long total = 0;
    QString countLines;
    for (const auto &[option, count] : input.summary) {
        total += count.toLong();
        countLines += QStringLiteral("%1 - %2").arg(option, count) + LineEnd;
    }
    writer.WriteCell(QStringLiteral("Vote Count (Total: %1) :\r\n%2").arg(total).arg(countLines),
                     32, QString(), 1, 0, 0, 0, QStringLiteral("top"), Default);
    writer.EndRow();
    writer.EndTable();
    writer.WriteLineBreak();
    writer.WriteText(QStringLiteral("Detailed Information"), ReportColor, 5, QString(), 0, 0, 1);
    writer.WriteLineBreak();
    writer.BeginTable(1, 100);
    // One width per column, in the order of the header and the row cells (five each).
    const std::vector<int> widths{11, 15, 17, 6, 40};
    writer.BeginRow();
    const QStringList header{QStringLiteral("Option Name"), QStringLiteral("Voter"),
                             QStringLiteral("Received"), QStringLiteral("Validity"),
                             QStringLiteral("Message")};
    for (int i = 0; i < header.size(); ++i)
        writer.WriteCell(header[i], widths[size_t(i)], QStringLiteral("#FF0000"), 1, 0, 0, 0,
                         Default, Default);
    writer.EndRow();
    // The total is the number of votes; done counts the rows written so far.
    progress.SetTotal(int(input.results.size()));
    int done = 0;
    for (const CCampaignResult &vote : input.results) {
        if (progress.Cancelled())
            return {ReportResult::Cancelled, {}};
        const QStringList cells{vote.OptionName, vote.VoterNum,
                                Date(vote.Time) + QLatin1Char(' ') + Time(vote.Time, false),
                                Validity(vote), vote.Message};
        writer.BeginRow();
        for (int i = 0; i < cells.size(); ++i)
            writer.WriteCell(cells[i], widths[size_t(i)], QString(), 0, 0, 0, 0, Default, Default);
        writer.EndRow();
        progress.SetDone(++done);
    }
    writer.EndTable();
    writer.EndDocument();
    // Write errors are collected by the writer, and the page is put in place only when none
    // occurred.
    error = writer.WriteError();
    if (error.isEmpty() && file.PutInPlace(error))
        return {};
    return {ReportResult::Failed, error};
}

ReportResult WriteWorkbookReport(const QString &path, const ReportInput &input,
                                 WorkProgress &progress)
{
    const QString target = CSpreadSheet::WorkbookFileFor(path);
    vexa::ui::PendingFile file(target, QStringLiteral(".xlsx"));
    if (file.Path().isEmpty())
        return {ReportResult::Failed, QStringLiteral("The folder of %1 cannot be written to.")
                                          .arg(QDir::toNativeSeparators(target))};
    CSpreadSheet sheet(file.Path(), QStringLiteral("Sheet1"), true);
    // Every row goes into one transaction and becomes final only through Commit below.
    sheet.BeginTransaction();
    bool ok = sheet.AddHeaders({QStringLiteral("Option Name"), QStringLiteral("Voter"),
                                QStringLiteral("Received Date"), QStringLiteral("Received Time"),
                                QStringLiteral("Validity"), QStringLiteral("Message")},
                               false);
    // Row 1 holds the headers, so the first vote goes in row 2.
    int row = 2;
    progress.SetTotal(int(input.results.size()));
    for (const CCampaignResult &vote : input.results) {
        if (progress.Cancelled())
            return {ReportResult::Cancelled, {}};
        // Values as stored, apostrophes and all.
        ok = ok
             && sheet.AddRow({vote.OptionName, vote.VoterNum, Date(vote.Time),
                              Time(vote.Time, true), Validity(vote), vote.Message},
                             row);
        // row is one past the row just written, so after the first vote row is 3 and done is 1.
        progress.SetDone(++row - 2);
    }
    const auto [valid, invalid] = ValidAndInvalid(input.results);
    // With 10 votes the last vote sits in row 11 and row is 12, so the totals go in column 1 of
    // rows 14 and 15.
    ok = ok && sheet.AddCell(QStringLiteral("Total valid votes : %1\r\n").arg(valid), 1, row + 2)
         && sheet.AddCell(QStringLiteral("Total invalid votes : %1\r\n").arg(invalid), 1, row + 3);
    QString error;
    if (ok && sheet.Commit() && file.PutInPlace(error))
        return {};
    // An error from putting the file in place comes first; otherwise the spreadsheet's own last
    // error is given.
    return {ReportResult::Failed, error.isEmpty() ? sheet.GetLastError() : error};
}

} // namespace vexa::ui::votes
