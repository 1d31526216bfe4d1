// What a run writes of itself for a later run to read: which PC, which boot, which process. A PC
// is told from another of its name only where both know their machine ID; a run of this PC in
// this boot is known to have ended only once its very process is gone.
#include "platform/pcidentity.h"

#include <QFile>
#include <QSysInfo>
#include <csignal>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

using vexa::platform::PcIdentity;

extern char **environ;

namespace {

PcIdentity Pc(const char *host, const char *machineId)
{
    PcIdentity pc;
    pc.host = QString::fromLatin1(host);
    pc.machineId = machineId;
    return pc;
}

// A process that has ended: its ID, and its start while it ran.
PcIdentity EndedProcessHere()
{
    pid_t child = 0;
    char sleep[] = "sleep", seconds[] = "60";
    char *arguments[] = {sleep, seconds, nullptr};
    EXPECT_EQ(::posix_spawnp(&child, "sleep", nullptr, nullptr, arguments, environ), 0);
    PcIdentity ended = PcIdentity::ThisRun();
    ended.pid = child;
    // The start as this process reads it for any process: through the same /proc file.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(child));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray line = stat.readAll();
        ended.processStart
            = line.mid(line.lastIndexOf(')') + 1).simplified().split(' ').value(19).toLongLong();
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    return ended;
}

} // namespace

TEST(PcIdentity, APcIsToldFromAnotherOfItsNameOnlyByAMachineIdBothKnow)
{
    const struct
    {
        PcIdentity a, b;
        bool same;
    } cases[] = {
        {Pc("till-1", "ab12"), Pc("TILL-1", "ab12"), true},
        {Pc("till-1", "ab12"), Pc("till-1", "cd34"), false},
        {Pc("till-1", "ab12"), Pc("till-2", "ab12"), false}, // a clone renamed
        {Pc("till-1", ""), Pc("till-1", "ab12"), false},
        {Pc("till-1", "ab12"), Pc("till-1", ""), false},
        {Pc("till-1", ""), Pc("till-1", ""), false}, // two images prepared for cloning
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(
            QString(c.a.host + "/" + c.a.machineId + " and " + c.b.host + "/" + c.b.machineId)
                .toStdString());
        EXPECT_EQ(c.a.SamePcAs(c.b), c.same);
    }
}

TEST(PcIdentity, ANoteNamesTheRunThatWroteItAndAnOlderOneWhatItHas)
{
    const PcIdentity here = PcIdentity::ThisRun();
    EXPECT_EQ(here.pid, ::getpid());
    EXPECT_GT(here.processStart, 0);
    const PcIdentity read = PcIdentity::FromNote(here.Note());
    EXPECT_EQ(read.host, here.host);
    EXPECT_EQ(read.machineId, here.machineId);
    EXPECT_EQ(read.bootId, here.bootId);
    EXPECT_EQ(read.pid, here.pid);
    EXPECT_EQ(read.processStart, here.processStart);

    const PcIdentity older = PcIdentity::FromNote("4242\nvexa\ntill-9\n");
    EXPECT_EQ(older.host, "till-9");
    EXPECT_TRUE(older.machineId.isEmpty());
    EXPECT_EQ(older.processStart, 0);
}

// Ended here: this PC, this boot, and no process of that ID and start. Every other run may still
// run, or cannot be told apart from one that does.
TEST(PcIdentity, OnlyARunOfThisPcInThisBootWhoseProcessIsGoneHasEndedHere)
{
    if (QSysInfo::machineUniqueId().isEmpty())
        GTEST_SKIP() << "this machine has no machine ID (/etc/machine-id)";
    const PcIdentity ended = EndedProcessHere();
    EXPECT_TRUE(ended.IsEndedRunHere());
    EXPECT_FALSE(PcIdentity::ThisRun().IsEndedRunHere());

    PcIdentity otherBoot = ended;
    otherBoot.bootId = "another-boot";
    PcIdentity noMachineId = ended;
    noMachineId.machineId.clear();
    PcIdentity otherPc = ended;
    otherPc.host = QStringLiteral("till-9");
    // This very process's ID with another start: a process that had the ID before.
    PcIdentity earlierHolderOfThisId = PcIdentity::ThisRun();
    earlierHolderOfThisId.processStart += 1;
    for (const PcIdentity &run : {otherBoot, noMachineId, otherPc})
        EXPECT_FALSE(run.IsEndedRunHere()) << run.Note().toStdString();
    EXPECT_TRUE(earlierHolderOfThisId.IsEndedRunHere());
}
