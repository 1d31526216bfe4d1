// The accounts desk at a busy practice: 100,000 records with 300,000 items, of which a month's
// search returns 3,000 records, and a list of 10,000 rows filled and shown. Compare each with
// 100 ms, the time a search may take before the desk feels slow.
#include "core/resourcehandler.h"
#include "platform/clock.h"
#include "platform/datafolder.h"
#include "tools/accountsitemset.h"
#include "tools/accountsmanager.h"
#include "tools/accountsset.h"
#include "tools/toolsoperation.h"
#include "ui/tools/accountslistmodel.h"
#include "ui/tools/accountsreports.h"
#include "ui/widgets/backgroundwork.h"
#include "ui/widgets/sortlistctrl.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// 100,000 records at 3,000 a month fill 33 whole months, and the last 1,000 records fall in a
// 34th.
constexpr int RecordCount = 100000;
constexpr int ItemsPerRecord = 3;
constexpr int RecordsPerMonth = 3000;
// Month 10 holds records 30,000 to 32,999.
constexpr int SearchedMonth = 10; // months after January 2024

QDate MonthOf(int record)
{
    // Integer division gives the month: record 31,000 gives 31,000 / 3,000 = 10, so it falls 10
    // months after the first.
    return QDate(2024, 1, 1).addMonths(record / RecordsPerMonth);
}

// A data folder holding the records, built once for the run.
class Books
{
public:
    // Built on the first call and kept for the run; it sets the data folder before the engine
    // starts.
    static Books &Get()
    {
        static Books books;
        return books;
    }
    CAccountsManager &Engine() { return m_engine; }

private:
    Books()
    {
        vexa::platform::DataFolder::SetPath(m_dir.path());
        // Init runs only once the folder is set; the engine object itself was built earlier, as a
        // member.
        m_engine.Init();
        // One operation carries all 400,000 inserts, and Finish is told whether every one of them
        // succeeded; a nonzero result stops the run.
        CToolsOperation op(CAccountsManager::DatabaseError, CToolsOperation::Writes);
        bool ok = true;
        qint32 itemID = 0;
        // The loop stops at the first failed insert, and ok carries that failure on to Finish.
        for (int i = 0; i < RecordCount && ok; ++i) {
            CAccountsItem record;
            record.AccountsID = i + 1;
            record.CustomerName = QStringLiteral("Customer %1").arg(i % 5000);
            record.AssistantName = QStringLiteral("Mei");
            // The day offset i % 28 keeps each date inside its month, and the time is 8 hours plus
            // at most 35,999 seconds, so 17:59:59 at the latest, and no record crosses into the
            // next day.
            record.DateTime = MonthOf(i).addDays(i % 28).startOfDay().addSecs(8 * 3600 + i % 36000);
            record.LastModified = record.DateTime;
            record.PaymentType = 1 + i % 4;
            record.ReferenceNum = QStringLiteral("INV%1").arg(i + 1, 8, 10, QLatin1Char('0'));
            ok = CAccountsSet::Insert(op, record);
            for (int k = 0; k < ItemsPerRecord && ok; ++k)
                ok = CAccountsItemSet::Insert(
                    op, record.AccountsID,
                    {++itemID, QStringLiteral("Item %1").arg(k), 1 + k, 10.0 * (k + 1)});
        }
        if (op.Finish(ok) != 0)
            qFatal("the records could not be written");
    }

    QTemporaryDir m_dir;
    // Declared after m_dir, so it is destroyed first, while its folder still exists.
    CAccountsManager m_engine;
};

void BM_QueryAccountsOfAMonth(benchmark::State &state)
{
    CAccountsManager &engine = Books::Get().Engine();
    // The clock sits in the searched month, so the CurrentMonth query covers records 30,000 to
    // 32,999.
    vexa::platform::FixedClock clock(
        QDateTime(QDate(2024, 1, 15).addMonths(SearchedMonth), QTime(17, 0)));
    vexa::platform::ScopedClock useClock(&clock);
    CAccountsQuery query;
    query.QueryType = CAccountsQuery::CurrentMonth;
    query.ApptBookID = -1;
    query.AccountTypes = {1, 2, 3};
    for (auto _ : state) {
        std::vector<CAccountsItem> records;
        engine.QueryAccounts(query, records);
        // The count and the first record's three items are checked on every pass, so a query that
        // drops items is reported rather than timed.
        if (records.size() != size_t(RecordsPerMonth) || records.front().items.size() != 3)
            state.SkipWithError("the month's records did not come back whole");
    }
}
BENCHMARK(BM_QueryAccountsOfAMonth)->Unit(benchmark::kMillisecond);

// What the desk does with a search's results: the list model takes them and the list shows its
// first page.
void BM_FillAListOf10000Rows(benchmark::State &state)
{
    // 5,000 records of two items each give the 10,000 rows the check expects, one row per item.
    std::vector<CAccountsItem> records(5000);
    for (size_t i = 0; i < records.size(); ++i) {
        CAccountsItem &record = records[i];
        record.AccountsID = qint32(i + 1);
        record.ReferenceNum = QStringLiteral("INV%1").arg(i + 1, 8, 10, QLatin1Char('0'));
        record.CustomerName = QStringLiteral("Customer %1").arg(i);
        record.DateTime = QDateTime(QDate(2026, 3, 1 + int(i % 28)), QTime(9, int(i % 60)));
        record.LastModified = record.DateTime;
        record.PaymentType = 1;
        record.items = {{qint32(2 * i + 1), QStringLiteral("Consultation"), 1, 30.0},
                        {qint32(2 * i + 2), QStringLiteral("X-ray"), 2, 12.5}};
    }
    const std::map<qint32, QString> types{{1, QStringLiteral("Consultation")},
                                          {2, QStringLiteral("X-ray")}};
    const std::map<qint32, QString> payments{{1, QStringLiteral("Cash")}};
    CAccountsListModel model;
    CSortListCtrl list;
    list.setModel(&model);
    // The list is shown at a fixed size, so grab renders the same first page on every pass.
    list.resize(1000, 400);
    list.show();
    for (auto _ : state) {
        model.SetRecords(records, types, payments);
        // grab paints the list, so the timing covers drawing the rows it shows after SetRecords as
        // well as filling the model.
        benchmark::DoNotOptimize(list.grab());
        if (list.model()->rowCount() != 10000)
            state.SkipWithError("the list did not get every row");
    }
}
BENCHMARK(BM_FillAListOf10000Rows)->Unit(benchmark::kMillisecond);

// A month's reports at a busy practice: 3,000 records of 3 items, 9,000 rows, written as the
// desk's report buttons write them (on a worker thread behind a progress window).
vexa::ui::accounts::ReportInput MonthForReports()
{
    vexa::ui::accounts::ReportInput input;
    input.query.QueryType = CAccountsQuery::CurrentMonth;
    input.query.AccountTypes = {1, 2, 3};
    input.accountTypes = {{1, "Consultation"}, {2, "Scaling"}, {3, "X-ray"}};
    input.paymentTypes = {{1, "Cash"}, {2, "NETS"}, {3, "Cheque"}, {4, "Card"}};
    input.totalTaxPercent = 7;
    input.taxStatus = 1;
    input.generated = QDateTime(QDate(2026, 3, 31), QTime(18, 0));
    // 3,000 records of three items each give the 9,000 report rows.
    for (int i = 0; i < RecordsPerMonth; ++i) {
        CAccountsItem record;
        record.AccountsID = i + 1;
        record.ReferenceNum = QStringLiteral("INV%1").arg(i + 1, 8, 10, QLatin1Char('0'));
        record.CustomerName = QStringLiteral("Customer %1").arg(i);
        record.DateTime = QDateTime(QDate(2026, 3, 1 + i % 28), QTime(8 + i % 12, i % 60));
        record.PaymentType = 1 + i % 4;
        for (int k = 0; k < ItemsPerRecord; ++k)
            record.items.push_back({i * 3 + k, QStringLiteral("Item %1").arg(k), 1 + k, 10.0});
        input.results.push_back(record);
    }
    return input;
}

using ReportWriter
    = vexa::ui::accounts::ReportResult (*)(const QString &, vexa::ui::accounts::ReportInput,
                                           vexa::ui::WorkProgress &);

void BM_MonthReport(benchmark::State &state, ReportWriter write, const char *fileName)
{
    // Built once outside the loop; each writer takes it by value, so every pass works on its own
    // copy.
    const vexa::ui::accounts::ReportInput input = MonthForReports();
    QTemporaryDir dir;
    for (auto _ : state) {
        // A fresh progress object each pass, so nothing carries over from one write to the next.
        vexa::ui::WorkProgress progress;
        // Every pass writes to the same path in the temporary folder; any outcome but Written
        // skips the benchmark.
        if (write(dir.filePath(fileName), input, progress).outcome
            != vexa::ui::accounts::ReportResult::Written)
            state.SkipWithError("the report was not written");
    }
}
// Each registration pairs a writer with the file name it writes to.
BENCHMARK_CAPTURE(BM_MonthReport, AccountsSheetHtml, &vexa::ui::accounts::WriteAccountsSheetHtml,
                  "sheet.html")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MonthReport, AccountsSheetWorkbook,
                  &vexa::ui::accounts::WriteAccountsSheetWorkbook, "sheet.xlsx")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MonthReport, CashBookWorkbook, &vexa::ui::accounts::WriteCashBookWorkbook,
                  "cash.xlsx")
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // A platform already set in the environment is kept; otherwise offscreen lets the list widget
    // show and grab without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Released after the benchmarks and before the application object goes.
    CResourceHandler::Release();
    return 0;
}
