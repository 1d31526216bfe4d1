#pragma once

#include <QString>

namespace vexa::platform {

// A lock file held through file locks of the operating system for as long as this object holds
// it. The kernel lets go of a file lock when the holding process ends, however it ends, so a file
// that no process holds a lock on is free whatever process ID it names: a program killed in a
// container (whose next program gets the same ID) or one whose ID another program now has blocks
// no start. Qt's QLockFile holds the same file lock (flock) while locked, so either kind of holder
// keeps the other out.
//
// Beside flock the holder takes a POSIX write lock on the whole file (fcntl, of the open file, so
// that two objects in one process keep each other out too). Network file systems carry one or the
// other to the server, depending on how they are mounted.
//
// Some shares carry neither: each PC keeps its locks to itself (NFS with local_lock or nolock,
// some SMB set-ups, FUSE file systems). On a network or FUSE file system a file whose note names
// another PC (by host name and machine ID, PcIdentity) is therefore not taken: that PC may run.
// Its user is asked whether that PC is off (TakingOver). On a local disk the file lock alone
// decides, whatever the note names, so a renamed PC or a container made anew is not kept out by
// its own left-over file.
//
// A PC taken over while it still runs finds its note replaced (KeepsItsNote) and stops; so does a
// clone of this PC, whose note names this PC. A taker on a share therefore waits before it uses
// what the file guards, until the run it replaced has stopped: that run, letting go, leaves a mark
// in a file of its own (ReplacedRunHasStopped), never in the lock file, whose note its taker
// compares; a PC that is switched off leaves none, and the taker's wait has a bound.
//
// Taking is race-free: two starts at once never both hold it. A holder removes the file only while
// it still holds the file lock and the note is still its own, and a taker holds only a file still
// at its path.
class LockFile
{
public:
    enum class Result
    {
        Held,           // this object holds it
        HeldElsewhere,  // another holder (another process, or another object here) holds it
        NamedElsewhere, // on a shared file system, another PC's note and no lock seen (OtherPc)
        Failed,         // the file cannot be made or locked (see ErrorText)
    };

    // While one lives, files on a shared file system whose note names that PC are taken: the user
    // said it is off. For the whole process, so the database's lock, taken on a thread of its own,
    // goes by it as well.
    class TakingOver
    {
    public:
        explicit TakingOver(QString pc);
        ~TakingOver();
        TakingOver(const TakingOver &) = delete;
        TakingOver &operator=(const TakingOver &) = delete;

    private:
        QString m_pc;
    };

    explicit LockFile(QString path);
    ~LockFile(); // lets go
    LockFile(const LockFile &) = delete;
    LockFile &operator=(const LockFile &) = delete;

    Result TryLock();
    // Whether the note in the file is still the one this holder wrote. On a shared file system
    // another PC may have taken the file over (its user said this PC is off) and written its own:
    // false then, and OtherPc() names that PC.
    bool KeepsItsNote();
    // Removes the file, unless another holder's note stands in it, and lets go of it; where one
    // does, marks that this run has stopped for that holder.
    void Unlock();
    // Held on a share over the note of a run that may still use the file (not a run of this PC
    // in this boot whose process has ended): its PC may not have stopped yet.
    bool IsReplacing() const { return !m_replacedNote.isEmpty(); }
    // The host name the replaced note names.
    QString ReplacedPc() const;
    // Whether the replaced run has let go of the file, as its mark says; the mark is then
    // removed and this holder replaces nobody any more.
    bool ReplacedRunHasStopped();
    // Whether the note this process wrote in the lock file at the path, while it holds it on a
    // share, still stands there: a writer on a share asks it before each change that must be the
    // holder's alone, as a PC that woke from sleep may find another PC's note there before its
    // next check. True where this process holds no such file, or the file lies on a local disk.
    static bool NoteStands(const QString &path);
    bool IsHeld() const { return m_fd >= 0; }
    // Whether the held file lies on a network or FUSE file system, where another PC may take it
    // over.
    bool OnShare() const;
    QString Path() const { return m_path; }
    // Why the last TryLock failed.
    QString ErrorText() const { return m_error; }
    // The PC named by the file the last TryLock found NamedElsewhere, or whose note replaced
    // this holder's (its host name).
    QString OtherPc() const { return m_otherPc; }

    // The PC whose note a TryLock would find NamedElsewhere now (taken over or not), without
    // taking anything; empty when there is none.
    static QString OtherPcNamedIn(const QString &path);

private:
    QString StoppedMarkPath() const;
    void WriteStoppedMark(const QByteArray &takersNote) const;

    QString m_path;
    int m_fd = -1;
    QString m_error;
    QString m_otherPc;
    QByteArray m_note;         // as this holder wrote it; empty where it could not be written
    QByteArray m_replacedNote; // the note it wrote over (IsReplacing)
};

} // namespace vexa::platform
