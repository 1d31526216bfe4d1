#pragma once

#include <QString>
#include <QStringList>

// Collects the INI files whose writes failed on the calling thread while it lives. The setters
// of the engines' settings write one key each and return nothing; a window that applies many of
// them (the settings pages) opens one of these around the calls to learn whether every key
// reached its file, and which files did not take them. Collectors nest: each sees the failures
// made while it is the innermost.
class CConfigWriteFailures
{
public:
    CConfigWriteFailures();
    ~CConfigWriteFailures();
    CConfigWriteFailures(const CConfigWriteFailures &) = delete;
    CConfigWriteFailures &operator=(const CConfigWriteFailures &) = delete;

    // The paths of the files that refused a write, each once, in the order they failed.
    QStringList Files() const { return m_files; }
    bool Empty() const { return m_files.isEmpty(); }

    // Called by CConfigManager when a write fails; goes to the thread's innermost collector.
    static void Record(const QString &path);

private:
    QStringList m_files;
    CConfigWriteFailures *m_outer;
};
