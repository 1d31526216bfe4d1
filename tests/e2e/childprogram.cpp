/*
 * Runs the program under test as a child QProcess on a given data folder and records how it ended.
 * Kill, Terminate and WaitForEnd all finish in WaitForEnd, which stores the exit code and standard
 * error and then drops the process until the next Start.
 */
#include "childprogram.h"

#include <QDir>
#include <QProcessEnvironment>

namespace vexa::test {

ChildProgram::ChildProgram(QString dataFolder, QStringList extraArguments)
    : m_dataFolder(std::move(dataFolder)), m_extraArguments(std::move(extraArguments))
{
}

ChildProgram::~ChildProgram()
{
    if (IsRunning())
        Kill();
}

bool ChildProgram::Start()
{
    m_process = std::make_unique<QProcess>();
    QProcessEnvironment environment = m_environment;
    // An empty stored environment means none was set.
    if (environment.isEmpty()) {
        environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }
    m_process->setProcessEnvironment(environment);
    m_process->setWorkingDirectory(QDir::tempPath());
    // Launcher words come first: launcher {"a","b"} runs "a" with "b", the program, "--data",
    // folder, extras.
    const QStringList command = m_launcher + QStringList{QStringLiteral(VEXA_PROGRAM)}
                                + QStringList{QStringLiteral("--data"), m_dataFolder}
                                + m_extraArguments;
    m_process->start(command.front(), command.mid(1));
    return m_process->waitForStarted();
}

bool ChildProgram::IsRunning() const
{
    return m_process && m_process->state() != QProcess::NotRunning;
}

qint64 ChildProgram::Pid() const
{
    return m_process ? m_process->processId() : 0;
}

bool ChildProgram::Kill(std::chrono::milliseconds within)
{
    if (!m_process)
        return true;
    m_process->kill();
    return WaitForEnd(within);
}

bool ChildProgram::Terminate(std::chrono::milliseconds within)
{
    if (!m_process)
        return true;
    m_process->terminate();
    return WaitForEnd(within);
}

bool ChildProgram::WaitForEnd(std::chrono::milliseconds within)
{
    if (!m_process)
        return true;
    // waitForFinished answers false for a program that has ended already.
    const bool ended = m_process->state() == QProcess::NotRunning
                       || m_process->waitForFinished(int(within.count()));
    // Past the limit the child is killed and awaited without limit, so none is left running.
    if (!ended) {
        m_process->kill();
        m_process->waitForFinished();
    }
    m_exitCode = m_process->exitStatus() == QProcess::NormalExit ? m_process->exitCode() : -1;
    m_standardError = m_process->readAllStandardError();
    // After this, IsRunning is false, Pid is 0, and Kill, Terminate and WaitForEnd return true at
    // once.
    m_process.reset();
    return ended;
}

QByteArray OneModemEIMIni(const QString &devicePath)
{
    return "[General]\nSupportPDU=1\n[GSMTerminal]\nCheckSignal=0\n[ExtInterface]\nNumOfEI=1\n"
           "[EINames]\nEI1=GSMTerminalManager\n[SerialPorts]\nCOM1="
           + devicePath.toUtf8() + "\n";
}

} // namespace vexa::test
