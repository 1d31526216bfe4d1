// The program killed the way a shop's PC dies (SIGKILL: no shutdown runs) while it sends, then
// started again on the same data folder and the same (simulated) modem. Whatever the moment of
// the kill, each SMS goes on the air at most once and each number of an accepted job ends with
// exactly one row in the transaction log: sent, failed, or "unconfirmed" when the modem may have
// sent it while the program died. The same holds for a stop (SIGTERM) while the disk takes no
// writes, which must also end the program in time.
#include "childprogram.h"
#include "eim/queueitems.h"
#include "eim/sendqueue.h"
#include "modemsim/modemsimulator.h"
#include "platform/database.h"
#include "support/tempdatafolder.h"
#include "support/waituntil.h"

#include <QFileInfo>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <map>
#include <sys/resource.h>

using vexa::platform::Database;
using vexa::test::WaitUntil;
using namespace std::chrono_literals;

namespace {

constexpr std::chrono::seconds ProgramDeadline{60};
constexpr int JobSize = 30;
// A stop ends the program within this: the interfaces' stop and their sends' grace, with room for
// a loaded machine.
constexpr std::chrono::milliseconds ShutdownTime
    = vexa::test::AnswerWithin(std::chrono::seconds(10));

class KilledProgramTest : public ::testing::Test
{
protected:
    KilledProgramTest()
    {
        QString error;
        EXPECT_TRUE(m_modem.Start(&error)) << error.toStdString();
        // Each send takes a little while on the air, so a kill lands among them.
        m_modem.SetCommandDelay("AT+CMGS", 15ms);
        m_folder.WriteFile("General.ini", "[Debug]\nDebugOn=1\n");
        m_folder.WriteFile("EIM.ini", vexa::test::OneModemEIMIni(m_modem.DevicePath()));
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
    ~KilledProgramTest() override
    {
        Stop(false);
        Database::CloseThreadConnections();
    }

    static QString Number(int i) { return QStringLiteral("+4570%1").arg(i, 6, 10, QChar('0')); }

    void Start() { ASSERT_TRUE(m_program.Start()); }
    // SIGKILL, or SIGTERM (the shutdown runs).
    void Stop(bool kill)
    {
        if (m_program.IsRunning())
            EXPECT_TRUE(kill ? m_program.Kill(ProgramDeadline)
                             : m_program.Terminate(ProgramDeadline));
    }

    int SentCount() const { return int(m_modem.SentMessages().size()); }

    // The outgoing rows by number: "success|reason" each.
    static std::map<QString, QStringList> RowsByNumber()
    {
        std::map<QString, QStringList> rows;
        Database::Select(Database::MainSource,
                         QStringLiteral("SELECT \"PhoneNum\", \"Success\", \"Reason\" FROM "
                                        "\"TransactionRecord\" WHERE \"TransactionType\" = 0"),
                         {}, [&](const QSqlQuery &q) {
                             rows[q.value(0).toString()]
                                 << q.value(1).toString() + "|" + q.value(2).toString();
                             return true;
                         });
        return rows;
    }
    static int QueuedCount()
    {
        int count = -1;
        CSendQueue::Count(QStringLiteral("GSMTerminalManager"), count);
        return count;
    }

    // After the restart every number gets its one row and the queue empties; no SMS went out
    // twice, and every SMS on the air has a row that says sent or unconfirmed.
    void ExpectEachNumberSettledOnce()
    {
        const bool settled = WaitUntil(
            [&] {
                const auto rows = RowsByNumber();
                const bool done = int(rows.size()) == JobSize && QueuedCount() == 0;
                Database::CloseThreadConnections();
                return done;
            },
            ProgramDeadline);
        const auto rows = RowsByNumber();
        Stop(false);
        EXPECT_TRUE(settled) << rows.size() << " numbers with rows, " << QueuedCount()
                             << " queued; " << m_folder.DebugLog().right(3000).toStdString();
        std::map<QString, int> onAir;
        for (const auto &sms : m_modem.SentMessages())
            ++onAir[sms.number];
        for (int i = 0; i < JobSize; ++i) {
            const QString number = Number(i);
            EXPECT_LE(onAir[number], 1) << number.toStdString() << " went out twice";
            const QStringList own = rows.count(number) ? rows.at(number) : QStringList();
            EXPECT_EQ(own.size(), 1)
                << number.toStdString() << ": " << own.join(", ").toStdString();
            if (onAir[number] == 1 && own.size() == 1)
                EXPECT_TRUE(own.front() == "1|" || own.front() == "0|unconfirmed")
                    << number.toStdString() << ": " << own.front().toStdString();
        }
        Database::CloseThreadConnections();
    }

    vexa::test::TempDataFolder m_folder;
    vexa::modemsim::ModemSimulator m_modem;
    vexa::test::ChildProgram m_program{m_folder.Path()};
};

class KilledWhileSending : public KilledProgramTest, public ::testing::WithParamInterface<int>
{
};

} // namespace

// Killed after N SMS went on the air: early in the job and half-way through it.
TEST_P(KilledWhileSending, EachSmsGoesOutAtMostOnceAndEachNumberHasOneRow)
{
    Start();
    ASSERT_TRUE(WaitUntil([&] { return SentCount() >= GetParam(); }, ProgramDeadline))
        << m_folder.DebugLog().right(3000).toStdString();
    Stop(true);
    const int beforeRestart = SentCount();
    ASSERT_LT(beforeRestart, JobSize) << "the kill came too late to show anything";
    Start();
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
    Start();
    ASSERT_TRUE(WaitUntil([&] { return !m_modem.CommandLines().isEmpty(); }, ProgramDeadline));
    Stop(true);
    ASSERT_EQ(SentCount(), 0);
    Start();
    ExpectEachNumberSettledOnce();
    EXPECT_EQ(SentCount(), JobSize);
}

// The data disk stops taking writes while the program sends (full, or turned read-only as a
// failing disk does): every write that would grow a file fails, as on a full disk. A stop then
// still ends the program within the shutdown time; what it could not record is left to the send
// queue, so after the disk is mended and the program started again every number has its one row.
TEST_F(KilledProgramTest, AStopWhileTheDiskTakesNoWritesEndsInTimeAndTheJobSettlesAfterwards)
{
    Start();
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
    Start();
    ExpectEachNumberSettledOnce();
}
