// The accounts sheet and the cash book are what the practice hands its accountant: every figure
// must follow the tax status, every record must land on its day and its payment type, and a
// report that is cancelled or cannot be written must leave no file that looks complete. The
// files are read back by independent readers (html5lib, openpyxl).
#include "ui/support/reportreaders.h"
#include "ui/tools/accountsreports.h"
#include "ui/widgets/backgroundwork.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vexa::ui::accounts;
using vexa::test::HtmlReport;
using vexa::test::ReadHtml;
using vexa::test::ReadWorkbook;
using vexa::test::Workbook;

// Failures show texts as texts.
static void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// Every record falls in 2026 with seconds at zero, which is why the sheet's times read like
// "12/03/2026 09:15:00": day first, then month, then year, with the seconds always shown.
QDateTime At(int month, int day, int h, int m)
{
    return QDateTime(QDate(2026, month, day), QTime(h, m));
}

// Customer and assistant are fixed, so every sheet row carries "Tan Ah Kow" and "Mei" and an empty
// Remarks cell. The expected rows show that an item's third value picks the account type from
// Input's list (1 gives "Consultation") and its fourth is the amount. A record with an empty item
// list gives no sheet row.
CAccountsItem Record(const QString &ref, const QDateTime &when, qint32 payment,
                     std::vector<CAccountsSubItem> items)
{
    CAccountsItem record;
    record.ReferenceNum = ref;
    record.DateTime = when;
    record.CustomerName = "Tan Ah Kow";
    record.AssistantName = "Mei";
    record.PaymentType = payment;
    record.items = std::move(items);
    return record;
}

// A search of today with two account types ticked, on the "Default" book.
ReportInput Input(int taxStatus, int totalTaxPercent, std::vector<CAccountsItem> results = {})
{
    // The generation time is fixed so the "Generation Date" line can be compared exactly, and
    // balances are left for each test to set. Results are moved in unsorted, so date order must
    // come from the writers. taxStatus 1 adds tax on top of each amount, 2 treats it as already
    // contained, and 0 adds none. totalTaxPercent is the sum of the configured rates.
    ReportInput input;
    input.query.QueryType = CAccountsQuery::Today;
    input.query.AccountTypes = {1, 2};
    input.accountTypes = {{1, "Consultation"}, {2, "Scaling"}};
    input.paymentTypes = {{1, "Cash"}, {2, "Cheque"}};
    input.totalTaxPercent = totalTaxPercent;
    input.taxStatus = taxStatus;
    input.bookName = "Default";
    input.generated = QDateTime(QDate(2026, 3, 12), QTime(14, 30, 5));
    input.results = std::move(results);
    return input;
}

// Header row of the HTML sheet. The workbook spells two of its cells differently, "Ref No" and
// "GST", as AccountsSheetWorkbookRowLayout expects.
const QStringList SheetHeader{
    "Ref. No.", "Date/Time", "Client/Supplier", "Account Type", "Description", "Actual Amt Recv",
    "Tax",      "Amt Paid",  "Payment Type",    "Asst Name",    "Remarks"};

// Description paragraphs as the HTML reader reports them, each text followed by its "|4|#0000FF"
// fields. Every account type name is followed by one space, which leaves "Consultation Scaling "
// with a trailing blank.
QStringList Description(const char *bookName = "Default")
{
    return {"Generation Date: 12/03/2026 14:30:05|4|#0000FF",
            "Query Type : Today's Accounts|4|#0000FF",
            QStringLiteral("Appt Book: %1|4|#0000FF").arg(bookName),
            "Account Type: Consultation Scaling |4|#0000FF",
            "Payment Type: Show All Payment Types|4|#0000FF"};
}

// Balance-summary paragraphs. Afternoon and night are fixed at $0.00 because no test here gives
// those slots a balance. In HTML each line ends in "\n", while the workbook writes the same lines
// ending in "\r\n".
QStringList Summary(const char *morning, const char *paid, const char *tax, const char *actual)
{
    return {"Balances Summary|4|#0000FF|u",
            QStringLiteral("Total Morning Balances : %1\n|4|#0000FF").arg(morning),
            "Total Afternoon Balances : $0.00\n|4|#0000FF",
            "Total Night Balances : $0.00\n|4|#0000FF",
            QStringLiteral("Total Amount Paid (Incl GST) : %1\n|4|#0000FF").arg(paid),
            QStringLiteral("Total GST : %1\n|4|#0000FF").arg(tax),
            QStringLiteral("Total Actual Amount Received : %1\n|4|#0000FF").arg(actual)};
}

// Rows as readable text for comparisons: cells joined by '|', rows by new lines (a carriage
// return shows as \r).
std::string Show(const std::vector<QStringList> &rows)
{
    // Comparing one string per table makes a mismatch print both whole tables rather than a single
    // differing row.
    QString text;
    for (const QStringList &row : rows)
        text += row.join('|').replace('\r', "\\r") + '\n';
    return text.toStdString();
}

// Each test gets its own empty temporary folder, deleted with the fixture, and a progress object
// that is not cancelled; tests that need a cancelled one make their own.
class AccountsReportsTest : public ::testing::Test
{
protected:
    QString File(const QString &name) const { return m_dir.filePath(name); }
    // Everything left in the report folder.
    QStringList Left() const
    {
        // Hidden files are listed too, so a hidden temporary file left by a writer would still
        // make the listing differ.
        return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QTemporaryDir m_dir;
    vexa::ui::WorkProgress m_progress;
};

// Status 1 with p = 17 on a 100.00 item gives tax 100 × 17 / 100 = 17.00 and amount paid 117.00,
// while actual received stays 100.00. The morning balance of 100 is shown as $117.00, with tax
// added just as on the rows.
TEST_F(AccountsReportsTest, AccountsSheetWithTaxAddedOnTop)
{
    // Taxes 7 and 10: p = 17. The desk's morning balance is before tax.
    ReportInput input
        = Input(1, 17, {Record("INV1", At(3, 12, 9, 15), 1, {{11, "Check-up", 1, 100.0}})});
    input.balances = {100.0, 0.0, 0.0, 100.0};
    ASSERT_EQ(WriteAccountsSheetHtml(File("sheet.html"), input, m_progress).outcome,
              ReportResult::Written);
    const HtmlReport html = ReadHtml(File("sheet.html"));
    EXPECT_EQ(html.title, "Vexa Accounts Sheet");
    EXPECT_EQ(html.background, "#FFFF99");
    EXPECT_EQ(html.textColor, "#0000FF");
    EXPECT_EQ(html.paragraphs, QStringList{"Vexa Accounts Sheet|6|#0000FF|u"} + Description()
                                   + Summary("$117.00", "$117.00", "$17.00", "$100.00"));
    ASSERT_EQ(html.rows.size(), 2u);
    EXPECT_EQ(html.rows[0], SheetHeader);
    EXPECT_EQ(html.rows[1],
              (QStringList{"INV1", "12/03/2026 09:15:00", "Tan Ah Kow", "Consultation", "Check-up",
                           "$100.00", "$17.00", "$117.00", "Cash", "Mei", ""}));
    // Header and data cells share their widths except the date (10% against 12%) and the
    // description (13% against 16%).
    EXPECT_EQ(
        html.headerStyle,
        (QStringList{"10% #FF0000 bold", "10% #FF0000 bold", "15% #FF0000 bold", "10% #FF0000 bold",
                     "13% #FF0000 bold", "3% #FF0000 bold", "3% #FF0000 bold", "3% #FF0000 bold",
                     "10% #FF0000 bold", "10% #FF0000 bold", "10% #FF0000 bold"}));
    EXPECT_EQ(html.dataStyle,
              (QStringList{"10% #0000FF plain", "12% #0000FF plain", "15% #0000FF plain",
                           "10% #0000FF plain", "16% #0000FF plain", "3% #0000FF plain",
                           "3% #0000FF plain", "3% #0000FF plain", "10% #0000FF plain",
                           "10% #0000FF plain", "10% #0000FF plain"}));
    EXPECT_EQ(Left(), QStringList{"sheet.html"}) << "no temporary file stays behind";
}

// Status 2 with p = 7 on 107.00: the tax inside is 107 × 7 / 107 = 7.00, leaving 100.00 actually
// received while 107.00 stays the amount paid. Payment type 2 shows as "Cheque".
TEST_F(AccountsReportsTest, AccountsSheetWithTaxContained)
{
    ReportInput input
        = Input(2, 7, {Record("INV1", At(3, 12, 9, 15), 2, {{11, "Scaling", 2, 107.0}})});
    input.balances = {107.0, 0.0, 0.0, 107.0};
    ASSERT_EQ(WriteAccountsSheetHtml(File("sheet.html"), input, m_progress).outcome,
              ReportResult::Written);
    const HtmlReport html = ReadHtml(File("sheet.html"));
    ASSERT_EQ(html.rows.size(), 2u);
    // Columns 5 to 8 hold actual received, tax, amount paid and payment type.
    EXPECT_EQ(html.rows[1].mid(5, 4), (QStringList{"$100.00", "$7.00", "$107.00", "Cheque"}));
    // The first six paragraphs are the title and the five description lines, so the summary starts
    // at index 6. A contained tax leaves the morning balance at $107.00 instead of adding to it.
    EXPECT_EQ(html.paragraphs.mid(6), Summary("$107.00", "$107.00", "$7.00", "$100.00"));
}

// Without tax, configured taxes change nothing; records come out in date order, a record with
// two items gives two rows and one without items none.
TEST_F(AccountsReportsTest, AccountsSheetWithoutTaxInDateOrder)
{
    // The records are given newest first on purpose. INV3's empty item list yields no row, so four
    // rows remain: the header, INV1, and INV2's two items in their listed order. The total is 30 +
    // 20 + 45.50 = 95.50.
    ReportInput input = Input(
        0, 7,
        {Record("INV2", At(3, 12, 10, 0), 1, {{21, "Scaling", 2, 30.0}, {22, "Polish", 2, 20.0}}),
         Record("INV1", At(3, 12, 9, 0), 2, {{11, "Check-up", 1, 45.5}}),
         Record("INV3", At(3, 12, 8, 0), 1, {})});
    input.balances = {95.5, 0.0, 0.0, 95.5};
    ASSERT_EQ(WriteAccountsSheetHtml(File("sheet.html"), input, m_progress).outcome,
              ReportResult::Written);
    const HtmlReport html = ReadHtml(File("sheet.html"));
    ASSERT_EQ(html.rows.size(), 4u);
    // With status 0 the configured 7% is ignored: tax is $0.00 and the amount paid equals the
    // 45.50 received.
    EXPECT_EQ(html.rows[1].mid(0, 8),
              (QStringList{"INV1", "12/03/2026 09:00:00", "Tan Ah Kow", "Consultation", "Check-up",
                           "$45.50", "$0.00", "$45.50"}));
    EXPECT_EQ(html.rows[2].mid(0, 5),
              (QStringList{"INV2", "12/03/2026 10:00:00", "Tan Ah Kow", "Scaling", "Scaling"}));
    EXPECT_EQ(html.rows[3].mid(0, 5),
              (QStringList{"INV2", "12/03/2026 10:00:00", "Tan Ah Kow", "Scaling", "Polish"}));
    EXPECT_EQ(html.paragraphs.mid(6), Summary("$95.50", "$95.50", "$0.00", "$95.50"));
}

// QueryDescription gives the label and value pairs the reports print. A customised search adds
// start and end dates right after the query type, written with the month in full and the time
// dropped. An empty book name still keeps its line, with an empty value.
TEST_F(AccountsReportsTest, TheQueryDescriptionNamesTheSearch)
{
    ReportInput input = Input(0, 0);
    input.query.QueryType = CAccountsQuery::Customized;
    input.query.StartDate = At(3, 1, 14, 30);
    input.query.EndDate = At(3, 12, 14, 30);
    // Payment type 2 narrows the search to Cheque, which the last pair names.
    input.query.PaymentType = 2;
    input.query.AccountTypes = {2, 7};
    input.bookName.clear();
    std::vector<std::pair<QString, QString>> expected{
        {"Generation Date: ", "12/03/2026 14:30:05"},
        {"Query Type : ", "Customized Accounts Period"},
        {"Start Date: ", "01 March 2026"},
        {"End Date: ", "12 March 2026"},
        {"Appt Book: ", ""},
        {"Account Type: ", "Scaling  "}, // a type gone from the list leaves its blank
        {"Payment Type: ", "Show only Cheque Transactions"}};
    EXPECT_EQ(QueryDescription(input), expected);
    // Only the customised search adds dates, so the current month gives five pairs.
    input.query.QueryType = CAccountsQuery::CurrentMonth;
    EXPECT_EQ(QueryDescription(input).at(1).second, "Current Month's Accounts");
    EXPECT_EQ(QueryDescription(input).size(), 5u);
}

// The workbook holds one sheet: the table, an empty row, the description as label and value cells,
// another empty row, then the summary one line per row. The expected data row stops at the
// assistant, so the empty Remarks cell is not listed.
TEST_F(AccountsReportsTest, AccountsSheetWorkbookRowLayout)
{
    ReportInput input
        = Input(1, 17, {Record("INV1", At(3, 12, 9, 15), 1, {{11, "Check-up", 1, 100.0}})});
    input.balances = {100.0, 0.0, 0.0, 100.0};
    const QString path = File("sheet.xlsx");
    ASSERT_EQ(WriteAccountsSheetWorkbook(path, input, m_progress).outcome, ReportResult::Written);
    const Workbook book = ReadWorkbook(path, "Vexa_Accounts_Sheet");
    EXPECT_EQ(book.sheets, QStringList{"Vexa_Accounts_Sheet"});
    const std::vector<QStringList> expected{
        {"Ref No", "Date/Time", "Client/Supplier", "Account Type", "Description", "Actual Amt Recv",
         "GST", "Amt Paid", "Payment Type", "Asst Name", "Remarks"},
        {"INV1", "12/03/2026 09:15:00", "Tan Ah Kow", "Consultation", "Check-up", "$100.00",
         "$17.00", "$117.00", "Cash", "Mei"},
        {},
        {"Generation Date: ", "12/03/2026 14:30:05"},
        {"Query Type : ", "Today's Accounts"},
        {"Appt Book: ", "Default"},
        {"Account Type: ", "Consultation Scaling "},
        {"Payment Type: ", "Show All Payment Types"},
        {},
        {"Balances Summary"},
        {"Total Morning Balances : $117.00\r\n"},
        {"Total Afternoon Balances : $0.00\r\n"},
        {"Total Night Balances : $0.00\r\n"},
        {"Total Amount Paid (Incl GST) : $117.00\r\n"},
        {"Total GST : $17.00\r\n"},
        {"Total Actual Amount Received : $100.00\r\n"}};
    EXPECT_EQ(Show(book.rows), Show(expected));

    // A customised search adds its two dates after the query type.
    input.query.QueryType = CAccountsQuery::Customized;
    input.query.StartDate = At(3, 1, 0, 0);
    input.query.EndDate = At(3, 12, 0, 0);
    ASSERT_EQ(WriteAccountsSheetWorkbook(File("custom.xlsx"), input, m_progress).outcome,
              ReportResult::Written);
    const Workbook custom = ReadWorkbook(File("custom.xlsx"), "Vexa_Accounts_Sheet");
    // Rows 0 to 2 are the header, the data row and the empty row, so the query type sits at 4 and
    // the customised dates at 5 and 6. The size check keeps those indices in range.
    ASSERT_GE(custom.rows.size(), 8u);
    EXPECT_EQ(custom.rows[4], (QStringList{"Query Type : ", "Customized Accounts Period"}));
    EXPECT_EQ(custom.rows[5], (QStringList{"Start Date: ", "01 March 2026"}));
    EXPECT_EQ(custom.rows[6], (QStringList{"End Date: ", "12 March 2026"}));
}

TEST_F(AccountsReportsTest, EmptyResults)
{
    // Input leaves the balances unset, so even with status 1 and p = 17 the summary below expects
    // all zeros.
    const ReportInput input = Input(1, 17);
    ASSERT_EQ(WriteAccountsSheetHtml(File("sheet.html"), input, m_progress).outcome,
              ReportResult::Written);
    const HtmlReport html = ReadHtml(File("sheet.html"));
    EXPECT_EQ(html.rows, std::vector<QStringList>{SheetHeader});
    EXPECT_EQ(html.paragraphs.mid(6), Summary("$0.00", "$0.00", "$0.00", "$0.00"));

    ASSERT_EQ(WriteAccountsSheetWorkbook(File("sheet.xlsx"), input, m_progress).outcome,
              ReportResult::Written);
    const Workbook sheet = ReadWorkbook(File("sheet.xlsx"), "Vexa_Accounts_Sheet");
    // Fifteen rows: the header, one empty row, five description rows, one empty row and seven
    // summary lines, the last at index 14.
    ASSERT_EQ(sheet.rows.size(), 15u);
    EXPECT_EQ(sheet.rows[1], QStringList{});
    EXPECT_EQ(sheet.rows[2].value(0), "Generation Date: ");
    EXPECT_EQ(Show({sheet.rows[14]}), Show({{"Total Actual Amount Received : $0.00\r\n"}}));

    // The cash book still shows the report's own day, all zeros.
    ASSERT_EQ(WriteCashBookHtml(File("cash.html"), input, m_progress).outcome,
              ReportResult::Written);
    EXPECT_EQ(ReadHtml(File("cash.html")).rows,
              (std::vector<QStringList>{{"Date", "Cash", "Cheque", "Total"},
                                        {"12/03/2026", "0.00", "0.00", "0.00"},
                                        {"Grand Total", "0.00", "0.00", "0.00"}}));
}

// Three records across two days, one of them Cheque. 3 March gets 10.00 cash and 5.00 cheque, 5
// March gets 20.00 cash, and the grand total adds each column to 30.00, 5.00 and 35.00. Days come
// out sorted although INV3 is listed first, and cash-book amounts carry no dollar sign.
TEST_F(AccountsReportsTest, CashBookSumsByDayAndPaymentType)
{
    const ReportInput input = Input(0, 0,
                                    {Record("INV3", At(3, 5, 11, 0), 1, {{3, "C", 1, 20.0}}),
                                     Record("INV1", At(3, 3, 9, 0), 1, {{1, "A", 1, 10.0}}),
                                     Record("INV2", At(3, 3, 16, 0), 2, {{2, "B", 2, 5.0}})});
    ASSERT_EQ(WriteCashBookHtml(File("cash.html"), input, m_progress).outcome,
              ReportResult::Written);
    const HtmlReport html = ReadHtml(File("cash.html"));
    EXPECT_EQ(html.title, "Vexa Cash Book");
    EXPECT_EQ(html.paragraphs, QStringList{"Vexa Cash Book|6|#0000FF|u"} + Description());
    EXPECT_EQ(html.rows, (std::vector<QStringList>{{"Date", "Cash", "Cheque", "Total"},
                                                   {"03/03/2026", "10.00", "5.00", "15.00"},
                                                   {"05/03/2026", "20.00", "0.00", "20.00"},
                                                   {"Grand Total", "30.00", "5.00", "35.00"}}));
    EXPECT_EQ(html.headerStyle, (QStringList{"10% #FF0000 bold", "10% #FF0000 bold",
                                             "10% #FF0000 bold", "10% #FF0000 bold"}));
    EXPECT_EQ(html.dataStyle, (QStringList{"10% #0000FF plain", "10% #0000FF plain",
                                           "10% #0000FF plain", "10% #0000FF plain"}));

    ASSERT_EQ(WriteCashBookWorkbook(File("cash.xlsx"), input, m_progress).outcome,
              ReportResult::Written);
    const Workbook book = ReadWorkbook(File("cash.xlsx"), "Vexa_Cash_Book");
    EXPECT_EQ(book.sheets, QStringList{"Vexa_Cash_Book"});
    // The cash-book workbook repeats the table, then an empty row and the description, with no
    // balance summary.
    const std::vector<QStringList> expected{{"Date", "Cash", "Cheque", "Total"},
                                            {"03/03/2026", "10.00", "5.00", "15.00"},
                                            {"05/03/2026", "20.00", "0.00", "20.00"},
                                            {"Grand Total", "30.00", "5.00", "35.00"},
                                            {},
                                            {"Generation Date: ", "12/03/2026 14:30:05"},
                                            {"Query Type : ", "Today's Accounts"},
                                            {"Appt Book: ", "Default"},
                                            {"Account Type: ", "Consultation Scaling "},
                                            {"Payment Type: ", "Show All Payment Types"}};
    EXPECT_EQ(Show(book.rows), Show(expected));
}

// A payment type deleted from the list once counted in the first column, and with no payment
// types at all the amounts were written outside the day's totals: they have a column of their
// own, shown only when needed.
TEST_F(AccountsReportsTest, CashBookCases)
{
    // Puts the header, day rows and grand total back into one table, so each case compares the
    // whole layout.
    const auto rows = [](const CashBook &book) {
        std::vector<QStringList> all{book.header};
        all.insert(all.end(), book.days.begin(), book.days.end());
        all.push_back(book.grandTotal);
        return all;
    };
    const CAccountsItem hundred = Record("INV1", At(3, 3, 9, 0), 1, {{1, "A", 1, 100.0}});
    {
        SCOPED_TRACE("tax added on top counts the tax, contained tax does not");
        // The cash book counts the amount paid: 100 plus 10% on top gives 110.00, while a
        // contained 10% leaves 100.00.
        EXPECT_EQ(MakeCashBook(Input(1, 10, {hundred})).days.at(0).at(3), "110.00");
        EXPECT_EQ(MakeCashBook(Input(2, 10, {hundred})).days.at(0).at(3), "100.00");
    }
    {
        SCOPED_TRACE("23:59 and 00:01 the next day are two days");
        // Days are split on the calendar date, not on a span of hours, so records two minutes
        // apart still give two rows.
        const CashBook book
            = MakeCashBook(Input(0, 0,
                                 {Record("A", At(3, 3, 23, 59), 1, {{1, "", 1, 1}}),
                                  Record("B", At(3, 4, 0, 1), 1, {{2, "", 1, 2}})}));
        ASSERT_EQ(book.days.size(), 2u);
        EXPECT_EQ(book.days[0].at(0), "03/03/2026");
        EXPECT_EQ(book.days[1].at(0), "04/03/2026");
    }
    {
        SCOPED_TRACE("a day of records without items is listed with zeros");
        EXPECT_EQ(rows(MakeCashBook(Input(0, 0, {Record("A", At(3, 3, 9, 0), 2, {})}))),
                  (std::vector<QStringList>{{"Date", "Cash", "Cheque", "Total"},
                                            {"03/03/2026", "0.00", "0.00", "0.00"},
                                            {"Grand Total", "0.00", "0.00", "0.00"}}));
    }
    {
        SCOPED_TRACE("a payment type gone from the list");
        // Payment type 9 is not in the list, so its 7.50 goes to an Other column placed before
        // Total: 100.00 + 7.50 = 107.50.
        EXPECT_EQ(rows(MakeCashBook(
                      Input(0, 0, {hundred, Record("B", At(3, 3, 10, 0), 9, {{2, "", 1, 7.5}})}))),
                  (std::vector<QStringList>{{"Date", "Cash", "Cheque", "Other", "Total"},
                                            {"03/03/2026", "100.00", "0.00", "7.50", "107.50"},
                                            {"Grand Total", "100.00", "0.00", "7.50", "107.50"}}));
    }
    {
        SCOPED_TRACE("no payment types at all");
        // With the payment list empty, every amount lands in Other. With no records as well, Other
        // disappears and only the generation day remains, with a zero total.
        ReportInput none = Input(0, 0, {hundred});
        none.paymentTypes.clear();
        EXPECT_EQ(rows(MakeCashBook(none)),
                  (std::vector<QStringList>{{"Date", "Other", "Total"},
                                            {"03/03/2026", "100.00", "100.00"},
                                            {"Grand Total", "100.00", "100.00"}}));
        none.results.clear();
        EXPECT_EQ(rows(MakeCashBook(none)),
                  (std::vector<QStringList>{
                      {"Date", "Total"}, {"12/03/2026", "0.00"}, {"Grand Total", "0.00"}}));
    }
}

// The cases fit tax = amount × p / 100 on top for status 1 and amount × p / (100 + p) taken out
// for status 2, with no tax for statuses 0 and 3. For example, status 1 with p = 300 on 10 gives
// tax 30 and paid 40, and status 2 with p = 0 keeps the full 80 as received.
TEST_F(AccountsReportsTest, TaxOfAnItemByStatus)
{
    const struct
    {
        int status, p;
        double amount, tax, actual, paid;
    } cases[] = {{1, 17, 100, 17, 100, 117}, {2, 7, 107, 7, 100, 107}, {0, 7, 50, 0, 50, 50},
                 {3, 7, 50, 0, 50, 50},      {1, 300, 10, 30, 10, 40}, // 200 + 100, not 44
                 {2, 0, 80, 0, 80, 80}};
    for (const auto &c : cases) {
        const ItemTax figures = TaxOfItem(c.amount, c.p, c.status);
        EXPECT_DOUBLE_EQ(figures.tax, c.tax) << c.status << " " << c.p;
        EXPECT_DOUBLE_EQ(figures.actualReceived, c.actual);
        EXPECT_DOUBLE_EQ(figures.amountPaid, c.paid);
    }
}

TEST_F(AccountsReportsTest, ACancelledReportLeavesNoFile)
{
    const ReportInput input = Input(0, 0, {Record("INV1", At(3, 3, 9, 0), 1, {{1, "A", 1, 10.0}})});
    // The progress is cancelled before any writer starts, so each of the four writers must return
    // Cancelled and create nothing in the folder.
    vexa::ui::WorkProgress cancelled;
    cancelled.Cancel();
    EXPECT_EQ(WriteAccountsSheetHtml(File("a.html"), input, cancelled).outcome,
              ReportResult::Cancelled);
    EXPECT_EQ(WriteAccountsSheetWorkbook(File("a.xlsx"), input, cancelled).outcome,
              ReportResult::Cancelled);
    EXPECT_EQ(WriteCashBookHtml(File("c.html"), input, cancelled).outcome, ReportResult::Cancelled);
    EXPECT_EQ(WriteCashBookWorkbook(File("c.xlsx"), input, cancelled).outcome,
              ReportResult::Cancelled);
    EXPECT_EQ(Left(), QStringList{});

    // An older report at the name stays as it was.
    QFile old(File("a.html"));
    // A file already at the target name must keep its content after a cancelled write over it.
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("last month");
    old.close();
    EXPECT_EQ(WriteAccountsSheetHtml(File("a.html"), input, cancelled).outcome,
              ReportResult::Cancelled);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "last month");
    EXPECT_EQ(Left(), QStringList{"a.html"});
}

// Next month's report to the same workbook once failed on the sheet the last one left there.
TEST_F(AccountsReportsTest, AReportWrittenAgainReplacesTheFile)
{
    const ReportInput march = Input(0, 0,
                                    {Record("INV1", At(3, 3, 9, 0), 1, {{1, "A", 1, 10.0}}),
                                     Record("INV2", At(3, 4, 9, 0), 1, {{2, "B", 1, 20.0}})});
    const ReportInput april = Input(0, 0, {Record("INV3", At(4, 1, 9, 0), 2, {{3, "C", 1, 5.0}})});
    // Each name is written twice, March then April. Both iterations read cash.xlsx back, and the
    // folder ends with only cash.xlsx, so a name ending in .xls is expected to be written at the
    // .xlsx name. The April workbook must hold one sheet with only the April day.
    for (const char *name : {"cash.xlsx", "cash.xls"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(WriteCashBookWorkbook(File(name), march, m_progress).outcome,
                  ReportResult::Written);
        const ReportResult again = WriteCashBookWorkbook(File(name), april, m_progress);
        // Prints the writer's error text if the second write is not Written.
        ASSERT_EQ(again.outcome, ReportResult::Written) << again.error.toStdString();
        const Workbook book = ReadWorkbook(File("cash.xlsx"), "Vexa_Cash_Book");
        EXPECT_EQ(book.sheets, QStringList{"Vexa_Cash_Book"});
        ASSERT_GE(book.rows.size(), 3u);
        EXPECT_EQ(book.rows[1], (QStringList{"01/04/2026", "0.00", "5.00", "5.00"}));
        EXPECT_EQ(book.rows[2].value(0), "Grand Total");
    }
    EXPECT_EQ(Left(), QStringList{"cash.xlsx"});
}

TEST_F(AccountsReportsTest, AReportThatCannotBeWrittenSaysWhy)
{
    const ReportInput input = Input(0, 0);
    // The target folder does not exist. The HTML writer reports NotBegun, the workbook writer
    // reports Failed with a message, and neither leaves anything in the report folder.
    EXPECT_EQ(WriteAccountsSheetHtml(File("missing/a.html"), input, m_progress).outcome,
              ReportResult::NotBegun);
    const ReportResult workbook = WriteCashBookWorkbook(File("missing/c.xlsx"), input, m_progress);
    EXPECT_EQ(workbook.outcome, ReportResult::Failed);
    EXPECT_FALSE(workbook.error.isEmpty());
    EXPECT_EQ(Left(), QStringList{});
}

} // namespace
