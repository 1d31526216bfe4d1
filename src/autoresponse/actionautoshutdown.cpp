/*
 * Schedules a log-off, restart or power-off through one background countdown thread shared by all
 * executions. Execute, Countdown, CleanUp and IsPending share the mode, deadline and flags under
 * m_lock, and m_changed wakes the countdown when its deadline moves or a cancel arrives. Execute
 * either starts the thread, brings its deadline forward, or leaves it alone. CleanUp, which the
 * destructor also calls, joins the thread, so the thread never runs past the object.
 */
#include "actionautoshutdown.h"

#include "core/resourcehandler.h"
#include "platform/clock.h"
#include "platform/inifile.h"

#include <algorithm>

using vexa::platform::PowerAction;

namespace {

QString ModeName(PowerAction mode)
{
    switch (mode) {
    case PowerAction::LogOff:
        return QStringLiteral("log off");
    case PowerAction::Restart:
        return QStringLiteral("restart");
    case PowerAction::PowerOff:
        return QStringLiteral("power off");
    }
    return QString();
}

void Log(int level, const QString &text)
{
    CResourceHandler::GetInstance()->Log(level, QStringLiteral("Automatic Shutdown: ") + text);
}

} // namespace

CActionAutoShutdown::CActionAutoShutdown(std::chrono::milliseconds clockPoll)
    : m_clockPoll(clockPoll)
{
}

CActionAutoShutdown::~CActionAutoShutdown()
{
    CleanUp();
}

void CActionAutoShutdown::Execute(const CAction &entry, SMS_RCV_ITEM &, const QString &)
{
    using vexa::platform::IniFile;
    // The lock also covers the mode, since m_mode keeps its value from one execution to the next.
    std::unique_lock lock(m_lock);
    switch (IniFile::ParseInt(entry.Param(0))) {
    case 0:
        m_mode = PowerAction::LogOff;
        break;
    case 1:
        m_mode = PowerAction::Restart;
        break;
    case 2:
        m_mode = PowerAction::PowerOff;
        break;
    default:
        break;
    }
    // Only reached when the value is unknown and no earlier execution set a mode.
    if (!m_mode) {
        // The lock is released before logging, so the log call never holds up the countdown
        // thread.
        lock.unlock();
        Log(CDebugTool::Attention,
            QStringLiteral("mode %1 is none of 0, 1 and 2 and none was set before; nothing done")
                .arg(entry.Param(0)));
        return;
    }
    // Negative minutes count as 0, which gives a deadline of now, so the countdown fires at its
    // first check. The qint64 product keeps a large minute count from overflowing int.
    const int minutes = std::max(0, IniFile::ParseInt(entry.Param(1)));
    const QDateTime deadline = vexa::platform::Clock::Now().addSecs(qint64(minutes) * 60);
    const PowerAction mode = *m_mode;

    if (m_pending) {
        // An equal or later deadline keeps the pending countdown, mode included. Example: with a
        // power-off due at 10:30, a restart asked at 10:20 for 15 minutes (10:35) changes nothing,
        // while one asked for 5 minutes (10:25) replaces both deadline and mode.
        if (deadline >= m_deadline) {
            const QString pending = ModeName(m_pendingMode);
            const QString due = m_deadline.toString(Qt::ISODate);
            lock.unlock();
            Log(CDebugTool::Note,
                QStringLiteral("%1 in %2 minutes asked; the %3 due at %4 comes sooner, so nothing "
                               "changes")
                    .arg(ModeName(mode))
                    .arg(minutes)
                    .arg(pending, due));
            return;
        }
        m_deadline = deadline;
        m_pendingMode = mode;
        // Wakes the waiting countdown so it measures the remaining time against the new deadline.
        m_changed.notify_all();
        lock.unlock();
        Log(CDebugTool::Note,
            QStringLiteral("brought forward: %1 in %2 minutes").arg(ModeName(mode)).arg(minutes));
        return;
    }

    // The thread of an earlier countdown has fired or been cancelled; it takes no lock any more.
    if (m_countdown.joinable())
        m_countdown.join();
    // m_cancel is reset because a CleanUp of an earlier countdown left it true, which would stop
    // this new countdown at once.
    m_pending = true;
    m_cancel = false;
    m_deadline = deadline;
    m_pendingMode = mode;
    m_countdown = std::thread([this] { Countdown(); });
    lock.unlock();
    Log(CDebugTool::Note, QStringLiteral("%1 in %2 minutes").arg(ModeName(mode)).arg(minutes));
}

void CActionAutoShutdown::Countdown()
{
    std::unique_lock lock(m_lock);
    for (;;) {
        if (m_cancel) {
            m_pending = false;
            lock.unlock();
            Log(CDebugTool::Note, QStringLiteral("countdown cancelled"));
            return;
        }
        // Recomputed on every wake, so both a moved deadline and a jumped clock take effect.
        const qint64 remaining = vexa::platform::Clock::Now().msecsTo(m_deadline);
        if (remaining <= 0)
            break;
        // Waits at most m_clockPoll. Example: with 90 s left and the default 1 s poll, it wakes
        // about once a second. A notified or spurious wake just loops back to the checks.
        m_changed.wait_for(lock, std::min(std::chrono::milliseconds(remaining), m_clockPoll));
    }
    // The mode is copied under the lock and the power call runs unlocked, so Execute and IsPending
    // are not blocked while it runs.
    const PowerAction mode = m_pendingMode;
    m_pending = false;
    lock.unlock();

    QString detail;
    const bool taken = vexa::platform::SystemPower::Get().Apply(mode, detail);
    Log(taken ? CDebugTool::Note : CDebugTool::Attention,
        QStringLiteral("%1 %2: %3")
            .arg(ModeName(mode), taken ? QStringLiteral("asked") : QStringLiteral("failed"),
                 detail));
}

void CActionAutoShutdown::CleanUp()
{
    {
        std::lock_guard lock(m_lock);
        // The flag is set under the lock before notifying, so the countdown cannot miss it between
        // its check and its wait.
        m_cancel = true;
        m_changed.notify_all();
    }
    if (m_countdown.joinable())
        m_countdown.join();
}

// The deadline is reported even when nothing is pending. It is then the last one set, or a null
// QDateTime if none was.
bool CActionAutoShutdown::IsPending(QDateTime *deadline) const
{
    std::lock_guard lock(m_lock);
    if (deadline)
        *deadline = m_deadline;
    return m_pending;
}
