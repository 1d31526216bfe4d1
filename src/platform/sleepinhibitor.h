#pragma once

#include <QString>
#include <sys/types.h>

namespace vexa::platform {

// Keeps the machine from sleeping (idle sleep and suspend) while it is held: a logind
// "sleep:idle" block lock taken through systemd-inhibit, whose command is a "cat" reading a pipe
// we hold, so the lock lasts exactly as long as the pipe stays open and ends with the program
// even when it is killed. Plain processes and pipes, so any thread may acquire and release.
class SleepInhibitor
{
public:
    static constexpr const char *DefaultProgram = "systemd-inhibit";

    explicit SleepInhibitor(QString program = QString::fromLatin1(DefaultProgram));
    ~SleepInhibitor(); // releases the lock
    SleepInhibitor(const SleepInhibitor &) = delete;
    SleepInhibitor &operator=(const SleepInhibitor &) = delete;

    // Takes the lock; true once logind holds it. False, with the reason (the program missing, or
    // its own error text when logind refused or is not there), when it could not be taken.
    bool Acquire(const QString &who, const QString &why, QString &reason);
    void Release();
    bool IsHeld() const { return m_pid > 0; }

private:
    QString m_program;
    pid_t m_pid = -1;
    int m_input = -1; // our end of the command's standard input
};

} // namespace vexa::platform
