/*
 * Keeps a waiting start informed and lets it be ended. Tell repeats a changed message on standard
 * error, in the debug log and in a notice made on demand, pumps events, and answers whether to go
 * on. Over closes the notice while keeping a Quit already chosen. OnLockWait turns each database
 * lock wait into a Tell or an Over.
 */
#include "startwait.h"

#include "core/resourcehandler.h"
#include "platform/database.h"
#include "platform/datasourcelock.h"
#include "platform/notifier.h"

#include <QCoreApplication>

namespace {

void Log(int level, const QString &text)
{
    CResourceHandler *handler = CResourceHandler::GetInstance();
    // A start waits before its start-up reads the debug log's setting.
    handler->GetDebugTool().LoadSettings();
    handler->Log(level, text);
}

} // namespace

StartWait::StartWait(NoticeMaker makeNotice, std::function<bool()> stopRequested)
    : m_makeNotice(std::move(makeNotice)), m_stopRequested(std::move(stopRequested))
{
}

StartWait::~StartWait() = default;

bool StartWait::Tell(const QString &text)
{
    // The same text twice is not repeated; only events are handled.
    if (text != m_told) {
        m_told = text;
        vexa::platform::StderrNotifier().Notify({text, QStringLiteral("Vexa")});
        Log(CDebugTool::Attention, text);
        // After an Over the next new text makes a fresh notice; a maker that returns null is asked
        // again on the next new text.
        if (!m_notice && m_makeNotice)
            m_notice = m_makeNotice();
        if (m_notice)
            m_notice->Show(text);
    }
    // Runs even for unchanged text, so that a Quit clicked in the notice is seen.
    QCoreApplication::processEvents();
    return !EndAsked();
}

void StartWait::Over(const QString &line)
{
    // Read before the reset, because the notice's own QuitAsked goes with it.
    m_quit = QuitChosen();
    m_notice.reset();
    m_told.clear();
    Log(CDebugTool::Note, line);
}

bool StartWait::EndAsked() const
{
    return QuitChosen() || (m_stopRequested && m_stopRequested());
}

bool StartWait::QuitChosen() const
{
    return m_quit || (m_notice && m_notice->QuitAsked());
}

bool StartWait::OnLockWait(const vexa::platform::LockWait &wait)
{
    using vexa::platform::DataSourceLock;
    const QString where = DataSourceLock::Where(wait.dataSource);
    // A finished wait always lets start-up go on.
    if (wait.over) {
        Over(QStringLiteral("The start-up goes on: the lock it waited for on the %1 is free, after "
                            "%2 s")
                 .arg(where)
                 .arg(std::chrono::duration_cast<std::chrono::seconds>(wait.waited).count()));
        return true;
    }
    // Shown as "another session" when no holder is known.
    const QString holders
        = wait.holders.isEmpty() ? QStringLiteral("another session") : wait.holders;
    return Tell(QStringLiteral("Vexa's start-up waits on the %1: %2 holds a lock that it needs "
                               "(%3). It tries again every %4 s and goes on once that session "
                               "ends its transaction or is ended. Quit ends the start.")
                    .arg(where, holders, wait.statement)
                    .arg(vexa::platform::ScopedLockWaits::TryFor.count()));
}
