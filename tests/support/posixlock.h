#pragma once

#include <QString>
#include <sys/types.h>

namespace vexa::test {

// POSIX (fcntl) write locks on a whole file taken by another process, as a program on another PC
// takes them through a share that carries such locks to its server.

// Whether another process can take one now (it lets go at once).
bool AnotherProcessCanLock(const QString &path);

// Another process holds one while this object lives.
class LockedByAnotherProcess
{
public:
    explicit LockedByAnotherProcess(const QString &path);
    ~LockedByAnotherProcess();
    LockedByAnotherProcess(const LockedByAnotherProcess &) = delete;
    LockedByAnotherProcess &operator=(const LockedByAnotherProcess &) = delete;

    bool IsHeld() const { return m_held; }

private:
    pid_t m_child = -1;
    int m_release = -1; // closed: the child lets go and ends
    bool m_held = false;
};

} // namespace vexa::test
