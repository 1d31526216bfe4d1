#pragma once

#include <QString>
#include <QStringList>
#include <mutex>
#include <utility>
#include <vector>

namespace vexa::platform {

// Starts a program on its own, from an argument vector: never through a shell, so no character
// of an argument is ever read as shell syntax.
class ILauncher
{
public:
    virtual ~ILauncher() = default;
    // Starts the program detached; false with a reason when it could not be started.
    virtual bool StartDetached(const QString &program, const QStringList &arguments, QString *error)
        = 0;
};

class Launcher
{
public:
    static ILauncher &Get();
    static void Install(ILauncher *launcher); // nullptr restores the process launcher
};

// Starts the program with QProcess::startDetached.
class ProcessLauncher : public ILauncher
{
public:
    bool StartDetached(const QString &program, const QStringList &arguments,
                       QString *error) override;
};

// Keeps each start for a test to read and starts nothing.
class RecordingLauncher : public ILauncher
{
public:
    using Start = std::pair<QString, QStringList>;

    bool StartDetached(const QString &program, const QStringList &arguments,
                       QString *error) override;
    std::vector<Start> Starts() const;
    // What the next starts give: a refusal makes them fail with this reason.
    void Refuse(const QString &reason);

private:
    mutable std::mutex m_lock;
    std::vector<Start> m_starts;
    QString m_refusal;
};

} // namespace vexa::platform
