/*
 * Writes the transaction report as text, HTML or a workbook; WriteTransactionReport picks the
 * writer from the type. Each writer fills the temporary path of a PendingFile and calls PutInPlace
 * only after every piece succeeded. A cancelled or failed run returns before that call. ReportRows
 * is shared by each writer's passes: it words every CTransactionQueryResult into a ReportRow,
 * looks names up through one NameBook and advances the WorkProgress. It stops when the user
 * cancels or the writer's callback refuses a row. Every writer handles the incoming rows before
 * the outgoing ones.
 */
#include "transactionreports.h"

#include "core/htmlwriter.h"
#include "core/spreadsheet.h"
#include "transactionlines.h"
#include "ui/widgets/backgroundwork.h"
#include "ui/widgets/pendingfile.h"

#include <QFile>
#include <QStringEncoder>
#include <functional>
#include <optional>

namespace vexa::ui::messaging {

QString ReportDate(const QDateTime &when)
{
    // Day and month have two digits, the year four, and the clock is 24-hour.
    return when.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

namespace {

const QString ReportTitle = QStringLiteral("Vexa Transaction Report");

// One logged row as every form of the report words it.
struct ReportRow
{
    QString date;
    QString status;
    QString phone;
    QString name;
    QString route;
    QString imsi;
    QString message;
};

// Words the rows of both directions, asking each name once; false when cancelled.
class ReportRows
{
public:
    // The total covers both directions, because one ReportRows serves the whole report and m_done
    // keeps counting across both Each calls.
    ReportRows(const ReportInput &input, WorkProgress &progress)
        : m_input(input), m_progress(progress)
    {
        m_progress.SetTotal(int(input.incoming.size() + input.outgoing.size()));
    }

    ReportRow Row(const CTransactionQueryResult &row, Direction direction)
    {
        ReportRow out;
        out.date = ReportDate(row.DateTime);
        // A failed row says why where its reason was recorded, after the "ER" that sorts and
        // filters the same as before.
        out.status = row.Success           ? QStringLiteral("OK")
                     : row.Reason.isEmpty() ? QStringLiteral("ER")
                                            : QStringLiteral("ER: ") + row.Reason;
        out.phone = row.PhoneNum;
        // A contact that is not found gets a placeholder name that depends on the direction.
        if (!m_names.ContactName(row.UserID, out.name))
            out.name = direction == Direction::Incoming ? QStringLiteral("UnReg Sender")
                                                        : QStringLiteral("UnReg Recipient");
        // RouteText words the agent for the direction and falls back to "Unknown".
        out.route = RouteText(direction, row.AgentID, m_names, QStringLiteral("Unknown"));
        out.imsi = row.IMSI;
        out.message = row.Message;
        return out;
    }

    // Hands each row of the direction to write; false when the user cancelled or write refused.
    bool Each(Direction direction, const std::function<bool(const ReportRow &)> &write)
    {
        const auto &rows = direction == Direction::Incoming ? m_input.incoming : m_input.outgoing;
        for (const CTransactionQueryResult &row : rows) {
            // Cancellation is checked before each row, so a cancel stops at the next row without
            // attempting its write.
            if (m_progress.Cancelled() || !write(Row(row, direction)))
                return false;
            // Progress advances only after the row was written.
            m_progress.SetDone(++m_done);
        }
        // A cancel that arrives during the last row's write still yields false, so the caller
        // reports Cancelled rather than Written.
        return !m_progress.Cancelled();
    }

private:
    // Held by reference: a ReportRows must not outlive the ReportInput it was built from.
    const ReportInput &m_input;
    WorkProgress &m_progress;
    // One NameBook lives as long as the ReportRows, so both directions share its lookups.
    NameBook m_names;
    int m_done = 0;
};

QString QueryTypeText(quint8 queryType)
{
    // Every type other than AllRows and Today counts as a user query, matching UserQueried below.
    switch (queryType) {
    case CTransactionQuery::AllRows:
        return QStringLiteral("All Transaction Records");
    case CTransactionQuery::Today:
        return QStringLiteral("Today's Transaction Records");
    default:
        return QStringLiteral("User-queried Transaction Records");
    }
}

bool UserQueried(const CTransactionQuery &query)
{
    return query.QueryType != CTransactionQuery::AllRows
           && query.QueryType != CTransactionQuery::Today;
}

// The lines of one direction's parameter block: label and value, each only when it applies.
std::vector<std::pair<QString, QString>> ParameterLines(const ReportInput &input,
                                                        Direction direction)
{
    const CTransactionQuery &q = input.query;
    const bool incoming = direction == Direction::Incoming;
    std::vector<std::pair<QString, QString>> lines;
    // The date bounds come first, then the party list, IMSI and agent. Each line is left out when
    // disabled or empty, so a parameter search with nothing set gives an empty block under its
    // heading.
    if (incoming ? q.InboxFromEnabled : q.OutboxFromEnabled)
        lines.emplace_back(QStringLiteral("Start Date/Time: "),
                           ReportDate(incoming ? q.InboxFrom : q.OutboxFrom));
    if (incoming ? q.InboxToEnabled : q.OutboxToEnabled)
        lines.emplace_back(QStringLiteral("End Date/Time: "),
                           ReportDate(incoming ? q.InboxTo : q.OutboxTo));
    // The party comes from the page's display text in the input, not from the query.
    const QString party = incoming ? input.senderList : input.recipientList;
    if (!party.isEmpty())
        lines.emplace_back(
            incoming ? QStringLiteral("Sender List: ") : QStringLiteral("Recipient List: "), party);
    const QString imsi = incoming ? q.InboxIMSI : q.OutboxIMSI;
    if (!imsi.isEmpty())
        lines.emplace_back(QStringLiteral("SIM Card IMSI: "), imsi);
    const QString agent = incoming ? q.RouteTo : q.Originator;
    if (!agent.isEmpty())
        lines.emplace_back(incoming ? QStringLiteral("Route To: ") : QStringLiteral("Originator: "),
                           agent);
    return lines;
}

// Only successful outgoing rows count toward the outgoing total, whereas the incoming total counts
// every row.
int SuccessfulOutgoing(const ReportInput &input)
{
    int count = 0;
    for (const CTransactionQueryResult &row : input.outgoing)
        count += row.Success ? 1 : 0;
    return count;
}

// The text report: UTF-16LE with a byte-order mark, every piece written as it stands.
class TextReport
{
public:
    explicit TextReport(const QString &path) : m_file(path) {}

    bool Open()
    {
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        // The byte-order mark goes through Put, so it is encoded as UTF-16LE, the bytes FF FE.
        return Put(QStringLiteral("\uFEFF"));
    }
    bool Put(const QString &text)
    {
        // A fresh encoder for each piece keeps no state between calls, so each piece must hold
        // whole characters.
        QStringEncoder encoder(QStringConverter::Utf16LE);
        const QByteArray bytes = encoder.encode(text);
        // A short write records the file's error and reports failure.
        if (m_file.write(bytes) != bytes.size()) {
            Fail();
            return false;
        }
        return true;
    }
    bool Close()
    {
        // A flush failure is recorded, but the file is still closed.
        if (!m_file.flush())
            Fail();
        m_file.close();
        // Close succeeds only if no write or flush failed.
        return m_error.isEmpty();
    }
    // Falls back to the file's current error when nothing was recorded, as when open itself
    // failed.
    QString Error() const { return m_error.isEmpty() ? m_file.errorString() : m_error; }

private:
    void Fail()
    {
        // Only the first failure's reason is kept.
        if (m_error.isEmpty())
            m_error = m_file.errorString();
    }

    QFile m_file;
    QString m_error;
};

QString TextHeading(const ReportInput &input)
{
    // A rule of 50 asterisks opens and closes the heading.
    const QString rule(50, QLatin1Char('*'));
    QString heading = rule + QStringLiteral("\r\n");
    heading += QStringLiteral("* Vexa Transaction Report\r\n*");
    heading += QStringLiteral("\r\n* Generation Date: ") + ReportDate(input.generated);
    heading += QStringLiteral("\r\n* Query Type : ") + QueryTypeText(input.query.QueryType)
               + QStringLiteral("\r\n");
    // Parameter blocks appear only for user queries and only for enabled directions, the incoming
    // one first.
    if (UserQueried(input.query)) {
        for (const Direction direction : {Direction::Incoming, Direction::Outgoing}) {
            const bool incoming = direction == Direction::Incoming;
            if (!(incoming ? input.query.InboxEnabled : input.query.OutboxEnabled))
                continue;
            heading += incoming ? QStringLiteral("*\r\n* InBox Query:\r\n")
                                : QStringLiteral("*\r\n* OutBox Query:\r\n");
            for (const auto &[label, value] : ParameterLines(input, direction))
                heading += QStringLiteral("* ") + label + value + QStringLiteral("\r\n");
        }
    }
    heading += rule + QStringLiteral("\r\n\r\n");
    return heading;
}

ReportResult WriteText(const QString &path, const ReportInput &input, WorkProgress &progress)
{
    // An empty pending path means no place to write was obtained; it is checked before Open.
    PendingFile pending(path, QStringLiteral(".txt"));
    TextReport file(pending.Path());
    if (pending.Path().isEmpty() || !file.Open())
        return {ReportResult::Failed, file.Error()};
    ReportRows rows(input, progress);
    // Builds a row writer for one direction's labels. The party label prefixes both the phone and
    // the name, giving "From:" before each for incoming rows.
    const auto line = [&file](const QString &partyLabel, const QString &routeLabel) {
        return [&file, partyLabel, routeLabel](const ReportRow &row) {
            const QChar tab(u'\t');
            return file.Put(row.date + tab + row.status + tab + partyLabel + row.phone + tab
                            + partyLabel + row.name + tab + routeLabel + row.route + tab
                            + QStringLiteral("IMSI:") + row.imsi + tab + row.message
                            + QStringLiteral("\r\n"));
        };
    };
    // The chain stops at the first false; the progress then tells a cancel apart from a write
    // failure.
    if (!file.Put(TextHeading(input)) || !file.Put(QStringLiteral("INBOX\r\n------\r\n"))
        || !rows.Each(Direction::Incoming,
                      line(QStringLiteral("From:"), QStringLiteral("Route To:")))
        || !file.Put(QStringLiteral("\r\nOUTBOX\r\n-------\r\n"))
        || !rows.Each(Direction::Outgoing,
                      line(QStringLiteral("To:"), QStringLiteral("Route From:")))) {
        if (progress.Cancelled())
            return {ReportResult::Cancelled, {}};
        return {ReportResult::Failed, file.Error()};
    }
    // The summary is written only after both directions are complete.
    const bool ok
        = file.Put(QStringLiteral("\r\nTransaction Summary\r\n") + QString(20, QLatin1Char('*'))
                   + QStringLiteral("\r\n"))
          && file.Put(QStringLiteral("Total Incoming SMS : %1\r\n").arg(input.incoming.size()))
          && file.Put(QStringLiteral("Total Outgoing SMS : %1\r\n").arg(SuccessfulOutgoing(input)));
    QString error;
    // Close runs even when a summary write failed, so the file is closed before returning.
    if (!file.Close() || !ok)
        return {ReportResult::Failed, file.Error()};
    // The file is placed last, so only a fully written and closed report replaces the target.
    if (!pending.PutInPlace(error))
        return {ReportResult::Failed, error};
    // A default ReportResult means Written with no error.
    return {};
}

// Every line break of a message, whatever the sender used, as the writer's own, so that each
// becomes a break in its cell.
QString WithWriterLineEnds(QString text)
{
    // CRLF is collapsed first, or each "\r\n" would become two breaks. For example, "a\r\nb\rc\nd"
    // becomes "a\nb\nc\nd" and then "a\r\nb\r\nc\r\nd".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

// Column widths, in order: date, party, status, IMSI, route and message. The header and every row
// supply six cells, one per width.
constexpr int CellWidths[] = {14, 20, 6, 12, 9, 40};

void HtmlTable(CHtmlWriter &writer, const QStringList &header)
{
    const QString standard = QStringLiteral("default");
    // The table is left open; the caller ends it after the rows.
    writer.BeginTable(1, 100);
    writer.BeginRow();
    for (int i = 0; i < header.size(); ++i)
        writer.WriteCell(header[i], CellWidths[i], QStringLiteral("#FF0000"), 1, 0, 0, 0, standard,
                         standard);
    writer.EndRow();
}

bool HtmlRow(CHtmlWriter &writer, const ReportRow &row)
{
    const QString standard = QStringLiteral("default");
    // Phone and name share one cell, for example "123 (UnReg Sender)". Unlike the text form, the
    // status follows the party.
    const QStringList cells{
        row.date,   row.phone + QStringLiteral(" (") + row.name + QLatin1Char(')'),
        row.status, row.imsi,
        row.route,  WithWriterLineEnds(row.message)};
    writer.BeginRow();
    for (int i = 0; i < cells.size(); ++i)
        writer.WriteCell(cells[i], CellWidths[i], QString(), 0, 0, 0, 0, standard, standard);
    writer.EndRow();
    // A row counts as written only while the writer reports no error.
    return writer.WriteError().isEmpty();
}

ReportResult WriteHtml(const QString &path, const ReportInput &input, WorkProgress &progress)
{
    PendingFile pending(path, QStringLiteral(".html"));
    CHtmlWriter writer(pending.Path(), ReportTitle, QStringLiteral("#FFFF99"),
                       QStringLiteral("#0000FF"));
    if (pending.Path().isEmpty() || !writer.BeginDocument())
        return {ReportResult::Failed, QStringLiteral("%1 cannot be created.").arg(path)};
    const auto text = [&writer](const QString &line, long size, int underline = 0) {
        writer.WriteText(line, QString(), size, QString(), 0, 0, underline);
    };
    text(ReportTitle, 6, 1);
    writer.WriteLineBreak();
    text(QStringLiteral("Generation Date: ") + ReportDate(input.generated), 5);
    text(QStringLiteral("Query Type : ") + QueryTypeText(input.query.QueryType), 5);
    // Unlike the text heading, the break between the two blocks is written even when the inbox
    // block is off.
    if (UserQueried(input.query)) {
        writer.WriteLineBreak();
        if (input.query.InboxEnabled) {
            text(QStringLiteral("InBox Query:"), 5);
            for (const auto &[label, value] : ParameterLines(input, Direction::Incoming))
                text(label + value, 4);
        }
        writer.WriteLineBreak();
        if (input.query.OutboxEnabled) {
            text(QStringLiteral("OutBox Query:"), 5);
            for (const auto &[label, value] : ParameterLines(input, Direction::Outgoing))
                text(label + value, 4);
        }
    }
    ReportRows rows(input, progress);
    const auto row = [&writer](const ReportRow &r) { return HtmlRow(writer, r); };
    writer.WriteLineBreak();
    text(QStringLiteral("INBOX"), 5, 1);
    HtmlTable(writer,
              {QStringLiteral("Date/Time"), QStringLiteral("From"), QStringLiteral("Status"),
               QStringLiteral("IMSI"), QStringLiteral("Route To"), QStringLiteral("Message")});
    // The inbox table is closed whatever happened to its rows; the outbox table is begun only when
    // every inbox row was written.
    const bool inbox = rows.Each(Direction::Incoming, row);
    writer.EndTable();
    if (inbox) {
        writer.WriteLineBreak();
        text(QStringLiteral("OUTBOX"), 5, 1);
        HtmlTable(writer, {QStringLiteral("Date/Time"), QStringLiteral("To"),
                           QStringLiteral("Status"), QStringLiteral("IMSI"),
                           QStringLiteral("Route From"), QStringLiteral("Message")});
    }
    // When the inbox stopped, && skips the outbox rows.
    const bool outbox = inbox && rows.Each(Direction::Outgoing, row);
    if (!outbox) {
        // The document is ended before returning, and the pending file is never put in place.
        writer.EndDocument();
        if (progress.Cancelled())
            return {ReportResult::Cancelled, {}};
        // The writer's error may be empty here; the dialog then shows a fixed phrase instead.
        return {ReportResult::Failed, writer.WriteError()};
    }
    writer.EndTable();
    writer.WriteLineBreak();
    text(QStringLiteral("Transaction Summary"), 5, 1);
    writer.WriteLineBreak();
    text(QStringLiteral("Total Incoming SMS : %1\r\n").arg(input.incoming.size()), 4);
    text(QStringLiteral("Total Outgoing SMS : %1\r\n").arg(SuccessfulOutgoing(input)), 4);
    writer.EndDocument();
    QString error = writer.WriteError();
    // The file is placed only when the writer reports no error; a failure of PutInPlace fills
    // error itself.
    if (error.isEmpty() && pending.PutInPlace(error))
        return {};
    return {ReportResult::Failed, error};
}

// One sheet of the workbook: its header row and then a row per logged SMS from row 2 on.
bool WriteSheet(const QString &file, const QString &sheetName, const QStringList &header,
                ReportRows &rows, Direction direction, QString &error)
{
    CSpreadSheet sheet(file, sheetName, false);
    // Headers and rows are added between BeginTransaction and Commit; every false return leaves
    // before Commit.
    sheet.BeginTransaction();
    if (!sheet.AddHeaders(header, false)) {
        error = sheet.GetLastError();
        return false;
    }
    // Row 1 holds the header, so data starts at row 2 and next increases by one per row.
    int next = 2;
    const bool all = rows.Each(direction, [&](const ReportRow &row) {
        // Every character of a cell is kept, apostrophes included.
        return sheet.AddRow(
            {row.date, row.status, row.phone, row.name, row.route, row.imsi, row.message}, next++);
    });
    if (!all) {
        // After a cancel this error may be empty; the caller checks Cancelled before using it.
        error = sheet.GetLastError();
        return false;
    }
    if (!sheet.Commit()) {
        error = sheet.GetLastError();
        return false;
    }
    return true;
}

ReportResult WriteWorkbook(const QString &path, const ReportInput &input, WorkProgress &progress)
{
    // The workbook's name can differ from the path: ".xls" becomes ".xlsx".
    const QString target = CSpreadSheet::WorkbookFileFor(path);
    PendingFile pending(target, QStringLiteral(".xlsx"));
    if (pending.Path().isEmpty())
        return {ReportResult::Failed,
                QStringLiteral("The folder of %1 cannot be written to.").arg(target)};
    ReportRows rows(input, progress);
    QString error;
    // Both sheets go into the same pending file, and the Outbox sheet is written only if the Inbox
    // sheet succeeded. Here the outgoing route column is headed "Originator".
    const bool written = WriteSheet(pending.Path(), QStringLiteral("Inbox"),
                                    {QStringLiteral("Date received"), QStringLiteral("Status"),
                                     QStringLiteral("From (Mobile)"), QStringLiteral("From (Name)"),
                                     QStringLiteral("Route To"), QStringLiteral("IMSI"),
                                     QStringLiteral("Message")},
                                    rows, Direction::Incoming, error)
                         && WriteSheet(pending.Path(), QStringLiteral("Outbox"),
                                       {QStringLiteral("Date sent"), QStringLiteral("Status"),
                                        QStringLiteral("To (Mobile)"), QStringLiteral("To (Name)"),
                                        QStringLiteral("Originator"), QStringLiteral("IMSI"),
                                        QStringLiteral("Message")},
                                       rows, Direction::Outgoing, error);
    // Cancellation is checked first, so a cancel wins over the failure it caused.
    if (progress.Cancelled())
        return {ReportResult::Cancelled, {}};
    if (!written || !pending.PutInPlace(error))
        return {ReportResult::Failed, error};
    return {};
}

} // namespace

ReportResult WriteTransactionReport(ReportType type, const QString &path, const ReportInput &input,
                                    WorkProgress &progress)
{
    switch (type) {
    case ReportType::Text:
        return WriteText(path, input, progress);
    case ReportType::Excel:
        return WriteWorkbook(path, input, progress);
    case ReportType::Html:
    // Any type not listed writes HTML.
    default:
        return WriteHtml(path, input, progress);
    }
}

} // namespace vexa::ui::messaging
