#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>

namespace vexa::test {

// The program as a child process of the test, on a data folder of its own, with the offscreen
// platform and a working directory outside the data folder. It is stopped the two ways a shop's
// program ends: Kill as a power cut or a crash (no shutdown runs), Terminate as a service manager
// or File > Exit (the shutdown runs). A program still running when the object goes is killed.
class ChildProgram
{
public:
    explicit ChildProgram(QString dataFolder, QStringList extraArguments = {});
    ~ChildProgram();
    ChildProgram(const ChildProgram &) = delete;
    ChildProgram &operator=(const ChildProgram &) = delete;

    // The environment the program starts in from now on: an X display's, so that its message
    // boxes wait for a click as on a screen. Without one, the test's own on the offscreen
    // platform.
    void SetEnvironment(QProcessEnvironment environment) { m_environment = std::move(environment); }
    // Runs the program through the launcher (a program and its first arguments, the program's
    // command line following them), for example one that gives it a host name of its own.
    void SetLauncher(QStringList launcher) { m_launcher = std::move(launcher); }
    bool Start();
    bool IsRunning() const;
    qint64 Pid() const;
    // True when the program ended within the time (it is killed otherwise).
    bool Kill(std::chrono::milliseconds within = std::chrono::seconds(60));
    bool Terminate(std::chrono::milliseconds within = std::chrono::seconds(60));
    // True when the program ended by itself within the time (it is killed otherwise).
    bool WaitForEnd(std::chrono::milliseconds within = std::chrono::seconds(60));
    // How the last run ended: its exit code, or -1 when a signal ended it.
    int ExitCode() const { return m_exitCode; }
    QByteArray StandardError() const { return m_standardError; }

private:
    QString m_dataFolder;
    QStringList m_extraArguments;
    QProcessEnvironment m_environment;
    QStringList m_launcher;
    std::unique_ptr<QProcess> m_process;
    int m_exitCode = 0;
    QByteArray m_standardError;
};

// EIM.ini of a program whose one interface is the GSM terminal manager on one PDU-mode modem
// found at that device (a modem simulator's), signal checks off.
QByteArray OneModemEIMIni(const QString &devicePath);

} // namespace vexa::test
