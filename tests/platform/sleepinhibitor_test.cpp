// While the program runs the machine must not go to sleep: a sleeping PC neither reads its modems
// nor sends what is queued. The lock must also end when the program does, or the machine never
// sleeps again. A stand-in for systemd-inhibit records how it was called and runs the command as
// the real one does once logind holds the lock.
#include "platform/sleepinhibitor.h"
#include "support/tempdatafolder.h"
#include "support/waituntil.h"

#include <QFile>
#include <gtest/gtest.h>

using vexa::platform::SleepInhibitor;

namespace {

QString Script(const vexa::test::TempDataFolder &folder, const QByteArray &body)
{
    const QString path = folder.File("systemd-inhibit");
    folder.WriteFile("systemd-inhibit", "#!/bin/sh\n" + body);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

} // namespace

TEST(SleepInhibitor, HoldsALogindSleepLockUntilReleased)
{
    vexa::test::TempDataFolder folder;
    // Records the arguments, runs the command (the last argument) and notes when it ended.
    const QString program = Script(folder, "printf '%s\\n' \"$@\" > \"$0.args\"\n"
                                           "while [ $# -gt 1 ]; do shift; done\n"
                                           "\"$1\"\n"
                                           "echo ended > \"$0.ended\"\n");
    SleepInhibitor inhibitor(program);
    QString reason;
    ASSERT_TRUE(inhibitor.Acquire("Vexa", "Sending and receiving SMS", reason))
        << reason.toStdString();
    EXPECT_TRUE(inhibitor.IsHeld());
    EXPECT_EQ(
        folder.ReadFile("systemd-inhibit.args"),
        "--what=sleep:idle\n--who=Vexa\n--why=Sending and receiving SMS\n--mode=block\ncat\n");
    EXPECT_FALSE(QFile::exists(folder.File("systemd-inhibit.ended"))) << "held until released";
    inhibitor.Release();
    EXPECT_FALSE(inhibitor.IsHeld());
    EXPECT_EQ(folder.ReadFile("systemd-inhibit.ended"), "ended\n") << "the command ended with it";
}

TEST(SleepInhibitor, SaysWhyWhenNoLockCanBeTaken)
{
    vexa::test::TempDataFolder folder;
    struct Case
    {
        const char *name;
        QString program;
        const char *reasonHolds;
    };
    const Case cases[] = {
        {"logind refuses or is absent",
         Script(folder, "echo 'Failed to connect to bus: No such file or directory' >&2\nexit 1\n"),
         "ended without taking the lock: Failed to connect to bus"},
        {"no such program", folder.File("missing/systemd-inhibit"), "cannot be run"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SleepInhibitor inhibitor(c.program);
        QString reason;
        EXPECT_FALSE(inhibitor.Acquire("Vexa", "test", reason));
        EXPECT_FALSE(inhibitor.IsHeld());
        EXPECT_TRUE(reason.contains(c.reasonHolds)) << reason.toStdString();
    }
}
