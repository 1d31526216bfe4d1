/*
 * Builds the accounts sheet and the cash book from a ReportInput copy and writes each one as an
 * HTML page or a workbook. WriteHtml writes into a PendingFile and puts it in place only after its
 * body succeeds. WorkbookRows wraps a CSpreadSheet transaction over a PendingFile and commits it
 * at the end. SheetRows sorts the copied results and adds up the paid, tax and received totals
 * while it hands out rows, so Summary is only complete after Each. MakeCashBook works out every
 * cash-book figure in memory before any writing, and WorkProgress is polled between records or
 * days.
 */
#include "accountsreports.h"

#include "core/htmlwriter.h"
#include "core/spreadsheet.h"
#include "tools/toolstexts.h"
#include "ui/widgets/backgroundwork.h"
#include "ui/widgets/pendingfile.h"

#include <algorithm>
#include <optional>

using vexa::tools::Dollars;
using vexa::tools::EnglishDate;
using vexa::tools::TwoDecimals;

namespace vexa::ui::accounts {

namespace {

using vexa::ui::PendingFile;

// The text colour for titles and lines, the page background given to the writer, and the colour of
// header cells, all passed as colour strings.
const QString ReportColor = QStringLiteral("#0000FF");
const QString Background = QStringLiteral("#FFFF99");
const QString HeaderColor = QStringLiteral("#FF0000");
const QString Default = QStringLiteral("default");

QString NameOf(const std::map<qint32, QString> &names, qint32 id)
{
    const auto found = names.find(id);
    return found == names.end() ? QString() : found->second;
}

QString DayAndTime(const QDateTime &when)
{
    // Day/month/year with a 24-hour clock and seconds.
    return EnglishDate(when, QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

void SortByDate(std::vector<CAccountsItem> &records)
{
    // Orders by CAccountsItem's own operator<; stable_sort keeps records that compare equal in the
    // order the search gave them.
    std::stable_sort(records.begin(), records.end());
}

// What the two reports share in HTML: the title, the query description and the table's start.
void BeginHtmlReport(CHtmlWriter &writer, const QString &title, const ReportInput &input)
{
    writer.WriteText(title, ReportColor, 6, QString(), 0, 0, 1);
    writer.WriteLineBreak();
    // Label and value are joined with no separator; each label already ends in ": ".
    for (const auto &[label, value] : QueryDescription(input))
        writer.WriteText(label + value, ReportColor, 4, QString(), 0, 0, 0);
    writer.WriteLineBreak();
    writer.BeginTable(1, 100);
}

void WriteHtmlRow(CHtmlWriter &writer, const QStringList &cells, const std::vector<int> &widths,
                  bool header)
{
    writer.BeginRow();
    // widths is indexed by the cell's position, so it needs at least as many entries as cells.
    // Both sheet width tables and the cash book's widths match their headers.
    for (qsizetype i = 0; i < cells.size(); ++i)
        writer.WriteCell(cells[i], widths[size_t(i)], header ? HeaderColor : QString(),
                         header ? 1 : 0, 0, 0, 0, Default, Default);
    writer.EndRow();
}

// Runs the body on a writer of the pending file and puts the file in place when it is whole.
ReportResult WriteHtml(const QString &path, const QString &title,
                       const std::function<bool(CHtmlWriter &)> &body)
{
    PendingFile file(path, QStringLiteral(".html"));
    CHtmlWriter writer(file.Path(), title, Background, ReportColor);
    // An empty pending path or a document that cannot begin gives NotBegun before the body runs.
    if (file.Path().isEmpty() || !writer.BeginDocument())
        return {ReportResult::NotBegun, {}};
    // A body that returns false is reported as Cancelled, and the pending file is never put in
    // place.
    if (!body(writer))
        return {ReportResult::Cancelled, {}};
    writer.EndDocument();
    QString error = writer.WriteError();
    // PutInPlace is tried only when the writer reported no error, and it fills error when it
    // fails; either failure gives Failed with that message.
    if (error.isEmpty() && file.PutInPlace(error))
        return {};
    return {ReportResult::Failed, error};
}

// Gathers a workbook report's rows, stopping at the first the writer refuses. The report is a
// new workbook that replaces the chosen file when complete (the user has agreed to replace it),
// so writing a report again to the same file works; it goes to the file the spreadsheet writer
// names for a workbook (a ".xls" name as ".xlsx").
class WorkbookRows
{
public:
    // The pending file is made for the workbook name chosen by WorkbookFileFor, not for the raw
    // path.
    WorkbookRows(const QString &path, const QString &sheetName, bool backup)
        : m_target(CSpreadSheet::WorkbookFileFor(path)), m_file(m_target, QStringLiteral(".xlsx"))
    {
        // Without a pending path m_sheet stays empty, so Ok is false, Header and Row do nothing,
        // and Commit reports that the folder cannot be written to.
        if (m_file.Path().isEmpty())
            return;
        m_sheet.emplace(m_file.Path(), sheetName, backup);
        m_sheet->BeginTransaction();
    }
    // m_ok stays false once any call fails, because Ok() short-circuits every later AddHeaders or
    // AddRow.
    void Header(const QStringList &names) { m_ok = Ok() && m_sheet->AddHeaders(names, false); }
    void Row(const QStringList &cells, int row) { m_ok = Ok() && m_sheet->AddRow(cells, row); }
    bool Ok() const { return m_ok && m_sheet; }
    ReportResult Commit()
    {
        if (!m_sheet)
            return {ReportResult::Failed,
                    QStringLiteral("The folder of %1 cannot be written to.").arg(m_target)};
        QString error;
        if (m_ok && m_sheet->Commit() && m_file.PutInPlace(error))
            return {};
        // A failure before Commit leaves error empty, so the sheet's last error is reported
        // instead.
        return {ReportResult::Failed, error.isEmpty() ? m_sheet->GetLastError() : error};
    }

private:
    QString m_target;
    PendingFile m_file;
    std::optional<CSpreadSheet> m_sheet; // none when no file can be made in the folder
    bool m_ok = true;
};

// The accounts sheet's eleven columns.
const QStringList SheetHtmlHeader{
    "Ref. No.", "Date/Time", "Client/Supplier", "Account Type", "Description", "Actual Amt Recv",
    "Tax",      "Amt Paid",  "Payment Type",    "Asst Name",    "Remarks"};
// Widths per column for header and data rows, eleven each to match SheetHtmlHeader; data rows are
// wider for Date/Time and Description.
const std::vector<int> SheetHeaderWidths{10, 10, 15, 10, 13, 3, 3, 3, 10, 10, 10};
const std::vector<int> SheetDataWidths{10, 12, 15, 10, 16, 3, 3, 3, 10, 10, 10};

// Walks the accounts sheet's item rows in date order, keeping the totals.
class SheetRows
{
public:
    // Holds a reference to the input and sorts its results in place, so the input must outlive
    // this object and stays reordered afterwards.
    explicit SheetRows(ReportInput &input) : m_input(input) { SortByDate(m_input.results); }

    // Hands each row to the writer; false when the user cancelled on the way.
    bool Each(WorkProgress &progress, const std::function<bool(const QStringList &)> &write)
    {
        // Progress counts records, not items.
        progress.SetTotal(int(m_input.results.size()));
        int done = 0;
        for (const CAccountsItem &record : m_input.results) {
            if (progress.Cancelled())
                return false;
            for (const CAccountsSubItem &item : record.items) {
                // Each item's tax is worked out separately, and the running totals grow before the
                // row is handed on, so a refused row is still counted.
                const ItemTax figures
                    = TaxOfItem(item.AmountPaid, m_input.totalTaxPercent, m_input.taxStatus);
                m_paid += figures.amountPaid;
                m_tax += figures.tax;
                m_actual += figures.actualReceived;
                // A refused row ends the walk but does not count as cancelled; the workbook caller
                // sees the failure through WorkbookRows::Commit, whose m_ok is then false.
                if (!write({record.ReferenceNum, DayAndTime(record.DateTime), record.CustomerName,
                            NameOf(m_input.accountTypes, item.Type), item.Description,
                            Dollars(figures.actualReceived), Dollars(figures.tax),
                            Dollars(figures.amountPaid),
                            NameOf(m_input.paymentTypes, record.PaymentType), record.AssistantName,
                            record.Remarks}))
                    return true;
            }
            // Progress advances only after every item of the record has been handed out.
            progress.SetDone(++done);
        }
        return true;
    }

    // The six lines under "Balances Summary".
    QStringList Summary() const
    {
        // With tax added on top the desk's balances are before tax; the summary shows them paid.
        const double factor = m_input.taxStatus == 1 ? m_input.totalTaxPercent / 100.0 + 1 : 1.0;
        // With tax status 1 and taxes summing to 10, the factor is 1.1, so a morning balance of
        // 200 shows as 220. Statuses 0 and 2 use a factor of 1.
        const Balances &b = m_input.balances;
        // Each summary line ends in CRLF in both the HTML and the workbook.
        const QString end = QStringLiteral("\r\n");
        return {QStringLiteral("Total Morning Balances : ") + Dollars(b.morning * factor) + end,
                QStringLiteral("Total Afternoon Balances : ") + Dollars(b.afternoon * factor) + end,
                QStringLiteral("Total Night Balances : ") + Dollars(b.night * factor) + end,
                QStringLiteral("Total Amount Paid (Incl GST) : ") + Dollars(m_paid) + end,
                QStringLiteral("Total GST : ") + Dollars(m_tax) + end,
                QStringLiteral("Total Actual Amount Received : ") + Dollars(m_actual) + end};
    }

private:
    ReportInput &m_input;
    double m_paid = 0.0;
    double m_tax = 0.0;
    double m_actual = 0.0;
};

} // namespace

// Gives lines in this order: generation date, query type, the start and end dates only for a
// custom period, appointment book, account types, payment type.
std::vector<std::pair<QString, QString>> QueryDescription(const ReportInput &input)
{
    const CAccountsQuery &query = input.query;
    std::vector<std::pair<QString, QString>> lines;
    lines.emplace_back(QStringLiteral("Generation Date: "), DayAndTime(input.generated));
    // Any QueryType other than Today or CurrentMonth counts as a custom period.
    const bool custom = query.QueryType != CAccountsQuery::Today
                        && query.QueryType != CAccountsQuery::CurrentMonth;
    lines.emplace_back(QStringLiteral("Query Type : "),
                       query.QueryType == CAccountsQuery::Today ? QStringLiteral("Today's Accounts")
                       : custom ? QStringLiteral("Customized Accounts Period")
                                : QStringLiteral("Current Month's Accounts"));
    if (custom) {
        const QString longDay = QStringLiteral("dd MMMM yyyy");
        lines.emplace_back(QStringLiteral("Start Date: "), EnglishDate(query.StartDate, longDay));
        lines.emplace_back(QStringLiteral("End Date: "), EnglishDate(query.EndDate, longDay));
    }
    lines.emplace_back(QStringLiteral("Appt Book: "), input.bookName);
    QString types;
    for (const qint32 type : query.AccountTypes)
        types += NameOf(input.accountTypes, type) + QLatin1Char(' ');
    lines.emplace_back(QStringLiteral("Account Type: "), types);
    lines.emplace_back(QStringLiteral("Payment Type: "),
                       query.PaymentType == 0 ? QStringLiteral("Show All Payment Types")
                                              : QStringLiteral("Show only ")
                                                    + NameOf(input.paymentTypes, query.PaymentType)
                                                    + QStringLiteral(" Transactions"));
    return lines;
}

// The result fields are in ItemTax order: tax, actualReceived, amountPaid. At 10 percent, status 1
// turns 100 into tax 10, received 100 and paid 110. Status 2 turns 110 into tax 10, received 100
// and paid 110. Any other status gives no tax.
ItemTax TaxOfItem(double amount, int totalTaxPercent, int taxStatus)
{
    const double p = totalTaxPercent;
    switch (taxStatus) {
    case 1: {
        const double tax = amount * p / 100;
        return {tax, amount, amount + tax};
    }
    case 2: {
        const double tax = p * amount / (p + 100);
        return {tax, amount - tax, amount};
    }
    default:
        return {0.0, amount, amount};
    }
}

CashBook MakeCashBook(const ReportInput &input)
{
    // Sorts a copy, because the input is const here.
    std::vector<CAccountsItem> records = input.results;
    SortByDate(records);
    CashBook book;
    book.header << QStringLiteral("Date");
    // Payment-type columns follow the map's ascending ID order, starting at 0.
    std::map<qint32, int> column; // payment type to its column, from 0
    for (const auto &[id, name] : input.paymentTypes) {
        column.emplace(id, int(column.size()));
        book.header << name;
    }
    // Amounts of a payment type the list no longer holds get a column of their own.
    const bool other = std::any_of(records.begin(), records.end(), [&](const CAccountsItem &r) {
        return column.find(r.PaymentType) == column.end();
    });
    const int otherColumn = int(column.size());
    if (other)
        book.header << QStringLiteral("Other");
    book.header << QStringLiteral("Total");
    // n counts the payment columns plus "Other", leaving out "Date" and "Total". grand has one
    // more slot, at index n, for the total of the row totals.
    const size_t n = size_t(book.header.size() - 2);

    std::vector<double> day(n, 0.0), grand(n + 1, 0.0);
    // With no records, the final writeDay still writes one all-zero row dated on the generation
    // day.
    QDate current = records.empty() ? input.generated.date() : records.front().DateTime.date();
    const auto writeDay = [&] {
        // EnglishDate takes a date-time, so the day is passed as its start.
        QStringList row{EnglishDate(current.startOfDay(), QStringLiteral("dd/MM/yyyy"))};
        double rowTotal = 0.0;
        for (size_t i = 0; i < n; ++i) {
            rowTotal += day[i];
            grand[i] += day[i];
            row << TwoDecimals(day[i]);
        }
        grand[n] += rowTotal;
        row << TwoDecimals(rowTotal);
        book.days.push_back(row);
    };
    for (const CAccountsItem &record : records) {
        double amount = 0.0;
        // A record's amount is the sum of its items; tax is added on top only for status 1,
        // because status 2 amounts already contain it.
        for (const CAccountsSubItem &item : record.items)
            amount += item.AmountPaid;
        if (input.taxStatus == 1)
            amount += amount * input.totalTaxPercent / 100;
        // This relies on the records being sorted by date, so that each date is one run. With Cash
        // as ID 1 and Card as ID 2, records of Cash 10 and Card 5 on one day and Cash 7 on the
        // next give rows 10.00, 5.00, 15.00 and 7.00, 0.00, 7.00, and a grand total of 17.00,
        // 5.00, 22.00.
        if (record.DateTime.date() != current) {
            writeDay();
            current = record.DateTime.date();
            std::fill(day.begin(), day.end(), 0.0);
        }
        const auto found = column.find(record.PaymentType);
        day[size_t(found == column.end() ? otherColumn : found->second)] += amount;
    }
    // The last day's run is flushed after the loop.
    writeDay();
    book.grandTotal << QStringLiteral("Grand Total");
    for (const double total : grand)
        book.grandTotal << TwoDecimals(total);
    return book;
}

ReportResult WriteAccountsSheetHtml(const QString &path, ReportInput input, WorkProgress &progress)
{
    const QString title = QStringLiteral("Vexa Accounts Sheet");
    return WriteHtml(path, title, [&](CHtmlWriter &writer) {
        BeginHtmlReport(writer, title, input);
        WriteHtmlRow(writer, SheetHtmlHeader, SheetHeaderWidths, true);
        SheetRows rows(input);
        // The row writer always returns true, so Each is false only when the user cancels, which
        // WriteHtml reports as Cancelled.
        if (!rows.Each(progress, [&](const QStringList &cells) {
                WriteHtmlRow(writer, cells, SheetDataWidths, false);
                return true;
            }))
            return false;
        writer.EndTable();
        writer.WriteLineBreak();
        writer.WriteLineBreak();
        writer.WriteText(QStringLiteral("Balances Summary"), ReportColor, 4, QString(), 0, 0, 1);
        // Summary is read only after Each has walked every item, so the totals are complete.
        for (const QString &line : rows.Summary())
            writer.WriteText(line, ReportColor, 4, QString(), 0, 0, 0);
        return true;
    });
}

ReportResult WriteAccountsSheetWorkbook(const QString &path, ReportInput input,
                                        WorkProgress &progress)
{
    // The last argument is true here and false for the cash book; what it does is up to
    // CSpreadSheet.
    WorkbookRows sheet(path, QStringLiteral("Vexa_Accounts_Sheet"), true);
    sheet.Header({"Ref No", "Date/Time", "Client/Supplier", "Account Type", "Description",
                  "Actual Amt Recv", "GST", "Amt Paid", "Payment Type", "Asst Name", "Remarks"});
    // Row 1 holds the header, so data rows start at 2.
    int row = 1;
    SheetRows rows(input);
    if (!rows.Each(progress, [&](const QStringList &cells) {
            sheet.Row(cells, ++row);
            // Returning Ok stops the walk at the first row the sheet refuses.
            return sheet.Ok();
        }))
        return {ReportResult::Cancelled, {}};
    // Skipping a row number leaves that row blank.
    ++row; // an empty row
    for (const auto &[label, value] : QueryDescription(input))
        sheet.Row({label, value}, ++row);
    ++row;
    sheet.Row({QStringLiteral("Balances Summary")}, ++row);
    for (const QString &line : rows.Summary())
        sheet.Row({line}, ++row);
    return sheet.Commit();
}

ReportResult WriteCashBookHtml(const QString &path, ReportInput input, WorkProgress &progress)
{
    const QString title = QStringLiteral("Vexa Cash Book");
    // Cancellation is checked once before MakeCashBook, because building the book cannot be
    // interrupted.
    if (progress.Cancelled())
        return {ReportResult::Cancelled, {}};
    const CashBook book = MakeCashBook(input);
    return WriteHtml(path, title, [&](CHtmlWriter &writer) {
        BeginHtmlReport(writer, title, input);
        const std::vector<int> widths(size_t(book.header.size()), 10);
        WriteHtmlRow(writer, book.header, widths, true);
        progress.SetTotal(int(book.days.size()));
        for (const QStringList &day : book.days) {
            if (progress.Cancelled())
                return false;
            WriteHtmlRow(writer, day, widths, false);
            progress.SetDone(progress.Done() + 1);
        }
        WriteHtmlRow(writer, book.grandTotal, widths, false);
        writer.EndTable();
        return true;
    });
}

ReportResult WriteCashBookWorkbook(const QString &path, ReportInput input, WorkProgress &progress)
{
    if (progress.Cancelled())
        return {ReportResult::Cancelled, {}};
    const CashBook book = MakeCashBook(input);
    WorkbookRows sheet(path, QStringLiteral("Vexa_Cash_Book"), false);
    sheet.Header(book.header);
    int row = 1;
    progress.SetTotal(int(book.days.size()));
    for (const QStringList &day : book.days) {
        if (progress.Cancelled())
            return {ReportResult::Cancelled, {}};
        sheet.Row(day, ++row);
        // row starts at 1 for the header, so row - 1 is the number of days written so far.
        progress.SetDone(row - 1);
    }
    sheet.Row(book.grandTotal, ++row);
    // In the workbook the query description goes below the grand total; in the HTML page it comes
    // before the table.
    ++row; // an empty row
    for (const auto &[label, value] : QueryDescription(input))
        sheet.Row({label, value}, ++row);
    return sheet.Commit();
}

} // namespace vexa::ui::accounts
