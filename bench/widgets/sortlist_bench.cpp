// Sorting the transaction lists (100,000 rows) by a header click: text, number and date columns,
// dates read from their text or given by the model.
#include "ui/widgets/sortlistproxy.h"

#include <QAbstractTableModel>
#include <QCoreApplication>
#include <QDateTime>
#include <benchmark/benchmark.h>

namespace {

// Rows of a transaction list: a message, a count and a time, in a scrambled order.
class Rows : public QAbstractTableModel
{
public:
    // Row i takes position scrambled = i × 7919 mod count. 7919 shares no factor with 100000, so
    // each value 0…99999 appears once, in a jumbled order. For example, i = 1 gives 7919, a time
    // 7919 × 97 seconds after the start.
    explicit Rows(int count)
    {
        const QDateTime start(QDate(2024, 1, 1), QTime(8, 0));
        const QLocale locale;
        // The date text uses the locale's short date and long time. Sorting column 2 must
        // therefore parse text, while column 3 hands over the QDateTime itself.
        const QString format = locale.dateFormat(QLocale::ShortFormat) + u' '
                               + locale.timeFormat(QLocale::LongFormat);
        for (int i = 0; i < count; ++i) {
            const int scrambled = int((qint64(i) * 7919) % count);
            const QDateTime when = start.addSecs(qint64(scrambled) * 97);
            m_rows.push_back({QStringLiteral("Message %1").arg(scrambled),
                              QString::number(scrambled % 1000), locale.toString(when, format),
                              when});
        }
    }
    int rowCount(const QModelIndex & = {}) const override { return int(m_rows.size()); }
    int columnCount(const QModelIndex & = {}) const override { return 4; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        const Row &row = m_rows[size_t(index.row())];
        // Only column 3 answers SortValueRole. Its display text falls through to the default
        // branch, the same date string that column 2 shows.
        if (role == vexa::ui::SortValueRole && index.column() == 3)
            return row.when;
        if (role != Qt::DisplayRole)
            return {};
        switch (index.column()) {
        case 0:
            return row.text;
        case 1:
            return row.number;
        default:
            return row.date;
        }
    }

private:
    struct Row
    {
        QString text, number, date;
        QDateTime when;
    };
    std::vector<Row> m_rows;
};

// Builds the model once, outside the timed loop. Each iteration flips the direction, so every sort
// reverses the order the previous one left. Items processed count iterations × rows, so the report
// gives rows sorted per second.
void SortColumn(benchmark::State &state, int column, int kind)
{
    Rows rows(int(state.range(0)));
    vexa::ui::SortListProxy proxy;
    proxy.setSourceModel(&rows);
    bool descending = true;
    for (auto _ : state) {
        proxy.SortBy(column, kind, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
        descending = !descending;
        benchmark::DoNotOptimize(proxy.index(0, 0));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void TextColumn(benchmark::State &state)
{
    SortColumn(state, 0, vexa::ui::SortAsText);
}
void NumberColumn(benchmark::State &state)
{
    SortColumn(state, 1, vexa::ui::SortAsNumber);
}
void DateTextColumn(benchmark::State &state)
{
    // The date is read back from its display text on each comparison, the text-parsing case.
    SortColumn(state, 2, vexa::ui::SortAsDateTime);
}
void DateValueColumn(benchmark::State &state)
{
    // The same dates given as QDateTime values through SortValueRole, to set against
    // DateTextColumn.
    SortColumn(state, 3, vexa::ui::SortAsDateTime);
}

BENCHMARK(TextColumn)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(NumberColumn)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(DateTextColumn)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(DateValueColumn)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
