#include "lockfile.h"

#include <QFile>
#include <QSysInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vexa::platform {

namespace {

// Whether the open file is still the one at the path: a holder that let go removed it, and a new
// one may stand there since.
bool StillAtPath(int fd, const QByteArray &path)
{
    struct stat open
    {
    }, named{};
    return ::fstat(fd, &open) == 0 && ::stat(path.constData(), &named) == 0
           && open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

// What QLockFile writes first (process ID, program, host), for a person who looks at the file.
QByteArray Contents()
{
    return QByteArray::number(::getpid()) + '\n' + QByteArray(program_invocation_short_name) + '\n'
           + QSysInfo::machineHostName().toUtf8() + '\n';
}

} // namespace

LockFile::LockFile(QString path) : m_path(std::move(path)) {}

LockFile::~LockFile()
{
    Unlock();
}

LockFile::Result LockFile::TryLock()
{
    if (IsHeld())
        return Result::Held;
    const QByteArray path = QFile::encodeName(m_path);
    // A file found removed or replaced between its opening and its locking was let go by its
    // holder meanwhile: the one at the path now is tried. Each round means another holder came and
    // went, so a few rounds are plenty.
    for (int round = 0; round < 100; ++round) {
        // Close-on-exec: a program started from here must not inherit the lock and hold it on.
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) {
            m_error = QString::fromLocal8Bit(std::strerror(errno));
            return Result::Failed;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK)
                return Result::HeldElsewhere;
            m_error = QString::fromLocal8Bit(std::strerror(error));
            return Result::Failed;
        }
        if (!StillAtPath(fd, path)) {
            ::close(fd);
            continue;
        }
        // A file left by an older version or another user's umask may be open to others.
        ::fchmod(fd, 0600);
        // Only a person reads the note: the lock holds without it.
        if (::ftruncate(fd, 0) == 0) {
            const QByteArray note = Contents();
            [[maybe_unused]] const ssize_t written
                = ::pwrite(fd, note.constData(), size_t(note.size()), 0);
        }
        m_fd = fd;
        m_error.clear();
        return Result::Held;
    }
    m_error = QStringLiteral("the lock file was replaced again and again while it was taken");
    return Result::Failed;
}

void LockFile::Unlock()
{
    if (!IsHeld())
        return;
    // Removed while still locked, so no taker can hold this file once it is gone.
    ::unlink(QFile::encodeName(m_path).constData());
    ::close(m_fd);
    m_fd = -1;
}

} // namespace vexa::platform
