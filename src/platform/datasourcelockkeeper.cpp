#include "datasourcelockkeeper.h"

#include <QMetaObject>
#include <QObject>

namespace vexa::platform {

DataSourceLockKeeper::DataSourceLockKeeper(QString dataSource, QObject *context, Listener listener)
    : m_dataSource(std::move(dataSource)), m_context(context), m_listener(std::move(listener))
{
}

DataSourceLockKeeper::~DataSourceLockKeeper()
{
    Stop();
}

bool DataSourceLockKeeper::Start()
{
    return m_thread.Start(
        QStringLiteral("DataSourceLock"), [this] { return Pass(); },
        [this] { m_lock.reset(); }); // its connection is the thread's, closed there
}

void DataSourceLockKeeper::Stop()
{
    m_thread.Stop();
}

std::chrono::milliseconds DataSourceLockKeeper::Pass()
{
    DataSourceLock::Report report;
    const SendPermit::Clock::time_point asked = SendPermit::Clock::now();
    if (!m_lock) {
        m_lock = std::make_unique<DataSourceLock>(m_dataSource);
        m_lock->SetEarlierRun(m_earlierRun, m_earlierRunKind);
        report = m_lock->Take();
    } else {
        report = m_lock->Keep();
    }
    if (m_watcher)
        m_watcher(Check{report, asked, m_lock->NeedsKeeping()});
    // Until the lock is first held, each report: a start waits on them and says what for.
    if (!m_heldOnce || report.state != m_told || !report.endedSession.isEmpty())
        Tell(report);
    m_heldOnce = m_heldOnce || report.state == DataSourceLock::State::Held;
    // Held on a file of a local disk, the lock holds by itself; any other state is the
    // listener's to act on.
    if (report.state == DataSourceLock::State::Held && !m_lock->NeedsChecking())
        return WorkerThread::Forever;
    if (report.state == DataSourceLock::State::Replacing)
        return DataSourceLock::ReplacedRunLookPeriod;
    return report.lookAgain ? DataSourceLock::LookAgainPeriod : DataSourceLock::KeepPeriod;
}

void DataSourceLockKeeper::Tell(const DataSourceLock::Report &report)
{
    m_told = report.state;
    QMetaObject::invokeMethod(
        m_context, [listener = m_listener, report] { listener(report); }, Qt::QueuedConnection);
}

} // namespace vexa::platform
