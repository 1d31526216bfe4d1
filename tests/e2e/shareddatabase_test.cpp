// Two PCs whose settings name one main database. PCs work together through a Vexa server and its
// agents, not through one database: a second program on a main database another program runs on
// ends at its start with its message, and the first sends each queued number and each schedule
// once. A server drops the lock with its connection: the program takes it again, and stops when
// another program took it in the meantime.
#include "oneoffschedules.h"
#include "platform/datasourcelock.h"
#include "platform/inifile.h"
#include "programonmodem.h"
#include "support/backend.h"
#include "support/pgserver.h"

#include <QTemporaryDir>
#include <csignal>

using vexa::platform::Database;
using vexa::platform::DataSourceLock;
using vexa::test::Backend;
using vexa::test::WaitUntil;

namespace {

constexpr int JobSize = 60;
constexpr int Schedules = 10;
const QByteArray kAlreadyRunning = "Vexa is already running on the main database";

class SharedDatabaseTest : public vexa::test::ProgramOnModem,
                           public ::testing::WithParamInterface<Backend>
{
protected:
    SharedDatabaseTest() : ProgramOnModem(SlowSends) {}
    ~SharedDatabaseTest() override
    {
        m_otherProgram.Kill();
        CResourceHandler::GetInstance()->SetScheduler(nullptr);
        CResourceHandler::GetInstance()->SetAddressBookManager(nullptr);
    }

    void SetUp() override
    {
        VEXA_USE_BACKEND(GetParam(), m_folder.Path());
        // The other PC: a data folder and a modem of its own, the same main database (an SQLite
        // file named by its path).
        QString error;
        ASSERT_TRUE(m_otherModem.Start(&error)) << error.toStdString();
        const QString otherIni = QDir(m_otherFolder.path()).filePath("General.ini");
        ASSERT_TRUE(QFile::copy(m_folder.File("General.ini"), otherIni));
        if (GetParam() == Backend::Sqlite)
            ASSERT_TRUE(vexa::platform::IniFile::Write(otherIni, "Database", "VexaMainDatabase",
                                                       m_folder.File("VexaMain.db")));
        QFile eim(QDir(m_otherFolder.path()).filePath("EIM.ini"));
        ASSERT_TRUE(eim.open(QIODevice::WriteOnly));
        eim.write(vexa::test::OneModemEIMIni(m_otherModem.DevicePath()));
    }

    static QString Number(int i) { return QStringLiteral("+4572%1").arg(i, 6, 10, QChar('0')); }

    // The other program is started: it must end by itself, saying why, having sent nothing.
    void ExpectTheOtherProgramRefused()
    {
        ASSERT_TRUE(m_otherProgram.Start());
        EXPECT_TRUE(m_otherProgram.WaitForEnd(ProgramDeadline)) << "it ran beside the first";
        EXPECT_NE(m_otherProgram.ExitCode(), 0);
        EXPECT_TRUE(m_otherProgram.StandardError().contains(kAlreadyRunning))
            << m_otherProgram.StandardError().toStdString();
        EXPECT_TRUE(m_otherModem.SentMessages().empty());
    }

    QTemporaryDir m_otherFolder;
    vexa::modemsim::ModemSimulator m_otherModem;
    vexa::test::ChildProgram m_otherProgram{m_otherFolder.path()};
};

} // namespace

TEST_P(SharedDatabaseTest, ASecondProgramEndsWithItsMessageAndTheFirstSendsEachNumberOnce)
{
    QStringList numbers, scheduled;
    std::vector<SMS_ITEM> items;
    for (int i = 0; i < JobSize + Schedules; ++i) {
        (i < JobSize ? numbers : scheduled) << Number(i);
        if (i < JobSize) {
            SMS_ITEM item;
            item.Message = QStringLiteral("Offer %1").arg(i);
            item.Numbers = {Number(i)};
            items.push_back(item);
        }
    }
    ASSERT_TRUE(CSendQueue::EnsureTable());
    ASSERT_TRUE(CSendQueue::Add(QStringLiteral("GSMTerminalManager"), items));
    // Due while both programs would run.
    vexa::test::WriteOneOffSchedules(scheduled, QDateTime::currentDateTime().addSecs(10));

    LaunchProgram();
    ASSERT_TRUE(WaitUntil([&] { return SentCount() >= 5; }, ProgramDeadline))
        << m_folder.DebugLog().right(3000).toStdString();
    ExpectTheOtherProgramRefused();

    numbers += scheduled;
    ExpectEachSettledOnce(numbers, [] { return vexa::test::PendingScheduleTimes() == 0; });
    EXPECT_EQ(SentCount(), numbers.size());
}

VEXA_INSTANTIATE_ON_BACKENDS(SharedDatabaseTest);

namespace {

using LostLockTest = SharedDatabaseTest;

// The server connection holding the program's lock, by its process ID on the server; 0 for none.
qint64 LockHolder()
{
    qint64 pid = 0;
    Database::Select(Database::MainSource,
                     QStringLiteral("SELECT pid FROM pg_locks WHERE locktype = 'advisory' AND "
                                    "objsubid = 2 AND granted AND database = (SELECT oid FROM "
                                    "pg_database WHERE datname = current_database())"),
                     {}, [&](const QSqlQuery &row) {
                         pid = row.value(0).toLongLong();
                         return false;
                     });
    Database::CloseThreadConnections();
    return pid;
}

void EndSession(qint64 pid)
{
    QString error;
    ASSERT_TRUE(vexa::test::PgServer::Shared().RunAdmin(
        QStringLiteral("SELECT pg_terminate_backend(%1, 10000)").arg(pid), &error))
        << error.toStdString();
}

} // namespace

// The server ends the connection that holds the program's lock. The program takes the lock again
// on a new connection, so a second program is still refused; when another program took the lock
// first, the running program stops and says why.
TEST_P(LostLockTest, TheProgramTakesItsLockAgainOrStopsWhenAnotherTookIt)
{
    StartProgram();
    const qint64 first = LockHolder();
    ASSERT_NE(first, 0);
    EndSession(first);
    ASSERT_TRUE(
        WaitUntil([&] { return LockHolder() != 0 && LockHolder() != first; }, ProgramDeadline));
    ExpectTheOtherProgramRefused();
    ASSERT_TRUE(m_program.IsRunning());

    // Held still while its lock is taken, so it cannot take it back first.
    ASSERT_EQ(::kill(pid_t(m_program.Pid()), SIGSTOP), 0);
    EndSession(LockHolder());
    DataSourceLock taker(Database::MainSource);
    EXPECT_EQ(taker.Take(), DataSourceLock::State::Held);
    ASSERT_EQ(::kill(pid_t(m_program.Pid()), SIGCONT), 0);
    EXPECT_TRUE(m_program.WaitForEnd(ProgramDeadline)) << "it ran on beside another";
    EXPECT_EQ(m_program.ExitCode(), 1);
    EXPECT_TRUE(m_program.StandardError().contains("another Vexa program now runs on it"))
        << m_program.StandardError().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Backends, LostLockTest, ::testing::Values(Backend::PostgreSql),
                         vexa::test::BackendName);
