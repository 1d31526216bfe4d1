#pragma once

#include <QString>

namespace vexa::platform {

// A lock file held through a file lock (flock) of the operating system for as long as this object
// holds it. The kernel lets go of the file lock when the holding process ends, however it ends, so
// a file that no process holds a lock on is free whatever process ID it names: a program killed in
// a container (whose next program gets the same ID) or one whose ID another program now has
// blocks no start. Qt's QLockFile holds the same file lock while locked, so either kind of holder
// keeps the other out.
//
// Taking is race-free: two starts at once never both hold it. A holder removes the file only while
// it still holds the file lock, and a taker holds only a file still at its path.
class LockFile
{
public:
    enum class Result
    {
        Held,          // this object holds it
        HeldElsewhere, // another holder (another process, or another object here) holds it
        Failed,        // the file cannot be made or locked (see ErrorText)
    };

    explicit LockFile(QString path);
    ~LockFile(); // lets go
    LockFile(const LockFile &) = delete;
    LockFile &operator=(const LockFile &) = delete;

    Result TryLock();
    // Removes the file and lets go of it.
    void Unlock();
    bool IsHeld() const { return m_fd >= 0; }
    QString Path() const { return m_path; }
    // Why the last TryLock failed.
    QString ErrorText() const { return m_error; }

private:
    QString m_path;
    int m_fd = -1;
    QString m_error;
};

} // namespace vexa::platform
