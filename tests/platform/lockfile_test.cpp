// The lock file a program holds while it runs. The operating system's file lock decides: a file
// left behind by a program that was killed blocks nobody, whatever process it names (this one, or
// a live one that got the same process ID), and two takers at once never both hold it.
#include "platform/lockfile.h"
#include "support/qtlockfile.h"
#include "support/tempdatafolder.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QSysInfo>
#include <atomic>
#include <csignal>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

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
