/*
 * Picks the power backend the program uses and supplies two: one that asks logind through
 * systemctl or loginctl, and one that only records requests. Get returns whatever Install last
 * stored, or a process-wide logind instance when nothing is installed. LogindSystemPower turns an
 * action into a program and argument vector and hands it to its Runner, by default RunProgram,
 * which runs it with QProcess under a time limit. Apply then folds the exit code and output into
 * one detail line.
 */
#include "systempower.h"

#include "clock.h"

#include <QProcess>
#include <atomic>

namespace vexa::platform {

namespace {

constexpr int RunLimitMs = 30000; // logind answers at once; a tool that hangs is given up

// Built on first use and then kept; it takes XDG_SESSION_ID as the environment holds it at that
// first call.
ISystemPower &LogindForm()
{
    static LogindSystemPower power;
    return power;
}

std::atomic<ISystemPower *> g_power{nullptr};

} // namespace

ISystemPower &SystemPower::Get()
{
    // The acquire load pairs with the release store in Install, so a power object built before it
    // was installed is seen whole.
    ISystemPower *installed = g_power.load(std::memory_order_acquire);
    return installed ? *installed : LogindForm();
}

void SystemPower::Install(ISystemPower *power)
{
    g_power.store(power, std::memory_order_release);
}

LogindSystemPower::LogindSystemPower(Runner runner, QString sessionID)
    : m_runner(std::move(runner)), m_sessionID(std::move(sessionID))
{
}

bool LogindSystemPower::Apply(PowerAction action, QString &detail)
{
    QString program = QStringLiteral("systemctl");
    QStringList arguments;
    switch (action) {
    case PowerAction::LogOff:
        if (m_sessionID.isEmpty()) {
            detail = QStringLiteral("no login session to end: XDG_SESSION_ID is not set");
            return false;
        }
        program = QStringLiteral("loginctl");
        arguments = QStringList{QStringLiteral("terminate-session"), m_sessionID};
        break;
    case PowerAction::Restart:
        arguments = QStringList{QStringLiteral("reboot")};
        break;
    case PowerAction::PowerOff:
        arguments = QStringList{QStringLiteral("poweroff")};
        break;
    }
    QString output;
    const int code = m_runner(program, arguments, output);
    // For example, a reboot that exits 0 with no output gives "systemctl reboot gave 0"; any
    // output follows after a colon.
    detail
        = QStringLiteral("%1 %2 gave %3").arg(program, arguments.join(QLatin1Char(' '))).arg(code);
    if (!output.trimmed().isEmpty())
        detail += QStringLiteral(": ") + output.trimmed();
    return code == 0;
}

int LogindSystemPower::RunProgram(const QString &program, const QStringList &arguments,
                                  QString &output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForStarted(RunLimitMs)) {
        output = process.errorString();
        return -1;
    }
    if (!process.waitForFinished(RunLimitMs)) {
        process.kill();
        process.waitForFinished(RunLimitMs);
        output = QStringLiteral("no answer within %1 s").arg(RunLimitMs / 1000);
        return -1;
    }
    output = QString::fromLocal8Bit(process.readAll());
    // A program ended by a signal gives -1, whatever exit code QProcess reports for it.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

bool RecordingSystemPower::Apply(PowerAction action, QString &detail)
{
    std::lock_guard lock(m_lock);
    m_requests.push_back({action, Clock::Now()});
    detail = QStringLiteral("recorded");
    return true;
}

std::vector<RecordingSystemPower::Request> RecordingSystemPower::Requests() const
{
    std::lock_guard lock(m_lock);
    return m_requests;
}

} // namespace vexa::platform
