// The program killed the way a shop's PC dies (SIGKILL: no shutdown runs) while it sends, then
// started again on the same data folder and the same (simulated) modem. Whatever the moment of
// the kill, each SMS goes on the air at most once and each number of an accepted job ends with
// exactly one row in the transaction log: sent, failed, or "unconfirmed" when the modem may have
// sent it while the program died. The same holds for a stop (SIGTERM) while the disk takes no
// writes, which must also end the program in time.
#include "eim/queueitems.h"
#include "programonmodem.h"
#include "queuedoffers.h"
#include "support/backend.h"

#include <QFileInfo>
#include <csignal>
#include <sys/resource.h>

using vexa::platform::Database;
using vexa::test::WaitUntil;

namespace {

constexpr int JobSize = 30;
// A stop ends the program within this: the interfaces' stop and their sends' grace, with room for
// a loaded machine.
constexpr std::chrono::milliseconds ShutdownTime
    = vexa::test::AnswerWithin(std::chrono::seconds(10));

class KilledProgramTest : public vexa::test::ProgramOnModem
{
protected:
    KilledProgramTest() : ProgramOnModem(SlowSends)
    {
        // An accepted job of JobSize numbers, as the terminal manager stores it.
        EXPECT_TRUE(CSendQueue::EnsureTable());
        std::vector<SMS_ITEM> items;
        for (int i = 0; i < JobSize; ++i) {
            SMS_ITEM item;
            item.Message = QStringLiteral("Reminder %1").arg(i);
            item.Numbers = {Number(i)};
            items.push_back(item);
        }
        EXPECT_TRUE(CSendQueue::Add(QStringLiteral("GSMTerminalManager"), items));
        Database::CloseThreadConnections();
    }

    static QString Number(int i) { return QStringLiteral("+4570%1").arg(i, 6, 10, QChar('0')); }

    // After the restart every number gets its one row and the queue empties; no SMS went out
    // twice, and every SMS on the air has a row that says sent or unconfirmed.
    void ExpectEachNumberSettledOnce()
    {
        QStringList numbers;
        for (int i = 0; i < JobSize; ++i)
            numbers << Number(i);
        ExpectEachSettledOnce(numbers);
    }
};

class KilledWhileSending : public KilledProgramTest, public ::testing::WithParamInterface<int>
{
};

} // namespace

// Killed after N SMS went on the air: early in the job and half-way through it.
TEST_P(KilledWhileSending, EachSmsGoesOutAtMostOnceAndEachNumberHasOneRow)
{
    LaunchProgram();
    ASSERT_TRUE(WaitUntil([&] { return SentCount() >= GetParam(); }, ProgramDeadline))
        << m_folder.DebugLog().right(3000).toStdString();
    KillProgram();
    const int beforeRestart = SentCount();
    ASSERT_LT(beforeRestart, JobSize) << "the kill came too late to show anything";
    LaunchProgram();
    ExpectEachNumberSettledOnce();
    EXPECT_GT(SentCount(), beforeRestart) << "the rest of the job went out after the restart";
}

INSTANTIATE_TEST_SUITE_P(AfterN, KilledWhileSending, ::testing::Values(4, 15),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return "After" + std::to_string(info.param) + "OnTheAir";
                         });

// Killed while it starts, as the modem is being found: nothing was sent, so the whole job goes
// out once after the restart.
TEST_F(KilledProgramTest, KilledDuringStartUpSendsTheWholeJobOnceAfterTheRestart)
{
    LaunchProgram();
    ASSERT_TRUE(WaitUntil([&] { return !m_modem.CommandLines().isEmpty(); }, ProgramDeadline));
    KillProgram();
    ASSERT_EQ(SentCount(), 0);
    LaunchProgram();
    ExpectEachNumberSettledOnce();
    EXPECT_EQ(SentCount(), JobSize);
}

// The data disk stops taking writes while the program sends (full, or turned read-only as a
// failing disk does): every write that would grow a file fails, as on a full disk. A stop then
// still ends the program within the shutdown time; what it could not record is left to the send
// queue, so after the disk is mended and the program started again every number has its one row.
TEST_F(KilledProgramTest, AStopWhileTheDiskTakesNoWritesEndsInTimeAndTheJobSettlesAfterwards)
{
    LaunchProgram();
    ASSERT_TRUE(WaitUntil([&] { return SentCount() >= 4; }, ProgramDeadline))
        << m_folder.DebugLog().right(3000).toStdString();
    // No file of the program may grow past its present size: the database's write-ahead log is
    // the largest file, and each commit makes it grow.
    const qint64 walSize = QFileInfo(m_folder.File("VexaMain.db-wal")).size();
    ASSERT_GT(walSize, 0);
    struct rlimit limit
    {
    };
    ASSERT_EQ(0, ::prlimit(pid_t(m_program.Pid()), RLIMIT_FSIZE, nullptr, &limit));
    limit.rlim_cur = rlim_t(walSize);
    ASSERT_EQ(0, ::prlimit(pid_t(m_program.Pid()), RLIMIT_FSIZE, &limit, nullptr));
    // The next commit fails, and the sending is held with SMS still queued.
    ASSERT_TRUE(WaitUntil(
        [&] { return m_folder.DebugLog().contains("The transaction log cannot be written"); },
        ProgramDeadline))
        << m_folder.DebugLog().right(3000).toStdString();
    ASSERT_TRUE(m_program.IsRunning()) << "a write past the limit must not end the program";

    EXPECT_TRUE(m_program.Terminate(ShutdownTime))
        << "the stop took longer than " << ShutdownTime.count() << " ms; "
        << m_folder.DebugLog().right(3000).toStdString();
    EXPECT_EQ(0, m_program.ExitCode()) << m_program.StandardError().toStdString();
    ASSERT_LT(SentCount(), JobSize) << "the limit came too late to show anything";
    LaunchProgram();
    ExpectEachNumberSettledOnce();
}

namespace {

// A modem that sends fast, so the program takes several entries at a time ahead of what it puts
// on the air.
class KilledAtFullSpeedTest : public vexa::test::ProgramOnModem,
                              public ::testing::WithParamInterface<vexa::test::Backend>
{
protected:
    static constexpr int FullJob = 300;
    KilledAtFullSpeedTest() : ProgramOnModem(std::chrono::milliseconds(5)) {}
    void SetUp() override { VEXA_USE_BACKEND(GetParam(), m_folder.Path()); }
    static QString Number(int i) { return QStringLiteral("+4571%1").arg(i, 6, 10, QChar('0')); }
    // Entries a modem has taken whose SMS is not on the air yet.
    int TakenAhead() const
    {
        const std::map<QString, int> onAir = OnAir();
        int ahead = 0;
        Database::Select(
            Database::MainSource,
            QStringLiteral("SELECT \"PhoneNum\" FROM \"SendQueue\" WHERE \"State\" <> 0"), {},
            [&](const QSqlQuery &row) {
                ahead += onAir.contains(row.value(0).toString()) ? 0 : 1;
                return true;
            });
        Database::CloseThreadConnections();
        return ahead;
    }
};

} // namespace

// Killed while it sends: what it had taken and not yet put on the air is sent after the restart,
// once. Only the one whose send had begun at the kill may be recorded "unconfirmed" off the air.
TEST_P(KilledAtFullSpeedTest, EveryEntryThatNeverReachedTheModemIsSentOnceAfterTheRestart)
{
    const QStringList numbers = vexa::test::QueueOffers(FullJob, Number);
    Database::CloseThreadConnections();
    LaunchProgram();
    ASSERT_TRUE(WaitUntil([&] { return SentCount() >= 20; }, ProgramDeadline))
        << m_folder.DebugLog().right(3000).toStdString();
    // Stopped where it holds at least two taken ahead of what is on the air, then killed there:
    // at most one of them can be the send under way. A busy machine may slow the program to one
    // at a time, or let it finish first: it is killed where it stands then, and still loses
    // nothing.
    const pid_t pid = pid_t(m_program.Pid());
    int ahead = 0;
    WaitUntil(
        [&] {
            ::kill(pid, SIGSTOP);
            ahead = TakenAhead();
            if (ahead >= 2 || SentCount() >= FullJob)
                return true;
            ::kill(pid, SIGCONT);
            return false;
        },
        ProgramDeadline / 2);
    KillProgram();
    LaunchProgram();
    ExpectEachSettledOnce(numbers);
    const std::map<QString, int> onAir = OnAir();
    const auto rows = OutgoingRowsByNumber();
    QStringList offTheAir;
    for (const QString &number : numbers)
        if (!onAir.contains(number))
            offTheAir << number + ": " + (rows.count(number) ? rows.at(number).join(", ") : "");
    EXPECT_LE(offTheAir.size(), 1) << ahead << " taken ahead at the kill; never sent: "
                                   << offTheAir.join("; ").toStdString();
}

VEXA_INSTANTIATE_ON_BACKENDS(KilledAtFullSpeedTest);
