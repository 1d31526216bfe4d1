// The lock file a program holds while it runs. The operating system's file locks decide: a file
// left behind by a program that was killed blocks nobody, whatever process it names (this one, or
// a live one that got the same process ID), and two takers at once never both hold it. On a
// network or FUSE file system, whose locks may stay on each PC, a file naming another PC is left to
// that PC unless the user said it is off, and a holder whose note another PC replaced leaves the
// file to it.
#include "platform/lockfile.h"
#include "platform/sharedfilesystem.h"
#include "support/bindfsmount.h"
#include "support/posixlock.h"
#include "support/qtlockfile.h"
#include "support/tempdatafolder.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QSysInfo>
#include <atomic>
#include <csignal>
#include <gtest/gtest.h>
#include <iostream>
#include <optional>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using vexa::platform::FileSystemKindForTests;
using vexa::platform::LockFile;
using Result = LockFile::Result;

extern char **environ;

namespace {

mode_t Mode(const QString &path)
{
    struct stat info
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 0777 : 0;
}

} // namespace

TEST(LockFile, AFileNoProcessHoldsIsTakenWhateverProcessItNames)
{
    vexa::test::TempDataFolder folder;
    const QString path = folder.File("Vexa.lock");
    const std::pair<const char *, QByteArray> leftOvers[] = {
        {"this process, as Qt writes it",
         vexa::test::QtLockFileNaming(::getpid(), program_invocation_short_name, folder.Path())},
        {"a live process", "1\nvexa\n" + QSysInfo::machineHostName().toUtf8() + "\n"},
        {"nothing", ""},
    };
    for (const auto &[what, contents] : leftOvers) {
        SCOPED_TRACE(what);
        folder.WriteFile("Vexa.lock", contents);
        ASSERT_TRUE(
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
        LockFile lock(path);
        ASSERT_EQ(lock.TryLock(), Result::Held);
        EXPECT_EQ(Mode(path), 0600u);
        EXPECT_TRUE(
            folder.ReadFile("Vexa.lock").startsWith(QByteArray::number(::getpid()).append('\n')));
        lock.Unlock();
        EXPECT_FALSE(QFile::exists(path));
    }
}

// Qt's QLockFile holds the same file lock, so either kind keeps the other out; a file in a
// folder that does not exist cannot be taken, and says why.
TEST(LockFile, IsHeldByOneHolderAtATime)
{
    vexa::test::TempDataFolder folder;
    const QString path = folder.File("VexaMain.db.lock");
    {
        QLockFile qtHolder(path);
        ASSERT_TRUE(qtHolder.tryLock(0));
        EXPECT_EQ(LockFile(path).TryLock(), Result::HeldElsewhere);
    }
    LockFile holder(path);
    ASSERT_EQ(holder.TryLock(), Result::Held);
    EXPECT_EQ(LockFile(path).TryLock(), Result::HeldElsewhere);
    QLockFile qtTaker(path);
    EXPECT_FALSE(qtTaker.tryLock(0));
    holder.Unlock();
    EXPECT_EQ(LockFile(path).TryLock(), Result::Held);

    LockFile nowhere(folder.File("missing/Vexa.lock"));
    EXPECT_EQ(nowhere.TryLock(), Result::Failed);
    EXPECT_FALSE(nowhere.ErrorText().isEmpty());
}

// Takers that keep taking and letting go, each through its own opening of the file as separate
// programs would: one that opened the file just before its holder removed it must not hold that
// removed file while another holds the new one.
TEST(LockFile, TakersAtOnceNeverHoldItTogether)
{
    vexa::test::TempDataFolder folder;
    const QString path = folder.File("Vexa.lock");
    folder.WriteFile("Vexa.lock", "12345\nvexa\n"); // left by a program that was killed
    std::atomic<int> inside{0}, overlaps{0}, taken{0};
    std::vector<std::thread> takers;
    for (int t = 0; t < 8; ++t)
        takers.emplace_back([&] {
            for (int attempt = 0; attempt < 1000; ++attempt) {
                LockFile lock(path);
                if (lock.TryLock() != Result::Held)
                    continue;
                ++taken;
                if (++inside != 1)
                    ++overlaps;
                std::this_thread::yield();
                --inside;
            }
        });
    for (std::thread &taker : takers)
        taker.join();
    EXPECT_EQ(overlaps, 0);
    EXPECT_GT(taken, 0);
}

// A program started while the lock is held (a rule's program) gets no hold on the file: it would
// keep the lock after the program that took it was killed.
TEST(LockFile, AProgramStartedByItsHolderDoesNotInheritIt)
{
    vexa::test::TempDataFolder folder;
    LockFile lock(folder.File("Vexa.lock"));
    ASSERT_EQ(lock.TryLock(), Result::Held);
    pid_t child = 0;
    char sleep[] = "sleep", seconds[] = "60";
    char *arguments[] = {sleep, seconds, nullptr};
    ASSERT_EQ(::posix_spawnp(&child, "sleep", nullptr, nullptr, arguments, environ), 0);
    QStringList open;
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(child));
    for (const QString &fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        open << QFile::symLinkTarget(fds.filePath(fd));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_FALSE(open.isEmpty()) << "the child's open files were not read";
    EXPECT_FALSE(open.contains(lock.Path())) << open.join(' ').toStdString();
}

// Shares that carry POSIX locks to their server, but not flock (NFS with local_lock=flock), keep a
// holder on another PC out only through such a lock: the holder takes one, and a taker finds one.
TEST(LockFile, APosixLockOfAnotherProcessKeepsItOutAndItsHolderKeepsOthersOut)
{
    vexa::test::TempDataFolder folder;
    const QString path = folder.File("VexaMain.db.lock");
    folder.WriteFile("VexaMain.db.lock", "");
    {
        vexa::test::LockedByAnotherProcess other(path);
        ASSERT_TRUE(other.IsHeld());
        LockFile lock(path);
        EXPECT_EQ(lock.TryLock(), Result::HeldElsewhere);
        EXPECT_TRUE(QFile::exists(path)) << "a taker that did not hold it removed it";
    }
    LockFile holder(path);
    ASSERT_EQ(holder.TryLock(), Result::Held);
    EXPECT_FALSE(vexa::test::AnotherProcessCanLock(path));
}

// The note names the PC a lock file was taken on, by host name and machine ID. On a shared file
// system a file naming another PC that no lock is seen on is left as it is, unless the user said
// that PC is off; a note naming this PC, or any note on a local disk, is taken as before (a renamed
// PC, a container made anew). PCs cloned from one image, or left on a maker's default name, share
// a host name, and their machine IDs tell them apart; a note without one (an older version's, or a
// PC's that has none) names another PC.
TEST(LockFile, OnASharedFileSystemANoteNamingAnotherPcIsLeftToThatPc)
{
    vexa::test::TempDataFolder folder;
    const QString path = folder.File("Vexa.lock");
    const QByteArray thisPc = QSysInfo::machineHostName().toUpper().toUtf8();
    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    const QByteArray id = QSysInfo::machineUniqueId();
    struct Case
    {
        const char *what;
        bool shared;
        QByteArray note;
        const char *takingOver; // the PC the user said is off
        bool lockedElsewhere;   // another process holds a POSIX lock on it
        const char *asked;      // the PC a start asks about before taking anything
        Result result;
        const char *otherPc;
    };
    std::vector<Case> cases = {
        {"another PC on a share", true, "4242\nvexa\ntill-9\n", "", false, "till-9",
         Result::NamedElsewhere, "till-9"},
        {"another PC as QLockFile writes it", true, "4242\nvexa\ntill-9\nab12\ncd34\n", "till-2",
         false, "till-9", Result::NamedElsewhere, "till-9"},
        {"another PC the user said is off", true, "4242\nvexa\ntill-9\n", "TILL-9", false, "till-9",
         Result::Held, ""},
        {"another PC on a local disk", false, "4242\nvexa\ntill-9\n", "", false, "", Result::Held,
         ""},
        // Without a machine ID in the note this PC cannot tell it from its own.
        {"this PC's name on a share, in an older version's note", true,
         "4242\nvexa\n" + thisPc + "\n", "", false, thisPc.constData(), Result::NamedElsewhere,
         thisPc.constData()},
        {"this PC's name on a share without a machine ID (an image prepared for cloning)", true,
         "4242\nvexa\n" + host + "\n\nboot\n", "", false, host.constData(), Result::NamedElsewhere,
         host.constData()},
        {"no PC on a share", true, "4242\nvexa\n", "", false, "", Result::Held, ""},
        {"another PC whose lock is seen", true, "4242\nvexa\ntill-9\n", "", true, "",
         Result::HeldElsewhere, ""},
    };
    const QByteArray otherId = "0123456789abcdef0123456789abcdef";
    if (!id.isEmpty()) {
        const QByteArray otherPcOfThisName = "4242\nvexa\n" + host + "\n" + otherId + "\nboot\n";
        cases.insert(
            cases.end(),
            {
                {"another PC of this name", true, otherPcOfThisName, "", false, host.constData(),
                 Result::NamedElsewhere, host.constData()},
                {"another PC of this name the user said is off", true, otherPcOfThisName,
                 host.constData(), false, host.constData(), Result::Held, ""},
                {"this PC by name and machine ID", true,
                 "4242\nvexa\n" + host + "\n" + id + "\nboot\n", "", false, "", Result::Held, ""},
                {"a PC of another name with this machine ID (a renamed clone)", true,
                 "4242\nvexa\ntill-9\n" + id + "\nboot\n", "", false, "till-9",
                 Result::NamedElsewhere, "till-9"},
            });
    } else {
        std::cout << "This machine has no machine ID: PCs of one name are not told apart here\n";
    }
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        folder.WriteFile("Vexa.lock", c.note);
        const FileSystemKindForTests kind(c.shared);
        std::optional<LockFile::TakingOver> takingOver;
        if (*c.takingOver)
            takingOver.emplace(c.takingOver);
        std::optional<vexa::test::LockedByAnotherProcess> other;
        if (c.lockedElsewhere) {
            other.emplace(path);
            ASSERT_TRUE(other->IsHeld());
        }
        EXPECT_EQ(LockFile::OtherPcNamedIn(path), QString(c.asked));
        LockFile lock(path);
        ASSERT_EQ(lock.TryLock(), c.result);
        EXPECT_EQ(lock.OtherPc(), QString(c.otherPc));
        if (c.result == Result::Held) {
            EXPECT_TRUE(
                folder.ReadFile("Vexa.lock").contains(QByteArray("\n" + host + "\n" + id + "\n")));
            lock.Unlock();
        } else {
            EXPECT_EQ(folder.ReadFile("Vexa.lock"), c.note) << "the other PC's note was touched";
        }
    }
}

// A PC that cannot see the holder's lock took the file over on a share and wrote its note over
// the holder's: the holder finds it replaced, and its Unlock leaves the file to that PC. A note
// this holder cannot tell from its own is its own; a file gone or read empty names nobody else.
TEST(LockFile, AHolderWhoseNoteAnotherReplacedFindsItSoAndLeavesTheFile)
{
    vexa::test::TempDataFolder folder;
    const QString path = folder.File("VexaMain.db.lock");
    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    enum class Then
    {
        Kept,
        Replaced,
        Removed,
    };
    const struct
    {
        const char *what;
        Then then;
        QByteArray note; // written over the holder's
        bool keeps;
        QByteArray otherPc;
    } cases[] = {
        {"its own note", Then::Kept, "", true, ""},
        {"another PC's note", Then::Replaced, "4242\nvexa\ntill-9\n", false, "till-9"},
        {"a clone's note: this PC's name and machine ID, another process", Then::Replaced,
         "4242\nvexa\n" + host + "\n" + QSysInfo::machineUniqueId() + "\nboot\n", false, host},
        {"an empty file, as a new one before its note", Then::Replaced, "", true, ""},
        {"no file", Then::Removed, "", true, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        LockFile holder(path);
        ASSERT_EQ(holder.TryLock(), Result::Held);
        if (c.then == Then::Replaced) {
            folder.WriteFile("VexaMain.db.lock", c.note);
        } else if (c.then == Then::Removed) {
            ASSERT_TRUE(QFile::remove(path));
        }
        EXPECT_EQ(holder.KeepsItsNote(), c.keeps);
        EXPECT_EQ(holder.OtherPc(), QString(c.otherPc));
        holder.Unlock();
        if (c.then == Then::Kept) {
            EXPECT_FALSE(QFile::exists(path)) << "its own file was left";
        } else if (c.then == Then::Replaced) {
            EXPECT_TRUE(QFile::exists(path)) << "another's file was removed";
            EXPECT_EQ(folder.ReadFile("VexaMain.db.lock"), c.note) << "another's note was touched";
        }
        QFile::remove(path);
    }
}

// Where FUSE is present: the file system's own kind, through statfs. Two mounts of one folder see
// one file, and neither sees the other's locks: the note is what keeps a second PC out.
TEST(LockFile, TwoMountsOfAFuseFolderSeeNoLockOfEachOtherButTheNote)
{
    vexa::test::TempDataFolder folder;
    const vexa::test::BindfsMount first(folder.Path()), second(folder.Path());
    if (!first.IsMounted() || !second.IsMounted())
        GTEST_SKIP() << (first.IsMounted() ? second : first).WhyNot().toStdString();
    folder.WriteFile("Vexa.lock", "4242\nvexa\ntill-9\n");
    EXPECT_EQ(LockFile::OtherPcNamedIn(first.File("Vexa.lock")), "till-9");
    EXPECT_TRUE(LockFile::OtherPcNamedIn(folder.File("Vexa.lock")).isEmpty())
        << "the folder itself, on a local disk, taken for a share";
    ASSERT_TRUE(QFile::remove(first.File("Vexa.lock"))); // through the mount, which caches names

    LockFile holder(first.File("Vexa.lock"));
    ASSERT_EQ(holder.TryLock(), Result::Held) << holder.ErrorText().toStdString();
    // As a PC of another name wrote it.
    QFile note(first.File("Vexa.lock"));
    ASSERT_TRUE(note.open(QIODevice::WriteOnly | QIODevice::Truncate));
    note.write("4242\nvexa\ntill-9\n");
    note.close();
    LockFile taker(second.File("Vexa.lock"));
    EXPECT_EQ(taker.TryLock(), Result::NamedElsewhere);
    EXPECT_EQ(taker.OtherPc(), "till-9");
    // The holder reads that note through its own mount, and leaves the file to that PC.
    EXPECT_FALSE(holder.KeepsItsNote());
    EXPECT_EQ(holder.OtherPc(), "till-9");
    holder.Unlock();
    EXPECT_EQ(folder.ReadFile("Vexa.lock"), "4242\nvexa\ntill-9\n");
}

// On a share, a taker that wrote its note over that of a run which may still use the file
// (another PC's the user said is off, a clone's, this PC's from another boot, a live process's)
// replaces that run until the run says it stopped: its Unlock, finding another's note, leaves a
// mark in a file of its own with the note it found. Only a run of this PC in this boot whose
// process is gone, an empty file, or any file on a local disk is replaced by nobody.
TEST(LockFile, ATakerOnAShareReplacesTheRunWhoseNoteItFoundUntilThatRunMarksItStopped)
{
    vexa::test::TempDataFolder folder;
    const QString path = folder.File("VexaMain.db.lock");
    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    const QByteArray id = QSysInfo::machineUniqueId();
    const QByteArray boot = QSysInfo::bootUniqueId();
    const QByteArray live = QByteArray::number(::getpid());
    const struct
    {
        const char *what;
        bool shared;
        QByteArray note;
        bool replacing;
        QByteArray replacedPc;
    } cases[] = {
        {"another PC the user said is off", true, "4242\nvexa\ntill-9\nab12\nboot\n", true,
         "till-9"},
        {"a clone: this PC's name and machine ID, another boot", true,
         "4242\nvexa\n" + host + "\n" + id + "\nanother-boot\n", true, host},
        {"a live process of this PC and boot", true,
         live + "\nvexa\n" + host + "\n" + id + "\n" + boot + "\n0\n", true, host},
        {"a process of this PC and boot that is gone", true,
         "999999999\nvexa\n" + host + "\n" + id + "\n" + boot + "\n", id.isEmpty(),
         id.isEmpty() ? host : ""},
        {"an empty file", true, "", false, ""},
        {"another PC on a local disk", false, "4242\nvexa\ntill-9\nab12\nboot\n", false, ""},
    };
    const LockFile::TakingOver off("till-9");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        folder.WriteFile("VexaMain.db.lock", c.note);
        const FileSystemKindForTests kind(c.shared);
        LockFile taker(path);
        ASSERT_EQ(taker.TryLock(), Result::Held);
        EXPECT_EQ(taker.IsReplacing(), c.replacing);
        EXPECT_EQ(taker.ReplacedPc(), QString(c.replacedPc));
        if (c.replacing) {
            EXPECT_FALSE(taker.ReplacedRunHasStopped());
            // The replaced run's mark, naming another take, is no answer to this one.
            folder.WriteFile("VexaMain.db.lock.stopped", c.note);
            EXPECT_FALSE(taker.ReplacedRunHasStopped());
            folder.WriteFile("VexaMain.db.lock.stopped", folder.ReadFile("VexaMain.db.lock"));
            EXPECT_TRUE(taker.ReplacedRunHasStopped());
            EXPECT_FALSE(taker.IsReplacing());
            EXPECT_FALSE(QFile::exists(path + ".stopped")) << "the mark was left";
        }
        taker.Unlock();
    }

    // The replaced side: a holder whose note another's replaced marks, as it lets go, that it
    // has stopped, with the note it found; the lock file stays the other's.
    const FileSystemKindForTests shared(true);
    LockFile holder(path);
    ASSERT_EQ(holder.TryLock(), Result::Held);
    const QByteArray takers = "4242\nvexa\ntill-9\nab12\nboot\n7\nf00d\n";
    folder.WriteFile("VexaMain.db.lock", takers);
    holder.Unlock();
    EXPECT_EQ(folder.ReadFile("VexaMain.db.lock"), takers);
    EXPECT_EQ(folder.ReadFile("VexaMain.db.lock.stopped"), takers);
}

// The file's counterpart of the server's check before each take from the send queue: this
// process's note still stands in a lock file it holds on a share. A file on a local disk, one
// this process does not hold, or one that reads empty for a moment names nobody else.
TEST(LockFile, ItsNoteStandsUntilAnotherPcsReplacesItOnAShare)
{
    vexa::test::TempDataFolder folder;
    const QString path = folder.File("VexaMain.db.lock");
    EXPECT_TRUE(LockFile::NoteStands(path)) << "not held here";
    for (const bool shared : {true, false}) {
        SCOPED_TRACE(shared ? "on a share" : "on a local disk");
        const FileSystemKindForTests kind(shared);
        LockFile holder(path);
        ASSERT_EQ(holder.TryLock(), Result::Held);
        EXPECT_TRUE(LockFile::NoteStands(path));
        folder.WriteFile("VexaMain.db.lock", "");
        EXPECT_TRUE(LockFile::NoteStands(path));
        folder.WriteFile("VexaMain.db.lock", "4242\nvexa\ntill-9\nab12\nboot\n");
        EXPECT_EQ(LockFile::NoteStands(path), !shared);
        holder.Unlock();
        EXPECT_TRUE(LockFile::NoteStands(path)) << "let go of";
        QFile::remove(path);
        QFile::remove(path + ".stopped");
    }
}

// Through two mounts that see no lock of each other, as on two PCs: a taker that cannot tell the
// holder's note from its own (here the same process, as a clone of a running PC) takes the file,
// and replaces the holder until the holder, finding its note replaced, lets go and marks that it
// has stopped.
TEST(LockFile, ThroughTwoMountsATakerWaitsForTheHolderItReplacedToMarkItStopped)
{
    vexa::test::TempDataFolder folder;
    const vexa::test::BindfsMount first(folder.Path()), second(folder.Path());
    if (!first.IsMounted() || !second.IsMounted())
        GTEST_SKIP() << (first.IsMounted() ? second : first).WhyNot().toStdString();
    LockFile holder(first.File("VexaMain.db.lock"));
    ASSERT_EQ(holder.TryLock(), Result::Held) << holder.ErrorText().toStdString();
    EXPECT_FALSE(holder.IsReplacing());
    LockFile taker(second.File("VexaMain.db.lock"));
    ASSERT_EQ(taker.TryLock(), Result::Held) << taker.ErrorText().toStdString();
    EXPECT_TRUE(taker.IsReplacing());
    EXPECT_FALSE(taker.ReplacedRunHasStopped());
    EXPECT_TRUE(LockFile::NoteStands(second.File("VexaMain.db.lock")));
    EXPECT_FALSE(LockFile::NoteStands(first.File("VexaMain.db.lock")));
    EXPECT_FALSE(holder.KeepsItsNote());
    holder.Unlock();
    EXPECT_TRUE(taker.ReplacedRunHasStopped());
    EXPECT_FALSE(taker.IsReplacing());
    taker.Unlock();
    EXPECT_FALSE(QFile::exists(folder.File("VexaMain.db.lock")));
}
