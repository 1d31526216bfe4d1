/*
 * Chooses which ILauncher starts programs. Get returns the installed one, by default the
 * process-wide ProcessLauncher, and Install swaps it atomically, so a test can put a
 * RecordingLauncher in its place and later pass nullptr to go back. Install does not take
 * ownership, so an installed launcher must outlive its use through Get.
 */
#include "launcher.h"

#include <QProcess>
#include <atomic>

namespace vexa::platform {

namespace {
ProcessLauncher g_processLauncher;
std::atomic<ILauncher *> g_launcher{&g_processLauncher};
} // namespace

ILauncher &Launcher::Get()
{
    return *g_launcher.load(std::memory_order_acquire);
}

void Launcher::Install(ILauncher *launcher)
{
    g_launcher.store(launcher ? launcher : &g_processLauncher, std::memory_order_release);
}

bool ProcessLauncher::StartDetached(const QString &program, const QStringList &arguments,
                                    QString *error)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    // The detached program gets the null device for all three standard streams instead of this
    // process's own.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    if (process.startDetached())
        return true;
    if (error)
        *error = process.errorString();
    return false;
}

bool RecordingLauncher::StartDetached(const QString &program, const QStringList &arguments,
                                      QString *error)
{
    std::lock_guard lock(m_lock);
    m_starts.emplace_back(program, arguments);
    // Every start is recorded, even a refused one; an empty refusal means the start succeeds.
    if (m_refusal.isEmpty())
        return true;
    if (error)
        *error = m_refusal;
    return false;
}

std::vector<RecordingLauncher::Start> RecordingLauncher::Starts() const
{
    std::lock_guard lock(m_lock);
    return m_starts;
}

void RecordingLauncher::Refuse(const QString &reason)
{
    std::lock_guard lock(m_lock);
    m_refusal = reason;
}

} // namespace vexa::platform
