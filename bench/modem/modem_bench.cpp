// How fast SMS leave through the modems, and what each costs the program. The simulated modems
// answer at once, so what is measured is the program's own work and waiting: with PauseAfterSend
// 0 a send should take what the modem takes, with PauseAfterSend 1000 one SMS a second per modem
// (the balance-load manager shares a job's numbers over the modems). A burst of single-number
// jobs to modems that answer slowly shows whether they share the queue as well.
//
// CPU per SMS is the time the driver threads (named "GSM...") and the submitting thread spent
// on a processor, read from /proc: the simulators run in this process too, and their work is not
// the program's. The transaction log's rows and the send queue are written for real, on SQLite
// with every commit synced, in a data folder under /var/tmp: a disk-backed file system, as a
// shop's PC has (on tmpfs a sync costs nothing and the figures would flatter).
//
// The transaction log on its own: rows added from four threads at once, as four modems do, and
// a date-range query over a table of 1,000,000 rows.
#include "agents/transactionmanager.h"
#include "core/resourcehandler.h"
#include "eim/jobs.h"
#include "eim/sendqueue.h"
#include "modem/gsmterminalmanager.h"
#include "modemsim/modemsimulator.h"
#include "platform/database.h"
#include "platform/datafolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <pthread.h>
#include <thread>
#include <time.h>

namespace {

using namespace std::chrono_literals;

// Nanoseconds on a processor of the threads whose names begin with prefix.
qint64 ThreadsCpuNs(const QByteArray &prefix)
{
    qint64 total = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(tid + "/comm"));
        if (!comm.open(QIODevice::ReadOnly) || !comm.readAll().startsWith(prefix))
            continue;
        QFile schedstat(tasks.filePath(tid + "/schedstat"));
        if (schedstat.open(QIODevice::ReadOnly))
            total += schedstat.readAll().split(' ').value(0).toLongLong();
    }
    return total;
}

qint64 OwnCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// A data folder with the transaction log in the resource handler, as the program has it.
class LogFolder
{
public:
    LogFolder() : m_dir(QStringLiteral("/var/tmp/vexa-bench-XXXXXX"))
    {
        if (!m_dir.isValid())
            qFatal("no data folder under /var/tmp");
        vexa::platform::DataFolder::SetPath(m_dir.path());
        if (m_log.Init() != 0)
            qFatal("the transaction log cannot start");
        CResourceHandler::GetInstance()->SetTransactionManager(&m_log);
    }
    ~LogFolder()
    {
        CResourceHandler::GetInstance()->SetTransactionManager(nullptr);
        m_log.CleanUp();
        vexa::platform::Database::CloseThreadConnections();
    }
    CTransactionManager &Log() { return m_log; }
    QString File(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    CTransactionManager m_log;
};

// `modems` simulated modems opened by the terminal manager, with EIM.ini [GSMTerminal]
// PauseAfterSend `pause`; each simulator answers a send `sendAnswer` after it was asked.
class ModemRig
{
public:
    ModemRig(LogFolder &folder, int modems, int pause,
             std::chrono::milliseconds sendAnswer = std::chrono::milliseconds(0))
    {
        QByteArray ports = "[SerialPorts]\n";
        QByteArray terminals
            = "[GSMTerminals]\nNumOfTerminals=" + QByteArray::number(modems) + "\n";
        for (int k = 1; k <= modems; ++k) {
            // Each simulator answers an IMEI of its own: the detection keeps one modem per IMEI.
            m_sims.push_back(std::make_unique<vexa::modemsim::ModemSimulator>());
            QString error;
            if (!m_sims.back()->Start(&error))
                qFatal("simulator: %s", qPrintable(error));
            m_sims.back()->SetCommandDelay("AT+CMGS", sendAnswer);
            ports += "COM" + QByteArray::number(k) + "=" + m_sims.back()->DevicePath().toUtf8()
                     + "\n";
            terminals += "ComPort" + QByteArray::number(k) + "=" + QByteArray::number(k) + "\nIMSI"
                         + QByteArray::number(k) + "=24007000000000" + QByteArray::number(k) + "\n";
        }
        QFile eim(folder.File("EIM.ini"));
        if (!eim.open(QIODevice::WriteOnly))
            qFatal("EIM.ini cannot be written");
        eim.write("[General]\nSupportPDU=1\n" + ports + terminals
                  + "[GSMTerminal]\nCheckSignal=0\nAutoDelete=0\nPauseAfterSend="
                  + QByteArray::number(pause) + "\n");
        eim.close();
        if (m_manager.Init("EIM.ini") != 0)
            qFatal("the modems did not open");
    }
    ~ModemRig() { m_manager.CleanUp(); }

    CGSMTerminalManager &Manager() { return m_manager; }
    int Sent() const
    {
        int total = 0;
        for (const auto &sim : m_sims)
            total += int(sim->SentMessages().size());
        return total;
    }
    // The fewest and the most SMS one modem sent.
    std::pair<int, int> Spread() const
    {
        int fewest = Sent();
        int most = 0;
        for (const auto &sim : m_sims) {
            fewest = std::min(fewest, int(sim->SentMessages().size()));
            most = std::max(most, int(sim->SentMessages().size()));
        }
        return {fewest, most};
    }

private:
    std::vector<std::unique_ptr<vexa::modemsim::ModemSimulator>> m_sims;
    CGSMTerminalManager m_manager;
};

JOB_HEADER ModemJobHeader()
{
    JOB_HEADER header;
    header.InterfaceName = QStringLiteral("GSMTerminalManager");
    header.JobType = SMSJobType;
    return header;
}

// SMS to `modems` simulated modems through the terminal manager; arguments: modems, EIM.ini
// [GSMTerminal] PauseAfterSend, SMS per iteration.
void BM_SendThroughModems(benchmark::State &state)
{
    const int modems = int(state.range(0));
    const int pause = int(state.range(1));
    const int count = int(state.range(2));
    LogFolder folder;
    ModemRig rig(folder, modems, pause);
    CGSMTerminalManager &manager = rig.Manager();
    const auto sent = [&rig] { return rig.Sent(); };
    SMS_JOB job;
    job.Message = QStringLiteral("Your table for 4 is ready at 19:30. Reply C to cancel.");
    for (int i = 0; i < count; ++i)
        job.Numbers << QStringLiteral("+65%1").arg(91000000 + i);
    const JOB_HEADER header = ModemJobHeader();

    // Timed from the first SMS the modems took to the last. Each modem's share starts with an
    // SMS of its own, so the time spans count - modems intervals of one modem, and a pause after
    // each send shows as exactly its length.
    qint64 cpuNs = 0;
    int total = 0;
    double seconds = 0;
    for (auto _ : state) {
        const int before = sent();
        const qint64 threadsBefore = ThreadsCpuNs("GSM");
        const qint64 ownBefore = OwnCpuNs();
        manager.SubmitJob(header, job);
        const qint64 own = OwnCpuNs() - ownBefore;
        while (sent() < before + 1)
            std::this_thread::sleep_for(100us);
        const auto first = std::chrono::steady_clock::now();
        while (sent() < before + count)
            std::this_thread::sleep_for(100us);
        const std::chrono::duration<double> taken = std::chrono::steady_clock::now() - first;
        state.SetIterationTime(taken.count());
        seconds += taken.count();
        cpuNs += own + ThreadsCpuNs("GSM") - threadsBefore;
        total += count;
    }
    // Every row is written and the queue empty before the modems close.
    const auto queued = [] {
        int left = -1;
        CSendQueue::Count(QStringLiteral("GSMTerminalManager"), left);
        return left;
    };
    for (int waited = 0; queued() != 0 && waited < 5000; ++waited)
        std::this_thread::sleep_for(1ms);
    state.counters["left in queue"] = queued();
    state.counters["SMS/s"] = double(total - modems * int(state.iterations())) / seconds;
    state.counters["CPU ms/SMS"] = double(cpuNs) / 1e6 / double(total);
    // How evenly the queue was shared: the fewest and the most SMS one modem took.
    const auto [fewest, most] = rig.Spread();
    state.counters["fewest/modem"] = fewest;
    state.counters["most/modem"] = most;
}
BENCHMARK(BM_SendThroughModems)
    ->ArgNames({"modems", "pause", "sms"})
    ->Args({1, 0, 1000})
    ->Args({4, 0, 1000})
    ->Args({1, 1000, 30})
    ->Args({4, 1000, 120})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// A burst of single-recipient jobs, as reminders, auto-replies and agents' sends come: one job
// per number, all submitted at once, to modems that each take `answer` ms to answer a send.
// Arguments: modems, answer, jobs. Timed from the first submission to the last SMS sent;
// "share %" gives the fewest and the most SMS one modem sent, in per cent of all.
void BM_SingleRecipientBurst(benchmark::State &state)
{
    const int modems = int(state.range(0));
    const auto answer = std::chrono::milliseconds(state.range(1));
    const int jobs = int(state.range(2));
    LogFolder folder;
    ModemRig rig(folder, modems, 0, answer);
    const JOB_HEADER header = ModemJobHeader();
    SMS_JOB job;
    job.Message = QStringLiteral("Reminder: your appointment is tomorrow at 10:00.");
    int total = 0;
    double seconds = 0;
    for (auto _ : state) {
        const int before = rig.Sent();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < jobs; ++i) {
            job.Numbers = QStringList{QStringLiteral("+65%1").arg(92000000 + i)};
            rig.Manager().SubmitJob(header, job);
        }
        while (rig.Sent() < before + jobs)
            std::this_thread::sleep_for(1ms);
        const std::chrono::duration<double> taken = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(taken.count());
        seconds += taken.count();
        total += jobs;
    }
    const auto [fewest, most] = rig.Spread();
    state.counters["SMS/s"] = double(total) / seconds;
    state.counters["fewest share %"] = 100.0 * fewest / total;
    state.counters["most share %"] = 100.0 * most / total;
}
BENCHMARK(BM_SingleRecipientBurst)
    ->ArgNames({"modems", "answer", "jobs"})
    ->Args({1, 300, 400})
    ->Args({4, 300, 400})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// One data folder for the log benchmarks of the run.
LogFolder &SharedLog()
{
    static LogFolder folder;
    return folder;
}

// A row per call from each thread, as modems and the gateway add them.
void BM_AddRecord(benchmark::State &state)
{
    CTransactionManager &log = SharedLog().Log();
    const QString number = QStringLiteral("+6591%1").arg(state.thread_index(), 6, 10, QChar('0'));
    for (auto _ : state)
        benchmark::DoNotOptimize(log.AddRecord(0, CTransactionManager::Outgoing,
                                               QStringLiteral("Your order has shipped."), number, 1,
                                               QStringLiteral("240071234567890"), {}));
    vexa::platform::Database::CloseThreadConnections();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AddRecord)->Threads(4)->UseRealTime()->Unit(benchmark::kMicrosecond);

// A year of traffic, 1,000,000 rows; the query asks for one week of sent SMS (about 19,000).
constexpr int YearRows = 1000000;

void FillYear()
{
    static bool filled = false;
    if (filled)
        return;
    filled = true;
    CTransactionSet table(vexa::platform::Database::MainSource);
    vexa::platform::Transaction transaction(vexa::platform::Database::MainSource);
    const QDateTime start(QDate(2024, 1, 1), QTime(8, 0));
    const long first = SharedLog().Log().GetLastTransactionID() + 1;
    for (int i = 0; i < YearRows; ++i) {
        TransactionRow row;
        row.record.TransactionID = first + i;
        row.record.Message = QStringLiteral("Reminder: your appointment is tomorrow.");
        row.record.DateTime = start.addSecs(qint64(i) * 31);
        row.record.PhoneNum = QStringLiteral("+6591%1").arg(i % 50000, 6, 10, QChar('0'));
        row.record.IMSI = QStringLiteral("240071234567890");
        row.record.Success = 1;
        row.TransactionType
            = i % 4 == 0 ? CTransactionManager::Incoming : CTransactionManager::Outgoing;
        if (!table.Insert(row))
            qFatal("row %d cannot be written", i);
    }
    transaction.Commit();
}

void BM_QueryAWeekOfAYear(benchmark::State &state)
{
    SharedLog();
    FillYear();
    CTransactionQuery query;
    query.QueryType = CTransactionQuery::ByParameters;
    query.OutboxEnabled = 1;
    query.OutboxFromEnabled = query.OutboxToEnabled = 1;
    query.OutboxFrom = QDateTime(QDate(2024, 6, 3), QTime(0, 0));
    query.OutboxTo = QDateTime(QDate(2024, 6, 9), QTime(23, 59, 59));
    size_t rows = 0;
    for (auto _ : state) {
        std::vector<CTransactionQueryResult> incoming;
        std::vector<CTransactionQueryResult> outgoing;
        SharedLog().Log().Query(query, incoming, outgoing);
        rows = outgoing.size();
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_QueryAWeekOfAYear)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
