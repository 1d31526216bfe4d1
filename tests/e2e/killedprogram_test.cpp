// The program killed the way a shop's PC dies (SIGKILL: no shutdown runs) while it sends, then
// started again on the same data folder and the same (simulated) modem. Whatever the moment of
// the kill, each SMS goes on the air at most once and each number of an accepted job ends with
// exactly one row in the transaction log: sent, failed, or "unconfirmed" when the modem may have
// sent it while the program died.
#include "eim/queueitems.h"
#include "eim/sendqueue.h"
#include "modemsim/modemsimulator.h"
#include "platform/database.h"
#include "support/tempdatafolder.h"
#include "support/waituntil.h"

#include <QDir>
#include <QProcess>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <map>

using vexa::platform::Database;
using vexa::test::WaitUntil;
using namespace std::chrono_literals;

namespace {

constexpr std::chrono::seconds ProgramDeadline{60};
constexpr int JobSize = 30;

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
        m_folder.WriteFile("EIM.ini", "[General]\nSupportPDU=1\n[GSMTerminal]\nCheckSignal=0\n"
                                      "[ExtInterface]\nNumOfEI=1\n[EINames]\n"
                                      "EI1=GSMTerminalManager\n[SerialPorts]\nCOM1="
                                          + m_modem.DevicePath().toUtf8() + "\n");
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

    void Start()
    {
        m_program = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_program->setProcessEnvironment(environment);
        m_program->setWorkingDirectory(QDir::tempPath());
        m_program->start(QStringLiteral(VEXA_PROGRAM), {QStringLiteral("--data"), m_folder.Path()});
        ASSERT_TRUE(m_program->waitForStarted());
    }
    // SIGKILL, or SIGTERM (the shutdown runs).
    void Stop(bool kill)
    {
        if (!m_program)
            return;
        if (kill)
            m_program->kill();
        else
            m_program->terminate();
        EXPECT_TRUE(m_program->waitForFinished(int(ProgramDeadline.count()) * 1000));
        m_program.reset();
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
    std::unique_ptr<QProcess> m_program;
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
