// Received SMS when the shop's PC dies: the program runs as its own process on a simulated modem
// and is killed outright (SIGKILL) while a burst of SMS comes in, then started again. A message
// lost because it waited in memory, one recorded twice because the modem still had it, or rules
// run twice for one SMS are what these tests catch.
#include "platform/inifile.h"
#include "programonmodem.h"
#include "support/backend.h"
#include "support/commitcutproxy.h"
#include "support/pgserver.h"

using vexa::platform::Database;
using vexa::test::WaitUntil;

namespace {

class ReceiveKillTest : public vexa::test::ProgramOnModem
{
protected:
    ReceiveKillTest()
    {
        // Every SMS no rule matches is answered: one reply per SMS whose rules ran.
        m_folder.WriteFile("ARS.ini", "[FitNoRules]\nActive=1\nMsgType=0\nMessage=Thanks\n");
    }

    static QString Text(int i) { return QStringLiteral("burst %1").arg(i); }
    static QString Sender(int i) { return QStringLiteral("+4520%1").arg(i, 6, 10, QChar('0')); }
    void Inject(int from, int to)
    {
        for (int i = from; i <= to; ++i)
            ASSERT_TRUE(
                m_modem.InjectSms({Sender(i), Text(i), vexa::modemsim::Coding::Gsm7, {}, false}));
    }

    // Incoming rows by text, as the program committed them.
    std::map<QString, int> IncomingRows() const
    {
        std::map<QString, int> rows;
        Database::Select(Database::MainSource,
                         QStringLiteral("SELECT \"Message\" FROM \"TransactionRecord\" WHERE "
                                        "\"TransactionType\" = 1"),
                         {}, [&rows](const QSqlQuery &row) {
                             ++rows[row.value(0).toString()];
                             return true;
                         });
        return rows;
    }
    int RowCount() const
    {
        int count = 0;
        for (const auto &[text, rows] : IncomingRows())
            count += rows;
        return count;
    }
    int PendingRules() const
    {
        int count = -1;
        Database::Select(Database::MainSource,
                         QStringLiteral("SELECT COUNT(*) FROM \"RulesPending\""), {},
                         [&count](const QSqlQuery &row) {
                             count = row.value(0).toInt();
                             return false;
                         });
        return count;
    }
    // Every recorded SMS had its rules run and every reply they queued has its row: nothing
    // is left that could still go on the air.
    void WaitUntilSettled()
    {
        ASSERT_TRUE(
            WaitUntil([&] { return PendingRules() == 0 && QueuedCount() == 0; }, ProgramDeadline))
            << PendingRules() << " SMS waiting for their rules, " << QueuedCount()
            << " replies queued; " << m_folder.DebugLog().right(3000).toStdString();
    }
};

} // namespace

// The modem stores each SMS until the program has recorded it: killed after 10 of 50 were
// recorded, the program records every one of the 50 once at its next start (what was read but
// not recorded too), and the modem is left empty. The rules of each SMS run once: one reply row
// per sender (sent, or "unconfirmed" when the modem had it at the kill), none on the air twice.
TEST_F(ReceiveKillTest, KilledDuringABurstOfStoredSmsEachHasOneRow)
{
    constexpr int Burst = 50;
    StartProgram();
    Inject(1, Burst); // more than the SIM holds: the network keeps the rest until there is room
    ASSERT_TRUE(WaitUntil([&] { return RowCount() >= 10; }, ProgramDeadline));
    KillProgram();
    EXPECT_LT(RowCount(), Burst) << "the kill came after the burst";

    StartProgram();
    ASSERT_TRUE(WaitUntil(
        [&] { return RowCount() >= Burst && m_modem.StoredCount() == 0 && PendingRules() == 0; },
        ProgramDeadline))
        << RowCount() << " rows, " << m_modem.StoredCount() << " on the modem, " << PendingRules()
        << " waiting for their rules";
    WaitUntilSettled();
    EndProgram();
    const std::map<QString, int> rows = IncomingRows();
    ASSERT_EQ(rows.size(), size_t(Burst));
    QStringList senders;
    for (int i = 1; i <= Burst; ++i) {
        EXPECT_EQ(rows.at(Text(i)), 1) << Text(i).toStdString();
        senders << Sender(i);
    }
    ExpectOneRowAndAtMostOneSmsEach(senders);
}

// A modem that can only route new messages keeps no copy: each SMS is committed as soon as it
// reaches the program, so a kill loses at most what was still on the line, and nothing is
// recorded twice.
TEST_F(ReceiveKillTest, KilledDuringABurstOfRoutedSmsNoneIsRecordedTwice)
{
    m_modem.SetRouteOnly(true);
    StartProgram();
    Inject(1, 40);
    ASSERT_TRUE(WaitUntil([&] { return RowCount() >= 10; }, ProgramDeadline));
    KillProgram();

    StartProgram();
    Inject(41, 50);
    ASSERT_TRUE(WaitUntil(
        [&] {
            const std::map<QString, int> rows = IncomingRows();
            for (int i = 41; i <= 50; ++i)
                if (rows.count(Text(i)) == 0)
                    return false;
            return true;
        },
        ProgramDeadline));
    WaitUntilSettled();
    EndProgram();
    for (const auto &[text, count] : IncomingRows())
        EXPECT_EQ(count, 1) << text.toStdString();
    for (const auto &[number, replies] : OnAir())
        EXPECT_EQ(replies, 1) << number.toStdString();
}

namespace {

// The program on a PostgreSQL server reached through a proxy that can lose a COMMIT's answer.
class LostCommitTest : public ReceiveKillTest
{
protected:
    void SetUp() override
    {
        VEXA_USE_BACKEND(vexa::test::Backend::PostgreSql, m_folder.Path());
        const int port = m_proxy.Start();
        ASSERT_GT(port, 0);
        ASSERT_TRUE(vexa::platform::IniFile::Write(m_folder.File("General.ini"), "Database",
                                                   "VexaMainPort", QString::number(port)));
        Database::ReloadConfig();
    }

    vexa::test::CommitCutProxy m_proxy{vexa::test::PgServer::Shared().Port()};
};

} // namespace

// The write that stores a received SMS's reply and ends its rules reaches the server, which
// commits it, but the answer is lost with the connection. The program finds the write committed
// instead of running the rules again: one reply.
TEST_F(LostCommitTest, ARulesCommitWhoseAnswerIsLostGivesOneReply)
{
    StartProgram();
    m_proxy.CutAfterCommitFollowing("DELETE FROM \"RulesPending\"");
    Inject(1, 1);
    ASSERT_TRUE(WaitUntil([&] { return m_proxy.Cuts() == 1 && RowCount() == 1; }, ProgramDeadline))
        << m_folder.DebugLog().right(3000).toStdString();
    WaitUntilSettled();
    EndProgram();
    EXPECT_EQ(OnAir()[Sender(1)], 1);
    ExpectOneRowAndAtMostOneSmsEach({Sender(1)});
}
