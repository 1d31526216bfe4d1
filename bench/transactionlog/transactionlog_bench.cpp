// The transaction log of a busy site: 100,000 rows, of which 1,000 were written today. The
// transaction page runs today's query each time it is shown and the full log on "All"; then it
// words the rows (names looked up once each) into its list model and sorts them by date. Compare
// today's query with 50 ms, the full query with 1 s and the fill and sort with 300 ms.
#include "agents/transactionmanager.h"
#include "agents/transactionset.h"
#include "core/resourcehandler.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/datafolder.h"
#include "ui/messaging/transactionlines.h"
#include "ui/messaging/transactionlistmodel.h"
#include "ui/widgets/sortlistproxy.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using vexa::platform::Database;
using vexa::ui::messaging::Direction;

namespace {

constexpr int RowCount = 100000;
constexpr int TodayCount = 1000;
const QDateTime Now(QDate(2024, 6, 10), QTime(17, 0));

// Rows before today spread over the year before it, a few minutes apart; today's from 08:00.
QDateTime StampOf(int row)
{
    if (row >= RowCount - TodayCount)
        return QDateTime(Now.date(), QTime(8, 0))
            .addSecs(qint64(row - (RowCount - TodayCount)) * 30);
    return QDateTime(Now.date().addDays(-365), QTime(0, 0)).addSecs(qint64(row) * 311);
}

// A data folder holding the log, built once for the run, with the log in the resource handler.
class Log
{
public:
    static Log &Get()
    {
        static Log log;
        return log;
    }

private:
    Log()
    {
        vexa::platform::DataFolder::SetPath(m_dir.path());
        CTransactionSet table(Database::MainSource);
        table.EnsureTable();
        {
            vexa::platform::Transaction transaction(Database::MainSource);
            for (int i = 0; i < RowCount; ++i) {
                // Written out of time order, as several modems and agents write them.
                const int row = int((qint64(i) * 7919) % RowCount);
                TransactionRow entry;
                entry.TransactionType = row % 3 == 0 ? 1 : 0;
                entry.record.TransactionID = i + 1;
                entry.record.DateTime = StampOf(row);
                entry.record.AgentID = entry.TransactionType ? -1 : 0;
                entry.record.IMSI
                    = QStringLiteral("52501%1").arg(row % 4, 10, 10, QLatin1Char('0'));
                entry.record.PhoneNum
                    = QStringLiteral("+6591%1").arg(row % 20000, 6, 10, QLatin1Char('0'));
                entry.record.Message
                    = QStringLiteral("Your appointment number %1 is confirmed "
                                     "for tomorrow at 10:30. Reply YES to keep it.")
                          .arg(row);
                entry.record.Success = row % 17 ? 1 : 0;
                if (!table.Insert(entry))
                    qFatal("the log could not be written");
            }
            if (!transaction.Commit())
                qFatal("the log could not be committed");
        }
        if (m_log.Init() != 0)
            qFatal("the log could not be opened");
        CResourceHandler::GetInstance()->SetTransactionManager(&m_log);
    }

    QTemporaryDir m_dir;
    CTransactionManager m_log;
};

void RunQuery(benchmark::State &state, quint8 type, size_t expected)
{
    Log::Get();
    vexa::platform::FixedClock clock(Now);
    vexa::platform::ScopedClock useClock(&clock);
    CTransactionQuery query;
    query.QueryType = type;
    for (auto _ : state) {
        std::vector<CTransactionQueryResult> incoming, outgoing;
        CResourceHandler::GetInstance()->GetTransactionManager()->Query(query, incoming, outgoing);
        if (incoming.size() + outgoing.size() != expected)
            state.SkipWithError("the query found the wrong rows");
        benchmark::DoNotOptimize(incoming.data());
    }
    state.counters["rows"] = double(expected);
}

void BM_QueryToday(benchmark::State &state)
{
    RunQuery(state, CTransactionQuery::Today, TodayCount);
}
BENCHMARK(BM_QueryToday)->Unit(benchmark::kMillisecond);

void BM_QueryAllRows(benchmark::State &state)
{
    RunQuery(state, CTransactionQuery::AllRows, RowCount);
}
BENCHMARK(BM_QueryAllRows)->Unit(benchmark::kMillisecond);

// What the page does with a search of every row once it is back: the list texts of both
// directions, the two list models filled and sorted newest first by their date column.
void BM_FillAndSortAllRows(benchmark::State &state)
{
    Log::Get();
    vexa::platform::FixedClock clock(Now);
    vexa::platform::ScopedClock useClock(&clock);
    CTransactionQuery query;
    std::vector<CTransactionQueryResult> incoming, outgoing;
    CResourceHandler::GetInstance()->GetTransactionManager()->Query(query, incoming, outgoing);
    for (auto _ : state) {
        vexa::ui::messaging::NameBook names;
        CTransactionListModel inbox(Direction::Incoming), outbox(Direction::Outgoing);
        inbox.SetLines(vexa::ui::messaging::ListLines(incoming, Direction::Incoming, names));
        outbox.SetLines(vexa::ui::messaging::ListLines(outgoing, Direction::Outgoing, names));
        vexa::ui::SortListProxy inSorted, outSorted;
        inSorted.setSourceModel(&inbox);
        outSorted.setSourceModel(&outbox);
        inSorted.SortBy(CTransactionListModel::DateTime, vexa::ui::SortAsDateTime,
                        Qt::DescendingOrder);
        outSorted.SortBy(CTransactionListModel::DateTime, vexa::ui::SortAsDateTime,
                         Qt::DescendingOrder);
        benchmark::DoNotOptimize(outSorted.index(0, 0));
    }
    state.counters["rows"] = double(incoming.size() + outgoing.size());
}
BENCHMARK(BM_FillAndSortAllRows)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
