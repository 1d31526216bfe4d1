#include "lockfile.h"

#include "pcidentity.h"
#include "sharedfilesystem.h"

#include <QFile>
#include <QHash>
#include <QList>
#include <QRandomGenerator>
#include <QStringList>
#include <QSysInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <pwd.h>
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

// The PCs the user said are off: their notes are left-overs.
std::mutex g_takingOverLock;
QStringList g_takingOver;

bool SameHost(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0; // host names know no case
}

// The notes this process wrote in the lock files it holds, by path, for NoteStands.
struct HeldNote
{
    QByteArray note;
    bool onShare = false;
};
std::mutex g_heldNotesLock;
QHash<QString, HeldNote> g_heldNotes;

bool IsTakenOver(const QString &pc)
{
    const std::lock_guard lock(g_takingOverLock);
    for (const QString &taken : g_takingOver)
        if (SameHost(taken, pc))
            return true;
    return false;
}

// The whole file, as fcntl locks it.
struct flock WholeFile(short type)
{
    struct flock lock
    {
    };
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    return lock;
}

enum class FcntlLock
{
    Taken,
    HeldElsewhere,
    Failed
};

// Locks of the open file (OFD), not of the process: two openings in one process keep each other
// out, and closing one opening does not let go of another's lock, as a process's own POSIX lock
// would.
FcntlLock TakeFcntlLock(int fd, int *error)
{
    struct flock lock = WholeFile(F_WRLCK);
    if (::fcntl(fd, F_OFD_SETLK, &lock) == 0)
        return FcntlLock::Taken;
    *error = errno;
    switch (*error) {
    case EAGAIN:
    case EACCES:
        return FcntlLock::HeldElsewhere;
    // A file system without such locks, or a share whose lock service does not answer: flock
    // and the note decide, as they did before this lock was taken too.
    case EINVAL:
    case ENOLCK:
    case EOPNOTSUPP:
        return FcntlLock::Taken;
    default:
        return FcntlLock::Failed;
    }
}

QString UserName(uid_t uid)
{
    struct passwd entry
    {
    }, *found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found)
        return QString::fromLocal8Bit(found->pw_name);
    return QString::number(uid);
}

// Why the file could not be opened. A file this user may not open was most often left by a
// program another user ran (it is made readable and writable by its owner only).
QString WhyNotOpened(const QByteArray &path, int error)
{
    QString why = QString::fromLocal8Bit(std::strerror(error));
    struct stat info
    {
    };
    if ((error == EACCES || error == EPERM) && ::stat(path.constData(), &info) == 0) {
        why += QStringLiteral(": the file belongs to the user \"%1\" (mode %2), and a Vexa that "
                              "user ran may have left it behind. Once no Vexa uses it, that user "
                              "or an administrator can remove it.")
                   .arg(UserName(info.st_uid), QString::number(info.st_mode & 07777, 8)
                                                   .rightJustified(4, QLatin1Char('0')));
    }
    return why;
}

// The note of the file at the path, read through a new opening: a network file system checks an
// opening against the server, where a file held open may show what its client cached. Nothing
// when it cannot be read.
std::optional<QByteArray> NoteAt(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.read(4096);
}

QByteArray NoteOf(int fd)
{
    char note[1024];
    const ssize_t size = ::pread(fd, note, sizeof note, 0);
    return size > 0 ? QByteArray(note, size) : QByteArray();
}

// The PC the note names, where the file lies on a shared file system and that is not this PC.
QString OtherPcIn(int fd)
{
    if (!OnSharedFileSystem(fd))
        return {};
    const PcIdentity named = PcIdentity::FromNote(NoteOf(fd));
    if (named.host.isEmpty() || named.SamePcAs(PcIdentity::ThisRun()))
        return {};
    return named.host;
}

} // namespace

LockFile::TakingOver::TakingOver(QString pc) : m_pc(std::move(pc))
{
    const std::lock_guard lock(g_takingOverLock);
    g_takingOver.append(m_pc);
}

LockFile::TakingOver::~TakingOver()
{
    const std::lock_guard lock(g_takingOverLock);
    g_takingOver.removeOne(m_pc);
}

LockFile::LockFile(QString path) : m_path(std::move(path)) {}

LockFile::~LockFile()
{
    Unlock();
}

LockFile::Result LockFile::TryLock()
{
    if (IsHeld())
        return Result::Held;
    m_otherPc.clear();
    const QByteArray path = QFile::encodeName(m_path);
    // A file found removed or replaced between its opening and its locking was let go by its
    // holder meanwhile: the one at the path now is tried. Each round means another holder came and
    // went, so a few rounds are plenty.
    for (int round = 0; round < 100; ++round) {
        // Close-on-exec: a program started from here must not inherit the lock and hold it on.
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) {
            m_error = WhyNotOpened(path, errno);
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
        int error = 0;
        const FcntlLock fcntlLock = TakeFcntlLock(fd, &error);
        if (fcntlLock != FcntlLock::Taken) {
            ::close(fd);
            if (fcntlLock == FcntlLock::HeldElsewhere)
                return Result::HeldElsewhere;
            m_error = QString::fromLocal8Bit(std::strerror(error));
            return Result::Failed;
        }
        if (!StillAtPath(fd, path)) {
            ::close(fd);
            continue;
        }
        // Left as it is: the PC it names may run, and a later start still has to see that.
        if (const QString other = OtherPcIn(fd); !other.isEmpty() && !IsTakenOver(other)) {
            ::close(fd);
            m_otherPc = other;
            return Result::NamedElsewhere;
        }
        // A file left by an older version or another user's umask may be open to others.
        ::fchmod(fd, 0600);
        const bool onShare = OnSharedFileSystem(fd);
        // On a share the note found is that of a run that may still use the file: another PC's
        // that the user said is off, a clone's, or one this PC cannot tell from its own. Only a
        // run of this PC in this boot whose process has ended is known to be gone.
        m_replacedNote.clear();
        if (onShare) {
            const QByteArray found = NoteOf(fd);
            if (!found.isEmpty() && !PcIdentity::FromNote(found).IsEndedRunHere())
                m_replacedNote = found;
            // A mark left by an earlier take-over is no answer to this one.
            ::unlink(QFile::encodeName(StoppedMarkPath()).constData());
        }
        // A person reads the note, and so does a start on another PC where the file lies on a
        // shared file system: written over the old one before that is cut, so such a start never
        // reads an empty note.
        // With a mark of this take of its own: a clone of a running virtual machine has this
        // PC's identity down to the process, and two takes in one process are two holders.
        const QByteArray note = PcIdentity::ThisRun().Note()
                                + QByteArray::number(QRandomGenerator::system()->generate64(), 16)
                                + '\n';
        m_note.clear();
        if (::pwrite(fd, note.constData(), size_t(note.size()), 0) == note.size()) {
            [[maybe_unused]] const int cut = ::ftruncate(fd, note.size());
            m_note = note;
            const std::lock_guard lock(g_heldNotesLock);
            g_heldNotes.insert(m_path, {note, onShare});
        }
        m_fd = fd;
        m_error.clear();
        return Result::Held;
    }
    m_error = QStringLiteral("the lock file was replaced again and again while it was taken");
    return Result::Failed;
}

QString LockFile::OtherPcNamedIn(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    // A lock seen from here makes a taker find the file held, whatever it names.
    struct flock lock = WholeFile(F_WRLCK);
    const bool locked = ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    const QString other = locked ? QString() : OtherPcIn(fd);
    ::close(fd);
    return other;
}

bool LockFile::KeepsItsNote()
{
    if (!IsHeld())
        return false;
    if (m_note.isEmpty())
        return true; // its note was never written: nothing to tell another's from
    // A note being written anew reads empty for a moment; a file that cannot be read names
    // nobody else.
    const std::optional<QByteArray> note = NoteAt(m_path);
    if (!note || note->isEmpty() || *note == m_note)
        return true;
    m_otherPc = PcIdentity::FromNote(*note).host;
    return false;
}

QString LockFile::ReplacedPc() const
{
    return PcIdentity::FromNote(m_replacedNote).host;
}

bool LockFile::ReplacedRunHasStopped()
{
    if (!IsReplacing() || m_note.isEmpty())
        return false;
    const std::optional<QByteArray> mark = NoteAt(StoppedMarkPath());
    if (!mark || *mark != m_note)
        return false;
    ::unlink(QFile::encodeName(StoppedMarkPath()).constData());
    m_replacedNote.clear();
    return true;
}

bool LockFile::NoteStands(const QString &path)
{
    HeldNote held;
    {
        const std::lock_guard lock(g_heldNotesLock);
        const auto found = g_heldNotes.constFind(path);
        if (found == g_heldNotes.constEnd())
            return true; // not held here: nothing to compare
        held = *found;
    }
    if (!held.onShare)
        return true; // a local file's lock keeps every other holder out
    const std::optional<QByteArray> note = NoteAt(path);
    return !note || note->isEmpty() || *note == held.note;
}

void LockFile::Unlock()
{
    if (!IsHeld())
        return;
    {
        const std::lock_guard lock(g_heldNotesLock);
        g_heldNotes.remove(m_path);
    }
    // Removed while still locked, so no taker can hold this file once it is gone; and only while
    // its note is still this holder's: a PC that took it over on a share holds it by its note.
    // That PC waits to use what the file guards until this run has stopped: the mark, in a file
    // of its own, tells it so, by the note it found.
    const std::optional<QByteArray> note = NoteAt(m_path);
    if (note == m_note)
        ::unlink(QFile::encodeName(m_path).constData());
    else if (note && !note->isEmpty() && !m_note.isEmpty())
        WriteStoppedMark(*note);
    ::close(m_fd);
    m_fd = -1;
    m_replacedNote.clear();
}

void LockFile::WriteStoppedMark(const QByteArray &takersNote) const
{
    const int fd = ::open(QFile::encodeName(StoppedMarkPath()).constData(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return; // the taker waits for its bound instead
    [[maybe_unused]] const ssize_t written
        = ::write(fd, takersNote.constData(), size_t(takersNote.size()));
    ::fsync(fd);
    ::close(fd);
}

QString LockFile::StoppedMarkPath() const
{
    return m_path + QStringLiteral(".stopped");
}

bool LockFile::OnShare() const
{
    return IsHeld() && OnSharedFileSystem(m_fd);
}

} // namespace vexa::platform
