// Received SMS when the shop's PC dies: the program runs as its own process on a simulated modem
// and is killed outright (SIGKILL) while a burst of SMS comes in, then started again. A message
// lost because it waited in memory, one recorded twice because the modem still had it, or rules
// run twice for one SMS are what these tests catch.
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

namespace {

constexpr std::chrono::seconds ProgramDeadline{60};

class ReceiveKillTest : public ::testing::Test
{
protected:
    ReceiveKillTest()
    {
        QString error;
        EXPECT_TRUE(m_modem.Start(&error)) << error.toStdString();
        m_folder.WriteFile("General.ini", "[Debug]\nDebugOn=1\n");
        m_folder.WriteFile("EIM.ini", "[General]\nSupportPDU=1\n[GSMTerminal]\nCheckSignal=0\n"
                                      "[ExtInterface]\nNumOfEI=1\n[EINames]\n"
                                      "EI1=GSMTerminalManager\n[SerialPorts]\nCOM1="
                                          + m_modem.DevicePath().toUtf8() + "\n");
        // Every SMS no rule matches is answered: one reply per SMS whose rules ran.
        m_folder.WriteFile("ARS.ini", "[FitNoRules]\nActive=1\nMsgType=0\nMessage=Thanks\n");
    }
    ~ReceiveKillTest() override
    {
        if (m_program) {
            m_program->kill();
            m_program->waitForFinished();
        }
        Database::CloseThreadConnections();
    }

    // Starts the program and waits until it has opened the modem (its listing of unread
    // messages ends the opening).
    void StartProgram()
    {
        const auto listings
            = [this] { return m_modem.CommandLines().count(QByteArray("AT+CMGL=0")); };
        const qsizetype before = listings();
        m_program = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_program->setProcessEnvironment(environment);
        m_program->setWorkingDirectory(QDir::tempPath());
        m_program->start(QStringLiteral(VEXA_PROGRAM), {QStringLiteral("--data"), m_folder.Path()});
        ASSERT_TRUE(WaitUntil([&] { return listings() > before; }, ProgramDeadline))
            << m_program->readAllStandardError().toStdString() << m_folder.DebugLog().toStdString();
    }
    // As a power cut or a crash ends it: no shutdown runs.
    void KillProgram()
    {
        m_program->kill();
        ASSERT_TRUE(m_program->waitForFinished(int(ProgramDeadline.count()) * 1000));
        m_program.reset();
    }
    void EndProgram()
    {
        m_program->terminate();
        EXPECT_TRUE(m_program->waitForFinished(int(ProgramDeadline.count()) * 1000));
        m_program.reset();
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
    // Replies the modem sent, by number.
    std::map<QString, int> Replies() const
    {
        std::map<QString, int> replies;
        for (const auto &sms : m_modem.SentMessages())
            if (sms.accepted)
                ++replies[sms.number];
        return replies;
    }

    vexa::test::TempDataFolder m_folder;
    vexa::modemsim::ModemSimulator m_modem;
    std::unique_ptr<QProcess> m_program;
};

} // namespace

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
    EndProgram();
    for (const auto &[text, count] : IncomingRows())
        EXPECT_EQ(count, 1) << text.toStdString();
    for (const auto &[number, replies] : Replies())
        EXPECT_EQ(replies, 1) << number.toStdString();
}
