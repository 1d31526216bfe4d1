#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <mutex>
#include <vector>

namespace vexa::platform {

enum class PowerAction
{
    LogOff,  // ends the user's own session
    Restart, // restarts the computer
    PowerOff // shuts the computer down
};

// Logs the user off or shuts the computer down.
class ISystemPower
{
public:
    virtual ~ISystemPower() = default;
    // True when the system took the request; detail tells what happened, for the log.
    virtual bool Apply(PowerAction action, QString &detail) = 0;
};

class SystemPower
{
public:
    static ISystemPower &Get();
    static void Install(ISystemPower *power); // nullptr restores the logind form
};

// Asks systemd's logind through its command-line tools, each run from an argument vector:
// "systemctl poweroff", "systemctl reboot", "loginctl terminate-session" of the session this
// process runs in ($XDG_SESSION_ID).
class LogindSystemPower : public ISystemPower
{
public:
    // Runs a program to its end: its exit code (-1 when it did not run) and its output.
    using Runner
        = std::function<int(const QString &program, const QStringList &arguments, QString &output)>;

    explicit LogindSystemPower(Runner runner = RunProgram,
                               QString sessionID = qEnvironmentVariable("XDG_SESSION_ID"));
    bool Apply(PowerAction action, QString &detail) override;

    static int RunProgram(const QString &program, const QStringList &arguments, QString &output);

private:
    Runner m_runner;
    QString m_sessionID;
};

// Keeps each request with the time it came (from the process clock) and does nothing.
class RecordingSystemPower : public ISystemPower
{
public:
    struct Request
    {
        PowerAction action;
        QDateTime when;
    };

    bool Apply(PowerAction action, QString &detail) override;
    std::vector<Request> Requests() const;

private:
    mutable std::mutex m_lock;
    std::vector<Request> m_requests;
};

} // namespace vexa::platform
