/*
 * Takes whole-file fcntl write locks in a forked child, so the lock belongs to a process other
 * than the test's. AnotherProcessCanLock forks a child that only tries the lock and reports
 * through its exit code; the lock ends with the child. LockedByAnotherProcess keeps its child
 * alive: the child answers 'y' or 'n' over one pipe, then blocks reading a second pipe until the
 * destructor closes its write end, and the destructor then reaps the child.
 */
#include "posixlock.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vexa::test {

namespace {

// In the child, which may only make calls safe after fork in a process with threads: true once
// the lock is taken.
bool TakeInChild(const char *path)
{
    const int fd = ::open(path, O_RDWR);
    if (fd < 0)
        return false;
    // Zeroed, l_start and l_len are 0, which covers the whole file however long it grows.
    struct flock lock
    {
    };
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    // F_SETLK fails at once when another process holds a conflicting lock; fd stays open, so the
    // lock lasts until the child exits.
    return ::fcntl(fd, F_SETLK, &lock) == 0;
}

// The child's exit code, or -1.
int WaitFor(pid_t child)
{
    int status = 0;
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

bool AnotherProcessCanLock(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const pid_t child = ::fork();
    // The result travels as exit code 0 or 1; a failed fork (-1) gives false.
    if (child == 0)
        ::_exit(TakeInChild(name.constData()) ? 0 : 1);
    return child > 0 && WaitFor(child) == 0;
}

LockedByAnotherProcess::LockedByAnotherProcess(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    int taken[2], release[2];
    if (::pipe(taken) != 0)
        return;
    if (::pipe(release) != 0) {
        ::close(taken[0]);
        ::close(taken[1]);
        return;
    }
    m_child = ::fork();
    if (m_child == 0) {
        ::close(taken[0]);
        ::close(release[1]);
        const char answer = TakeInChild(name.constData()) ? 'y' : 'n';
        [[maybe_unused]] const ssize_t told = ::write(taken[1], &answer, 1);
        char end;
        [[maybe_unused]] const ssize_t ended = ::read(release[0], &end, 1); // until closed
        ::_exit(0);
    }
    ::close(taken[1]);
    ::close(release[0]);
    m_release = release[1];
    char answer = 'n';
    if (m_child > 0)
        m_held = ::read(taken[0], &answer, 1) == 1 && answer == 'y';
    ::close(taken[0]);
}

LockedByAnotherProcess::~LockedByAnotherProcess()
{
    if (m_release >= 0)
        ::close(m_release);
    if (m_child > 0)
        WaitFor(m_child);
}

} // namespace vexa::test
