// Two PCs whose settings name one main database. PCs work together through a Vexa server and its
// agents, not through one database: a second program on a main database another program runs on
// ends at its start with its message, and the first sends each queued number and each schedule
// once. A server drops the lock with its connection: the program takes it again, and stops when
// another program took it in the meantime. A PC that lost its power leaves its session holding
// the lock on the server, and maybe a session in the middle of a write: the next start ends every
// session of that program and sends, at once on the PC whose run it was. A start while the server
// is down or does not answer, or while another PC's holder is silent but not yet for the limit,
// waits and runs once it can; a stop, or Quit on a screen, ends the wait with no box after it. A
// start that never ran shows only its own box. A network that freezes for a while loses nothing. An
// SQLite file on a network share whose locks stay on each PC is kept by the note its lock file
// holds, which tells PCs of one name apart; a PC taken over while it runs stops.
#include "oneoffschedules.h"
#include "platform/datasourcelock.h"
#include "platform/inifile.h"
#include "programonmodem.h"
#include "queuedoffers.h"
#include "support/backend.h"
#include "support/bindfsmount.h"
#include "support/commitcutproxy.h"
#include "support/pgserver.h"
#include "support/serverlockholder.h"
#include "ui/support/picture.h"
#include "ui/support/xvfbdisplay.h"

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUuid>
#include <csignal>
#include <iostream>
#include <optional>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

using namespace std::chrono_literals;

using vexa::platform::Database;
using vexa::platform::DataSourceLock;
using vexa::test::Backend;
using vexa::test::WaitUntil;

namespace {

constexpr int JobSize = 60;
constexpr int Schedules = 10;
const QByteArray kAlreadyRunning = "Vexa is already running on the main database";
// What a start that waits writes to the log.
const char *const kWaitsForTheServer = "Vexa waits for it and tries again";
const char *const kWaitsForTheHolder = "Vexa waits until ";
// How soon a waiting start ends once asked (Quit, SIGTERM): it lets go of its lock, whose thread
// may be in a check with the server, and shuts down. A fraction of a second when idle, seconds
// on a busy machine; the waits these tests end last 600 s, and a box left to wait for a click
// would hold the process for ever.
constexpr std::chrono::seconds kEndsWhenAsked{30};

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
        if (GetParam() == Backend::Sqlite) {
            ASSERT_TRUE(vexa::platform::IniFile::Write(otherIni, "Database", "VexaMainDatabase",
                                                       m_folder.File("VexaMain.db")));
        }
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
        // On a server the message names where the running program connects from.
        if (GetParam() == Backend::PostgreSql) {
            EXPECT_TRUE(m_otherProgram.StandardError().contains(", connected from 127.0.0.1:"))
                << m_otherProgram.StandardError().toStdString();
        }
        EXPECT_TRUE(m_otherModem.SentMessages().empty());
    }

    // A send queue of that many numbers, one SMS each.
    static QStringList Queue(int count) { return vexa::test::QueueOffers(count, Number); }

    // SMS on the air by number, from either PC's modem.
    std::map<QString, int> OnAirFromEither() const
    {
        std::map<QString, int> onAir = OnAir();
        for (const auto &sms : m_otherModem.SentMessages())
            if (sms.accepted)
                ++onAir[sms.number];
        return onAir;
    }

    QTemporaryDir m_otherFolder;
    vexa::modemsim::ModemSimulator m_otherModem;
    vexa::test::ChildProgram m_otherProgram{m_otherFolder.path()};
};

} // namespace

TEST_P(SharedDatabaseTest, ASecondProgramEndsWithItsMessageAndTheFirstSendsEachNumberOnce)
{
    QStringList numbers = Queue(JobSize), scheduled;
    for (int i = JobSize; i < JobSize + Schedules; ++i)
        scheduled << Number(i);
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

using vexa::test::MainLockHolderPid;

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
    const qint64 first = MainLockHolderPid();
    ASSERT_NE(first, 0);
    EndSession(first);
    ASSERT_TRUE(WaitUntil([&] { return MainLockHolderPid() != 0 && MainLockHolderPid() != first; },
                          ProgramDeadline));
    ExpectTheOtherProgramRefused();
    ASSERT_TRUE(m_program.IsRunning());

    // Held still while its lock is taken, so it cannot take it back first.
    ASSERT_EQ(::kill(pid_t(m_program.Pid()), SIGSTOP), 0);
    EndSession(MainLockHolderPid());
    DataSourceLock taker(Database::MainSource);
    EXPECT_EQ(taker.Take().state, DataSourceLock::State::Held);
    ASSERT_EQ(::kill(pid_t(m_program.Pid()), SIGCONT), 0);
    EXPECT_TRUE(m_program.WaitForEnd(ProgramDeadline)) << "it ran on beside another";
    EXPECT_EQ(m_program.ExitCode(), 1);
    EXPECT_TRUE(m_program.StandardError().contains("another Vexa program now runs on it"))
        << m_program.StandardError().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Backends, LostLockTest, ::testing::Values(Backend::PostgreSql),
                         vexa::test::BackendName);

namespace {

// The program on a PostgreSQL server whose sessions a power cut or a network leaves behind, with
// the silence that makes a lock's session a leftover shortened to its least.
class ServerSessionTest : public SharedDatabaseTest
{
protected:
    void SetUp() override
    {
        SharedDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const QString &ini :
             {m_folder.File("General.ini"), QDir(m_otherFolder.path()).filePath("General.ini")})
            ASSERT_TRUE(vexa::platform::IniFile::Write(ini, "Database", "StaleLockSeconds",
                                                       QString::number(kLimit.count())));
    }

    // This program (and the test) reach the server through the proxy from now on.
    void ThroughProxy()
    {
        ASSERT_GT(
            m_proxy.StartInFrontOf(m_folder.Path(), {Database::MainSource, Database::ExtSource}),
            0);
    }
    // A port of 127.0.0.1 nothing listens on.
    static int ClosedPort()
    {
        vexa::test::CommitCutProxy gone(vexa::test::PgServer::Shared().Port());
        return gone.Start();
    }
    void StartWhileTheServerIsAway(const std::function<void()> &goAway,
                                   const std::function<void()> &comeBack);
    void StartAfterALeftoverSilentFor(std::chrono::seconds silence);
    void StartSoonAfterAPowerCutOf(bool thisPc);
    // For a failure's message: what the program wrote to standard error (it is stopped first
    // where it still runs).
    static std::string Said(vexa::test::ChildProgram &program)
    {
        const bool ended = program.WaitForEnd(0ms);
        return (ended ? "" : "it still ran; ") + program.StandardError().toStdString();
    }
    // Each number went on the air at most once, from either PC's modem.
    void ExpectAtMostOnceOnTheAir(const QStringList &numbers) const
    {
        std::map<QString, int> onAir = OnAirFromEither();
        for (const QString &number : numbers)
            EXPECT_LE(onAir[number], 1) << number.toStdString() << " went out twice";
    }

    // StaleLockSeconds here.
    static constexpr std::chrono::seconds kLimit{15};

    vexa::test::CommitCutProxy m_proxy{vexa::test::PgServer::Shared().Port()};
};

} // namespace

namespace {

// How long the session had been silent, by the server's clock, when the start ended it, as the
// start's own log line says; nothing where it ended no such session.
std::optional<qint64> SilenceWhenEnded(const QByteArray &log, qint64 pid)
{
    const QRegularExpression ended(
        QStringLiteral("Ended session %1 on [^\\n]*? silent since [^(\\n]*\\((\\d+) s\\)")
            .arg(pid));
    const QRegularExpressionMatch match = ended.match(QString::fromUtf8(log));
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toLongLong();
}

} // namespace

// The program whose PC lost its power left its session open on the server, holding the lock and
// silent since, for that long when the next start is made. That start ends the session only once
// it has been silent for StaleLockSeconds, says so in the log, and sends the queue; where it found
// the session silent for less (its own log line says so), it waited, said until when, and ran
// within a few checks after that. A second program beside the running one (a live holder) is
// still refused, its message naming the holder.
void ServerSessionTest::StartAfterALeftoverSilentFor(std::chrono::seconds silence)
{
    const QStringList numbers = Queue(JobSize);
    DataSourceLock leftover(Database::MainSource); // taken, never checked again
    ASSERT_EQ(leftover.Take().state, DataSourceLock::State::Held);
    const qint64 pid = MainLockHolderPid();
    ASSERT_NE(pid, 0);
    ASSERT_TRUE(vexa::test::WaitUntilSessionSilent(pid, silence));

    LaunchProgram();
    // The single start runs: it holds the lock and sends.
    ASSERT_TRUE(WaitUntil([&] { return SentCount() >= 5; }, ProgramDeadline + kLimit))
        << Said(m_program) << m_folder.DebugLog().right(3000).toStdString();
    const qint64 holder = MainLockHolderPid();
    EXPECT_TRUE(holder != 0 && holder != pid) << holder;
    const QByteArray log = m_folder.DebugLog();
    const std::optional<qint64> ended = SilenceWhenEnded(log, pid);
    ASSERT_TRUE(ended) << log.right(3000).toStdString();
    EXPECT_GE(*ended, kLimit.count()) << "ended before its limit";
    const qsizetype waited = log.indexOf(kWaitsForTheHolder);
    if (silence >= kLimit) {
        EXPECT_LT(waited, 0) << "it waited for a session past its limit";
    }
    if (waited >= 0) {
        EXPECT_LT(waited, log.indexOf("Ended session")) << log.right(3000).toStdString();
        EXPECT_LE(*ended, (kLimit + 15s).count()) << "it went on waiting past the limit";
    }

    ExpectTheOtherProgramRefused();
    ExpectEachSettledOnce(numbers);
}

TEST_P(ServerSessionTest, ALeftoverSessionIsEndedAndTheQueueSent)
{
    StartAfterALeftoverSilentFor(kLimit);
}

// Silent longer than a live program's session ever is, but not yet for StaleLockSeconds: the start
// waits and runs within 15 s after the limit passes, without a second start.
TEST_P(ServerSessionTest, AStartWaitsForASilentHolderAndRunsOnceItsLimitHasPassed)
{
    StartAfterALeftoverSilentFor(DataSourceLock::LiveSilence);
}

// A PC loses its power in the middle of a write (the proxy leaves its sessions on the server, one
// of them in its transaction), and a start follows 3 s later by the server's clock, while the
// holder's session has been silent for less than two checks. On that very PC (the same data
// folder, whose lock proves that the run before has ended) the start ends that run's sessions at
// once, without waiting, and sends; a second program beside it is still refused. On another PC
// the start looks again and waits, and ends the session only once it has been silent for
// StaleLockSeconds, then sends. Either way each number once.
void ServerSessionTest::StartSoonAfterAPowerCutOf(bool thisPc)
{
    const QStringList numbers = Queue(JobSize);
    vexa::test::ChildProgram &cut = thisPc ? m_program : m_otherProgram;
    const QString cutFolder = thisPc ? m_folder.Path() : m_otherFolder.path();
    const QStringList sources{Database::MainSource, Database::ExtSource};
    Database::CloseThreadConnections();
    ASSERT_GT(m_proxy.StartInFrontOf(cutFolder, sources), 0);
    m_proxy.CutPowerInsideTransactionAfter("INSERT INTO \"TransactionRecord\"");
    ASSERT_TRUE(cut.Start());
    ASSERT_TRUE(WaitUntil([&] { return m_proxy.Cuts() > 0; }, ProgramDeadline))
        << m_folder.DebugLog().right(3000).toStdString();
    ASSERT_TRUE(cut.Kill(ProgramDeadline));
    // Power is back: that PC reaches the server itself.
    ASSERT_TRUE(vexa::test::CommitCutProxy::PointAt(cutFolder, sources,
                                                    vexa::test::PgServer::Shared().Port()));
    const qint64 holder = MainLockHolderPid();
    ASSERT_NE(holder, 0);
    ASSERT_TRUE(vexa::test::WaitUntilSessionSilent(holder, 3s));

    const int sentBefore = SentCount();
    LaunchProgram();
    ASSERT_TRUE(WaitUntil([&] { return SentCount() > sentBefore; }, ProgramDeadline + kLimit))
        << Said(m_program) << m_folder.DebugLog().right(3000).toStdString();
    const QByteArray log = m_folder.DebugLog();
    const std::optional<qint64> ended = SilenceWhenEnded(log, holder);
    ASSERT_TRUE(ended) << log.right(3000).toStdString();
    const bool ownRun = log.contains("this data folder's earlier Vexa program");
    if (thisPc) {
        EXPECT_TRUE(ownRun) << log.right(3000).toStdString();
        EXPECT_FALSE(log.contains(kWaitsForTheHolder)) << "it waited for its own run's session";
        ExpectTheOtherProgramRefused();
    } else {
        EXPECT_FALSE(ownRun) << log.right(3000).toStdString();
        EXPECT_GE(*ended, kLimit.count()) << "another PC's session ended before its limit";
    }
    ExpectEachSettledOnce(numbers);
    ExpectAtMostOnceOnTheAir(numbers);
}

TEST_P(ServerSessionTest, AStartSoonAfterItsOwnPcsPowerCutRunsAtOnce)
{
    StartSoonAfterAPowerCutOf(true);
}

TEST_P(ServerSessionTest, AStartSoonAfterAnotherPcsPowerCutWaitsForTheLimit)
{
    StartSoonAfterAPowerCutOf(false);
}

namespace {

// How a program runs with a boot ID of its own (the file's) and this PC's host name and machine
// ID, as on a clone of this PC's image that booted by itself: in a mount namespace of its own (and
// a user namespace where this user may not make one alone), the file bind-mounted on the boot ID.
// Empty where this machine allows neither.
QStringList OwnBootLauncher(const QString &bootIdFile)
{
    const QStringList withThatBoot{"sh", "-c",
                                   "mount --bind \"$0\" /proc/sys/kernel/random/boot_id || exit 1; "
                                   "exec \"$@\"",
                                   bootIdFile};
    for (const QStringList &unshare :
         {QStringList{"unshare", "--mount"},
          QStringList{"unshare", "--user", "--map-root-user", "--mount"}}) {
        if (QProcess::execute(unshare.front(), unshare.mid(1) + withThatBoot + QStringList{"true"})
            == 0)
            return unshare + withThatBoot;
    }
    return {};
}

} // namespace

// The second PC's data folder is a copy of the running first PC's, session mark and all (a PC set
// up from the first's folder, a backup restored on a replacement PC, a folder kept in step), and
// the second is started as this PC (whose program still runs) or as a clone of it that booted by
// itself. The mark's run may still run: its session answers its checks, so the second start ends
// beside it, and the first sends the whole job, each number once.
TEST_P(ServerSessionTest, ACopiedSessionMarkEndsNoHolderThatAnswersItsChecks)
{
    QTemporaryDir boots;
    QFile boot(QDir(boots.path()).filePath("boot_id"));
    ASSERT_TRUE(boot.open(QIODevice::WriteOnly));
    boot.write(QUuid::createUuid().toByteArray(QUuid::WithoutBraces) + "\n");
    boot.close();
    const QStringList ownBoot = OwnBootLauncher(boot.fileName());

    const QStringList numbers = Queue(2 * JobSize);
    LaunchProgram();
    ASSERT_TRUE(WaitUntil([&] { return SentCount() >= 5; }, ProgramDeadline))
        << Said(m_program) << m_folder.DebugLog().right(3000).toStdString();
    const QString copied = QDir(m_otherFolder.path()).filePath("Vexa.session");
    ASSERT_TRUE(QFile::copy(m_folder.File("Vexa.session"), copied));
    for (const bool clone : {false, true}) {
        SCOPED_TRACE(clone ? "a clone with a boot of its own" : "this PC");
        if (clone && ownBoot.isEmpty()) {
            std::cout << "Skipped the clone: a process may not have a boot ID of its own here\n";
            continue;
        }
        m_otherProgram.SetLauncher(clone ? ownBoot : QStringList());
        ExpectTheOtherProgramRefused();
        EXPECT_FALSE(vexa::test::DebugLogIn(m_otherFolder.path()).contains("Ended session"))
            << vexa::test::DebugLogIn(m_otherFolder.path()).right(3000).toStdString();
        EXPECT_TRUE(m_program.IsRunning()) << Said(m_program);
    }
    ExpectEachSettledOnce(numbers);
}

// A start while the database server is away waits, saying so and sending nothing; the server
// comes back 5 s later and the same start runs, holds the lock and sends its queue, each number
// once.
void ServerSessionTest::StartWhileTheServerIsAway(const std::function<void()> &goAway,
                                                  const std::function<void()> &comeBack)
{
    const QStringList numbers = Queue(5);
    Database::CloseThreadConnections();
    goAway();
    LaunchProgram();
    const auto launched = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitUntil([&] { return m_folder.DebugLog().contains(kWaitsForTheServer); },
                          ProgramDeadline))
        << m_program.StandardError().toStdString() << m_folder.DebugLog().toStdString();
    WaitUntil([&] { return std::chrono::steady_clock::now() >= launched + 5s; }, 10s);
    EXPECT_TRUE(m_program.IsRunning()) << m_program.StandardError().toStdString();
    EXPECT_EQ(SentCount(), 0);
    comeBack();
    ASSERT_TRUE(WaitUntil([&] { return SentCount() > 0; }, ProgramDeadline))
        << m_folder.DebugLog().right(3000).toStdString();
    EXPECT_NE(MainLockHolderPid(), 0);
    ExpectTheOtherProgramRefused();
    ExpectEachSettledOnce(numbers);
}

// Nothing listens on the server's port (a PC that boots before its database server).
TEST_P(ServerSessionTest, AStartWhileTheServerIsDownWaitsAndSendsOnceItIsUp)
{
    const int port = ClosedPort();
    StartWhileTheServerIsAway(
        [&] {
            ASSERT_TRUE(vexa::test::CommitCutProxy::PointAt(
                m_folder.Path(), {Database::MainSource, Database::ExtSource}, port));
        },
        [&] { ASSERT_EQ(m_proxy.Start(port), port); });
}

// The server does not answer (the network to it is frozen): each try gives up after the connect
// time-out.
TEST_P(ServerSessionTest, AStartWhileTheServerDoesNotAnswerWaitsAndSendsOnceItDoes)
{
    StartWhileTheServerIsAway(
        [&] {
            ThroughProxy();
            m_proxy.Freeze(std::chrono::minutes(5));
        },
        [&] { m_proxy.Thaw(); });
}

// SIGTERM while a start waits, for a server that is down or for a silent holder, ends the program
// at once, saying that a request to stop ended it while it waited, having sent nothing.
TEST_P(ServerSessionTest, ASigtermEndsAWaitingStartAtOnce)
{
    Queue(5);
    DataSourceLock silent(Database::MainSource);
    ASSERT_EQ(silent.Take().state, DataSourceLock::State::Held);
    const int serverPort = vexa::test::PgServer::Shared().Port();
    const int closedPort = ClosedPort();
    const struct
    {
        int port;
        const char *wait;
        const char *message;
    } cases[] = {
        {closedPort, kWaitsForTheServer, "ended by a request to stop while it waited"},
        {serverPort, kWaitsForTheHolder, "ended by a request to stop while it waited"},
    };
    ASSERT_TRUE(vexa::platform::IniFile::Write(m_folder.File("General.ini"), "Database",
                                               "StaleLockSeconds", "600"));
    ASSERT_TRUE(
        vexa::test::WaitUntilSessionSilent(MainLockHolderPid(), DataSourceLock::LiveSilence));
    for (const auto &[port, wait, message] : cases) {
        SCOPED_TRACE(wait);
        ASSERT_TRUE(vexa::test::CommitCutProxy::PointAt(
            m_folder.Path(), {Database::MainSource, Database::ExtSource}, port));
        const qsizetype waitsBefore = m_folder.DebugLog().count(wait);
        LaunchProgram();
        ASSERT_TRUE(WaitUntil([&] { return m_folder.DebugLog().count(wait) > waitsBefore; },
                              ProgramDeadline))
            << m_program.StandardError().toStdString() << m_folder.DebugLog().toStdString();
        EXPECT_TRUE(m_program.Terminate(kEndsWhenAsked))
            << "the waiting start did not end when asked";
        EXPECT_EQ(m_program.ExitCode(), 0);
        EXPECT_TRUE(m_program.StandardError().contains(message))
            << m_program.StandardError().toStdString();
    }
    EXPECT_EQ(SentCount(), 0);
}

// A power cut of the first program's PC in the middle of a write (the proxy leaves its sessions on
// the server, one of them in its transaction, holding its lock on the transaction log, which the
// start-up indexes). The next start ends every session of that program, names each in the log,
// runs within StaleLockSeconds plus 30 s of the cut and sends the queue, each number once.
TEST_P(ServerSessionTest, APowerCutInsideAWriteHoldsUpNoStart)
{
    const QStringList numbers = Queue(JobSize);
    ThroughProxy();
    m_proxy.CutPowerInsideTransactionAfter("INSERT INTO \"TransactionRecord\"");
    LaunchProgram();
    ASSERT_TRUE(WaitUntil([&] { return m_proxy.Cuts() > 0; }, ProgramDeadline))
        << m_folder.DebugLog().right(3000).toStdString();
    KillProgram();
    const auto cut = std::chrono::steady_clock::now();
    const int sentBefore = SentCount();
    // Power is back: the PC reaches the server itself.
    ASSERT_TRUE(vexa::test::CommitCutProxy::PointAt(m_folder.Path(),
                                                    {Database::MainSource, Database::ExtSource},
                                                    vexa::test::PgServer::Shared().Port()));

    const qint64 holder = MainLockHolderPid();
    ASSERT_NE(holder, 0);
    bool writeLeftOpen = false;
    std::vector<qint64> left;
    ASSERT_TRUE(Database::Select(
        Database::MainSource,
        "SELECT a.pid, a.state = 'idle in transaction' AND EXISTS (SELECT 1 FROM pg_locks l "
        "WHERE l.pid = a.pid AND l.granted AND l.relation = '\"TransactionRecord\"'::regclass) "
        "FROM pg_stat_activity a WHERE a.application_name = (SELECT application_name FROM "
        "pg_stat_activity WHERE pid = ?)",
        {holder}, [&](const QSqlQuery &row) {
            left.push_back(row.value(0).toLongLong());
            writeLeftOpen = writeLeftOpen || row.value(1).toBool();
            return true;
        }));
    Database::CloseThreadConnections();
    ASSERT_TRUE(writeLeftOpen) << "the cut left no write open";
    ASSERT_GE(left.size(), 2u);
    ASSERT_TRUE(vexa::test::WaitUntilSessionSilent(holder, kLimit));

    LaunchProgram();
    EXPECT_TRUE(WaitUntil([&] { return SentCount() > sentBefore; },
                          std::chrono::duration_cast<std::chrono::milliseconds>(
                              cut + kLimit + 30s - std::chrono::steady_clock::now())))
        << m_folder.DebugLog().right(3000).toStdString();
    const QByteArray log = m_folder.DebugLog();
    for (const qint64 pid : left)
        EXPECT_TRUE(log.contains(QStringLiteral("session %1 ").arg(pid).toUtf8()))
            << pid << " not named: " << log.right(3000).toStdString();
    ExpectEachSettledOnce(numbers);
}

// The network to the server freezes for 30 s while the queue goes out: nothing passes and
// nothing closes. Once it thaws, sending goes on, and each number goes out once.
TEST_P(ServerSessionTest, SendingGoesOnAfterAFrozenNetworkWithNothingLostOrSentTwice)
{
    const QStringList numbers = Queue(2 * JobSize);
    ThroughProxy();
    LaunchProgram();
    ASSERT_TRUE(WaitUntil([&] { return SentCount() >= 5; }, ProgramDeadline))
        << m_folder.DebugLog().right(3000).toStdString();
    m_proxy.Freeze(std::chrono::seconds(30));
    EXPECT_TRUE(WaitUntil([&] { return !m_proxy.IsFrozen(); }, std::chrono::seconds(90)));
    EXPECT_GT(m_proxy.HeldConnections(), 0) << "the freeze held nothing back";
    EXPECT_TRUE(m_program.IsRunning()) << m_program.StandardError().toStdString();
    ExpectEachSettledOnce(numbers);
}

namespace {

// The other PC's program on an X display of the test's own, where its notices are message boxes
// that wait for a click, as on a screen.
class StartOnScreenTest : public ServerSessionTest
{
protected:
    void SetUp() override
    {
        ServerSessionTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(m_display.Error().isEmpty()) << m_display.Error().toStdString();
        m_otherProgram.SetEnvironment(m_display.Environment());
    }

    QByteArray OtherLog() const { return vexa::test::DebugLogIn(m_otherFolder.path()); }

    // What the screen shows, as a picture beside the test program.
    void SaveScreen(const QString &name)
    {
        QTemporaryDir scratch;
        const QString file = scratch.filePath("screen.png");
        QProcess grab;
        grab.setProcessEnvironment(m_display.Environment());
        grab.start(VEXA_SCREEN_GRAB, {"grab", file});
        ASSERT_TRUE(grab.waitForFinished(60000) && grab.exitCode() == 0)
            << grab.readAllStandardError().toStdString();
        EXPECT_TRUE(vexa::test::SavePicture(QImage(file), name));
    }

    vexa::test::XvfbDisplay m_display;
};

const QByteArray kStops = "another Vexa program now runs on it";

} // namespace

// A start beside a live holder (another program that runs and checks its lock) looks again, then
// ends with its one box, "already running", which waits for a click. It never ran: no box of a
// running program that lost its lock comes over it, however long the box waits.
TEST_P(StartOnScreenTest, AStartThatNeverRanShowsOnlyItsOwnBox)
{
    LaunchProgram();
    ASSERT_TRUE(WaitUntil([] { return MainLockHolderPid() != 0; }, ProgramDeadline));
    ASSERT_TRUE(m_otherProgram.Start());
    ASSERT_TRUE(WaitUntil([&] { return !m_display.ViewableWindows().empty(); }, ProgramDeadline))
        << "no notice and no box came";
    // The lock's checks go on every 5 s while the start has not held it: three of them.
    EXPECT_FALSE(WaitUntil([&] { return m_display.ViewableWindows().size() > 1; },
                           3 * DataSourceLock::KeepPeriod))
        << "a second box came over the first";
    EXPECT_TRUE(OtherLog().contains("The start ends: Vexa is already running on the main database"))
        << OtherLog().right(3000).toStdString();
    EXPECT_EQ(m_display.ViewableWindows().size(), 1u);
    SaveScreen("start_never_ran_box.png");
    EXPECT_TRUE(m_otherProgram.IsRunning()) << "its box did not wait for a click";
    m_otherProgram.Kill();
    const QByteArray told = m_otherProgram.StandardError();
    EXPECT_TRUE(told.contains(kAlreadyRunning)) << told.toStdString();
    EXPECT_FALSE(told.contains(kStops)) << told.toStdString();
    EXPECT_TRUE(m_otherModem.SentMessages().empty());
}

// A start that waits for a silent holder ends at Quit in its notice (the keyboard's
// Escape, as its Quit button), with no box after it to keep the process alive; standard error and
// the log say that the user ended it.
TEST_P(StartOnScreenTest, QuitEndsAWaitingStartWithNoBoxAfterIt)
{
    ASSERT_TRUE(vexa::platform::IniFile::Write(QDir(m_otherFolder.path()).filePath("General.ini"),
                                               "Database", "StaleLockSeconds", "600"));
    DataSourceLock silent(Database::MainSource);
    ASSERT_EQ(silent.Take().state, DataSourceLock::State::Held);
    const qint64 holder = MainLockHolderPid();
    ASSERT_TRUE(vexa::test::WaitUntilSessionSilent(holder, DataSourceLock::LiveSilence));
    ASSERT_TRUE(m_otherProgram.Start());
    std::vector<quint32> windows;
    ASSERT_TRUE(WaitUntil(
        [&] {
            windows = m_display.ViewableWindows();
            return windows.size() == 1 && OtherLog().contains(kWaitsForTheHolder);
        },
        ProgramDeadline))
        << OtherLog().right(3000).toStdString();
    SaveScreen("start_wait_on_screen.png");
    ASSERT_TRUE(m_display.PressKey(windows.front(), 9));
    EXPECT_TRUE(m_otherProgram.WaitForEnd(kEndsWhenAsked)) << "the process stayed after Quit";
    // It says the user ended it, not that another program runs.
    const QByteArray told = m_otherProgram.StandardError();
    const QByteArray endedByTheUser = "Vexa's start was ended by the user while it waited";
    EXPECT_FALSE(told.contains(kStops)) << told.toStdString();
    EXPECT_TRUE(told.trimmed().endsWith("Vexa did not run.")) << told.toStdString();
    EXPECT_TRUE(told.contains(endedByTheUser)) << told.toStdString();
    EXPECT_FALSE(told.contains(kAlreadyRunning)) << told.toStdString();
    EXPECT_TRUE(OtherLog().contains(QByteArray("The start ends: ").append(endedByTheUser)))
        << OtherLog().right(3000).toStdString();
    EXPECT_EQ(MainLockHolderPid(), holder);
}

INSTANTIATE_TEST_SUITE_P(Backends, ServerSessionTest, ::testing::Values(Backend::PostgreSql),
                         vexa::test::BackendName);
INSTANTIATE_TEST_SUITE_P(Backends, StartOnScreenTest, ::testing::Values(Backend::PostgreSql),
                         vexa::test::BackendName);

namespace {

// The name both PCs have: cloned from one image, or left on a maker's default name.
constexpr char kPcName[] = "till-1";

// How a program runs as a PC of that name with the machine ID the file holds (an empty file: no
// machine ID, as an image prepared for cloning has), and where asked with the boot ID the other
// file holds and processes of its own (PID and proc namespaces), as on a PC of its own: in UTS
// and mount namespaces of its own (and a user namespace where this user may not make those
// alone), the ID files bind-mounted on the files the system keeps them in. Empty where this
// machine allows none of that, or keeps no machine ID.
QStringList PcLauncher(const QString &machineIdFile, const QString &bootIdFile = {})
{
    const QStringList asThePc{
        "sh",
        "-c",
        "hostname \"$0\" || exit 1; bound=; for id in /etc/machine-id /var/lib/dbus/machine-id; do "
        "if [ -e \"$id\" ]; then mount --bind \"$1\" \"$id\" || exit 1; bound=1; fi; done; "
        "if [ -n \"$2\" ]; then mount --bind \"$2\" /proc/sys/kernel/random/boot_id || exit 1; "
        "fi; [ -n \"$bound\" ] && shift 2 && exec \"$@\"",
        kPcName,
        machineIdFile,
        bootIdFile};
    const QStringList ownProcesses
        = bootIdFile.isEmpty() ? QStringList()
                               : QStringList{"--pid", "--fork", "--mount-proc", "--kill-child"};
    for (const QStringList &unshare :
         {QStringList{"unshare", "--uts", "--mount"},
          QStringList{"unshare", "--user", "--map-root-user", "--uts", "--mount"}}) {
        if (QProcess::execute(unshare.front(),
                              unshare.mid(1) + ownProcesses + asThePc + QStringList{"true"})
            == 0)
            return unshare + ownProcesses + asThePc;
    }
    return {};
}

// The main database, an SQLite file, on a share that each PC mounts on its own and whose locks stay
// on each PC: two bindfs mounts of one folder, neither seeing the other's file locks. Each program
// runs as a PC of one name with a machine ID of its own, the first through the first mount; the
// second program's settings name the file through the second.
class NetworkShareTest : public SharedDatabaseTest
{
protected:
    void SetUp() override
    {
        SharedDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const vexa::test::BindfsMount *mount : {&m_firstMount, &m_secondMount})
            if (!mount->IsMounted())
                GTEST_SKIP() << mount->WhyNot().toStdString();
        m_firstPc = Pc("first", NewMachineId());
        m_secondPc = Pc("second", NewMachineId());
        if (m_firstPc.isEmpty() || m_secondPc.isEmpty())
            GTEST_SKIP() << "a process may not have a host name and a machine ID of its own here "
                            "(unshare --uts --mount, mount --bind on /etc/machine-id)";
        // The test reads the database through the mount of the program that writes it: SQLite's
        // own locks and shared memory do not reach across the two mounts either.
        UseDatabaseThrough(m_firstMount);
        ASSERT_TRUE(vexa::platform::IniFile::Write(
            QDir(m_otherFolder.path()).filePath("General.ini"), "Database", "VexaMainDatabase",
            m_secondMount.File("VexaMain.db")));
        m_program.SetLauncher(m_firstPc);
        m_otherProgram.SetLauncher(m_secondPc);
    }

    static QByteArray NewMachineId()
    {
        return QUuid::createUuid().toByteArray(QUuid::Id128) + "\n";
    }
    // The launcher of a PC of the test's host name with that machine ID (empty: none), and where
    // asked a boot and processes of its own; empty where this machine cannot make one.
    QStringList Pc(const QString &name, const QByteArray &machineId, bool ownBoot = false)
    {
        QFile id(m_machineIds.filePath(name));
        if (!id.open(QIODevice::WriteOnly) || id.write(machineId) != machineId.size())
            return {};
        id.close();
        if (!ownBoot)
            return PcLauncher(id.fileName());
        QFile boot(m_machineIds.filePath(name + ".boot"));
        if (!boot.open(QIODevice::WriteOnly))
            return {};
        boot.write(QUuid::createUuid().toByteArray(QUuid::WithoutBraces) + "\n");
        boot.close();
        return PcLauncher(id.fileName(), boot.fileName());
    }

    // Each number went on the air exactly once from either PC's modem and has one row that says
    // so; no program met a disk I/O error.
    void ExpectEachOnTheAirOnceWithOneRow(const QStringList &numbers,
                                          const std::vector<const vexa::test::ChildProgram *> &runs)
    {
        std::map<QString, int> onAir = OnAirFromEither();
        const auto rows = OutgoingRowsByNumber();
        for (const QString &number : numbers) {
            EXPECT_EQ(onAir[number], 1) << number.toStdString();
            const QStringList own = rows.count(number) ? rows.at(number) : QStringList();
            EXPECT_EQ(own.size(), 1)
                << number.toStdString() << ": " << own.join(", ").toStdString();
        }
        const QByteArray ioError = "disk I/O error";
        for (const QByteArray &log :
             {m_folder.DebugLog(), vexa::test::DebugLogIn(m_otherFolder.path())})
            EXPECT_FALSE(log.contains(ioError)) << log.right(3000).toStdString();
        for (const vexa::test::ChildProgram *run : runs)
            EXPECT_FALSE(run->StandardError().contains(ioError))
                << run->StandardError().toStdString();
        Database::CloseThreadConnections();
    }

    void TakeOverWhileTheFirstPcSends(const QStringList &secondsArguments);

    // Whether each number came to have its row and the queue emptied, while a start that takes
    // the file over may first wait for the PC it replaces.
    bool SettledThroughTheShare(const QStringList &numbers)
    {
        return WaitUntil(
            [&] {
                const bool done
                    = int(OutgoingRowsByNumber().size()) == numbers.size() && QueuedCount() == 0;
                Database::CloseThreadConnections();
                return done;
            },
            ProgramDeadline + DataSourceLock::ReplacedRunStops);
    }

    void UseDatabaseThrough(const vexa::test::BindfsMount &mount)
    {
        Database::CloseThreadConnections();
        ASSERT_TRUE(vexa::platform::IniFile::Write(m_folder.File("General.ini"), "Database",
                                                   "VexaMainDatabase", mount.File("VexaMain.db")));
        Database::ReloadConfig();
    }

    // The program is started plainly while the other PC's note stands in the lock file it sees
    // through its mount: it ends by itself, naming that PC and how to go on, having sent nothing.
    static void ExpectRefused(vexa::test::ChildProgram &program,
                              const vexa::test::BindfsMount &mount,
                              const vexa::modemsim::ModemSimulator &modem)
    {
        const qsizetype sentBefore = modem.SentMessages().size();
        ASSERT_TRUE(program.Start());
        EXPECT_TRUE(program.WaitForEnd(ProgramDeadline)) << "it ran beside the other PC";
        EXPECT_NE(program.ExitCode(), 0);
        const QString told = QString::fromUtf8(program.StandardError());
        EXPECT_TRUE(told.contains(QStringLiteral("Vexa may be running on the PC \"%1\": the lock "
                                                 "file %2 names it. That is another PC of this "
                                                 "PC's name")
                                      .arg(kPcName, mount.File("VexaMain.db.lock"))))
            << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("--take-over %1").arg(kPcName)))
            << told.toStdString();
        EXPECT_EQ(modem.SentMessages().size(), sentBefore);
    }
    void ExpectTheSecondPcRefused() { ExpectRefused(m_otherProgram, m_secondMount, m_otherModem); }

    QTemporaryDir m_share, m_machineIds;
    vexa::test::BindfsMount m_firstMount{m_share.path()}, m_secondMount{m_share.path()};
    QStringList m_firstPc, m_secondPc; // their launchers
};

} // namespace

// The first PC sends its queue; the second, started meanwhile, is refused naming the first. The
// first PC then loses its power: its lock file stays and still keeps the second out, until the
// second is told that the first is off (--take-over): it then sends the rest, each number once.
TEST_P(NetworkShareTest, ASecondPcIsRefusedNamingTheFirstAndTakesOverOnlyWhenTold)
{
    const QStringList numbers = Queue(JobSize);
    Database::CloseThreadConnections();
    LaunchProgram();
    ASSERT_TRUE(WaitUntil([&] { return SentCount() >= 5; }, ProgramDeadline))
        << m_program.StandardError().toStdString() << m_folder.DebugLog().right(3000).toStdString();
    ExpectTheSecondPcRefused();

    KillProgram();
    ::sync(); // the dead PC's writes reach the share before another PC reads it
    ExpectTheSecondPcRefused();

    UseDatabaseThrough(m_secondMount);
    vexa::test::ChildProgram takingOver(m_otherFolder.path(), {"--take-over", kPcName});
    takingOver.SetLauncher(m_secondPc);
    ASSERT_TRUE(takingOver.Start());
    const bool settled = SettledThroughTheShare(numbers); // it waits for the PC that is off
    EXPECT_TRUE(takingOver.Terminate(ProgramDeadline));
    ASSERT_TRUE(settled) << OutgoingRowsByNumber().size() << " numbers with rows; "
                         << takingOver.StandardError().toStdString();
    EXPECT_GT(m_otherModem.SentMessages().size(), 0u);

    // Each number on the air at most once from either PC, with one row: sent, or "unconfirmed"
    // for those the first PC's modem had taken at the power cut.
    std::map<QString, int> onAir = OnAirFromEither();
    const auto rows = OutgoingRowsByNumber();
    for (const QString &number : numbers) {
        EXPECT_LE(onAir[number], 1) << number.toStdString() << " went out twice";
        const QStringList own = rows.count(number) ? rows.at(number) : QStringList();
        ASSERT_EQ(own.size(), 1) << number.toStdString() << ": " << own.join(", ").toStdString();
        if (own.front() != "0|unconfirmed") {
            EXPECT_TRUE(own.front() == "1|" && onAir[number] == 1)
                << number.toStdString() << ": " << own.front().toStdString();
        }
    }
    Database::CloseThreadConnections();
}

// The second PC is told that the first is off (--take-over) while the first still runs: the first
// finds its note replaced at its next check and stops as a program whose database another took
// over, sending nothing more. Its stop leaves the second's lock file, which keeps its next start
// out.
TEST_P(NetworkShareTest, APcTakenOverWhileItRunsStopsAndLeavesTheTakersLockFile)
{
    Queue(10 * JobSize);
    Database::CloseThreadConnections();
    LaunchProgram();
    ASSERT_TRUE(WaitUntil([&] { return SentCount() >= 5; }, ProgramDeadline))
        << m_program.StandardError().toStdString() << m_folder.DebugLog().right(3000).toStdString();

    vexa::test::ChildProgram takingOver(m_otherFolder.path(), {"--take-over", kPcName});
    takingOver.SetLauncher(m_secondPc);
    ASSERT_TRUE(takingOver.Start());
    const QString stops = QStringLiteral("Vexa on the PC \"%1\" took over the main database (%2)")
                              .arg(kPcName, m_firstMount.File("VexaMain.db"));
    EXPECT_TRUE(WaitUntil([&] { return m_folder.DebugLog().contains(stops.toUtf8()); }, 25s))
        << m_folder.DebugLog().right(3000).toStdString();
    const int sentAtStop = SentCount();
    ASSERT_TRUE(m_program.WaitForEnd(ProgramDeadline));
    EXPECT_EQ(m_program.ExitCode(), 1);
    EXPECT_TRUE(m_program.StandardError().contains(stops.toUtf8()))
        << m_program.StandardError().toStdString();
    // Sending ended before the stop was logged; a send the modem had begun may still finish.
    EXPECT_LE(SentCount(), sentAtStop + 1);

    QFile lockFile(m_secondMount.File("VexaMain.db.lock"));
    ASSERT_TRUE(lockFile.open(QIODevice::ReadOnly)) << "the stop removed the second's lock file";
    EXPECT_TRUE(lockFile.readAll().startsWith(QByteArray::number(takingOver.Pid()).append('\n')));
    ExpectRefused(m_program, m_firstMount, m_modem);
}

// The first PC sends a job at a modem of 300 ms a send, and the second takes the database over
// while it does. The first finds its note replaced and stops, saying so; the second waits for that
// before it opens the database, then sends the rest. Each number goes on the air once, from one
// PC or the other, with one row; no program meets a disk I/O error; and the second, stopped and
// started again, finds nothing left to send.
void NetworkShareTest::TakeOverWhileTheFirstPcSends(const QStringList &secondsArguments)
{
    for (vexa::modemsim::ModemSimulator *modem : {&m_modem, &m_otherModem})
        modem->SetCommandDelay("AT+CMGS", 300ms);
    const QStringList numbers = Queue(JobSize);
    Database::CloseThreadConnections();
    LaunchProgram();
    ASSERT_TRUE(WaitUntil([&] { return SentCount() >= 3; }, ProgramDeadline))
        << m_program.StandardError().toStdString() << m_folder.DebugLog().right(3000).toStdString();

    vexa::test::ChildProgram second(m_otherFolder.path(), secondsArguments);
    second.SetLauncher(m_secondPc);
    ASSERT_TRUE(second.Start());
    EXPECT_TRUE(m_program.WaitForEnd(ProgramDeadline)) << "the first PC ran on beside the second";
    EXPECT_EQ(m_program.ExitCode(), 1);
    EXPECT_TRUE(m_program.StandardError().contains("took over the main database"))
        << m_program.StandardError().toStdString();

    UseDatabaseThrough(m_secondMount);
    const bool settled = SettledThroughTheShare(numbers);
    EXPECT_TRUE(second.Terminate(ProgramDeadline));
    ASSERT_TRUE(settled) << OutgoingRowsByNumber().size() << " numbers with rows, " << QueuedCount()
                         << " queued; " << second.StandardError().toStdString()
                         << vexa::test::DebugLogIn(m_otherFolder.path()).right(3000).toStdString();
    EXPECT_GT(m_otherModem.SentMessages().size(), 0u);

    const qsizetype sentBefore = m_otherModem.SentMessages().size();
    const qsizetype listingsBefore = m_otherModem.CommandLines().count(QByteArray("AT+CMGL=0"));
    vexa::test::ChildProgram again(m_otherFolder.path());
    again.SetLauncher(m_secondPc);
    ASSERT_TRUE(again.Start());
    EXPECT_TRUE(WaitUntil(
        [&] { return m_otherModem.CommandLines().count(QByteArray("AT+CMGL=0")) > listingsBefore; },
        ProgramDeadline))
        << again.StandardError().toStdString();
    EXPECT_TRUE(again.Terminate(ProgramDeadline));
    EXPECT_EQ(m_otherModem.SentMessages().size(), sentBefore) << "sent again after a restart";
    EXPECT_EQ(QueuedCount(), 0);
    ExpectEachOnTheAirOnceWithOneRow(numbers, {&m_program, &second, &again});
}

// The second PC's user answers "Take Over" (here --take-over) while the first PC still runs.
TEST_P(NetworkShareTest, ATakeOverWhileTheFirstPcSendsLetsTheSecondSendTheRestEachOnce)
{
    TakeOverWhileTheFirstPcSends({"--take-over", kPcName});
}

// Two PCs of one host name and one machine ID (cloned from one image), each with its own boot and
// processes: the second cannot tell the first's note from its own and takes over without asking.
TEST_P(NetworkShareTest, ACloneOfTheFirstPcTakesOverWhileItSendsAndEachNumberGoesOnce)
{
    const QByteArray machineId = NewMachineId();
    const QStringList first = Pc("first-clone", machineId, true);
    m_secondPc = Pc("second-clone", machineId);
    if (first.isEmpty() || m_secondPc.isEmpty())
        GTEST_SKIP() << "a process may not have a boot ID and processes of its own here "
                        "(unshare --pid --mount-proc, mount --bind on the boot ID)";
    m_program.SetLauncher(first);
    TakeOverWhileTheFirstPcSends({});
}

// A PC without a machine ID (an image prepared for cloning) cannot be told from another of its
// name, nor can another from it: a second PC is refused naming it, and once the second has taken
// over, the first, started again, is refused naming the second.
TEST_P(NetworkShareTest, APcWithoutAMachineIdIsToldFromAnotherOfItsNameInBothDirections)
{
    m_firstPc = Pc("first-without-id", QByteArray());
    if (m_firstPc.isEmpty())
        GTEST_SKIP() << "a process may not have a machine ID of its own here";
    m_program.SetLauncher(m_firstPc);
    for (vexa::modemsim::ModemSimulator *modem : {&m_modem, &m_otherModem})
        modem->SetCommandDelay("AT+CMGS", 300ms);
    Queue(JobSize);
    Database::CloseThreadConnections();
    LaunchProgram();
    ASSERT_TRUE(WaitUntil([&] { return SentCount() >= 3; }, ProgramDeadline))
        << m_program.StandardError().toStdString() << m_folder.DebugLog().right(3000).toStdString();
    ExpectTheSecondPcRefused();

    vexa::test::ChildProgram second(m_otherFolder.path(), {"--take-over", kPcName});
    second.SetLauncher(m_secondPc);
    ASSERT_TRUE(second.Start());
    EXPECT_TRUE(m_program.WaitForEnd(ProgramDeadline)) << "the first PC ran on beside the second";
    ASSERT_TRUE(WaitUntil([&] { return !m_otherModem.SentMessages().empty(); },
                          ProgramDeadline + DataSourceLock::ReplacedRunStops))
        << second.StandardError().toStdString();
    ExpectRefused(m_program, m_firstMount, m_modem);
    EXPECT_TRUE(second.Terminate(ProgramDeadline));
}

// A program killed while it sent left the file in WAL mode on a local disk, with its last commits
// only in the -wal; the folder is then reached over the share. The next start there reads every
// commit, takes the file out of WAL mode and sends the rest: each number has one row and went on
// the air at most once (the one on the modem at the kill may be "unconfirmed").
TEST_P(NetworkShareTest, AFileLeftInWalModeByAKilledProgramKeepsEveryCommitOnTheShare)
{
    const QString local = QDir(m_share.path()).filePath("VexaMain.db");
    Database::CloseThreadConnections();
    ASSERT_TRUE(vexa::platform::IniFile::Write(m_folder.File("General.ini"), "Database",
                                               "VexaMainDatabase", local));
    Database::ReloadConfig();
    const QStringList numbers = Queue(JobSize);
    Database::CloseThreadConnections(); // the queue is in the file itself now
    m_program.SetLauncher({});
    LaunchProgram();
    ASSERT_TRUE(WaitUntil([&] { return SentCount() >= 10; }, ProgramDeadline))
        << m_program.StandardError().toStdString() << m_folder.DebugLog().right(3000).toStdString();
    KillProgram();
    ASSERT_GT(QFile(local + "-wal").size(), 0) << "no commit was left in the -wal";

    UseDatabaseThrough(m_firstMount);
    const int sentAtKill = SentCount();
    LaunchProgram();
    ASSERT_TRUE(WaitUntil([&] { return SentCount() > sentAtKill; }, ProgramDeadline))
        << m_program.StandardError().toStdString() << m_folder.DebugLog().right(3000).toStdString();
    // Read before the test opens the file itself: the program took it out of WAL mode.
    QFile header(local);
    ASSERT_TRUE(header.open(QIODevice::ReadOnly));
    EXPECT_EQ(header.read(20).mid(18, 2), QByteArray("\x01\x01")) << "still in WAL mode";
    EXPECT_FALSE(QFile::exists(local + "-wal"));
    ExpectEachSettledOnce(numbers);
}

namespace {

// Waits until a process opens the file, as inotify sees it; false when none did within the time.
bool WaitForAnOpenOf(const QString &path, std::chrono::milliseconds within)
{
    const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (watch < 0)
        return false;
    bool opened = false;
    if (::inotify_add_watch(watch, QFile::encodeName(path).constData(), IN_OPEN) >= 0) {
        pollfd wait{watch, POLLIN, 0};
        opened = ::poll(&wait, 1, int(within.count())) == 1;
    }
    ::close(watch);
    return opened;
}

} // namespace

// Right after the program read its lock file (a check, or a look before a take), another PC
// writes its note there, as a PC taking over does while this one sleeps or is paused. The
// program's sending permit stands (a lock file's never lapses by itself), yet it begins no send
// from then on: each take and begin first finds its own note gone. It stops at its next check;
// only the send its modem had begun may still finish.
TEST_P(NetworkShareTest, AProgramWhoseNoteAnotherPcReplacedBeginsNoSendWhileItsPermitStands)
{
    m_modem.SetCommandDelay("AT+CMGS", 20ms);
    Queue(10 * JobSize);
    Database::CloseThreadConnections();
    LaunchProgram();
    ASSERT_TRUE(WaitUntil([&] { return SentCount() >= 5; }, ProgramDeadline))
        << m_program.StandardError().toStdString() << m_folder.DebugLog().right(3000).toStdString();
    ASSERT_TRUE(
        WaitForAnOpenOf(m_firstMount.File("VexaMain.db.lock"), 3 * DataSourceLock::KeepPeriod));
    QFile note(m_secondMount.File("VexaMain.db.lock"));
    ASSERT_TRUE(note.open(QIODevice::WriteOnly | QIODevice::Truncate));
    note.write("4242\nvexa\ntill-9\n0123456789abcdef0123456789abcdef\nboot\n");
    note.close();
    const int sentAtReplace = SentCount();

    ASSERT_TRUE(m_program.WaitForEnd(ProgramDeadline)) << "it ran on beside another PC";
    EXPECT_EQ(m_program.ExitCode(), 1);
    EXPECT_TRUE(m_program.StandardError().contains("Vexa on the PC \"till-9\" took over"))
        << m_program.StandardError().toStdString();
    EXPECT_LE(SentCount(), sentAtReplace + 1) << "it sent on after another PC's note stood";
    for (const auto &[number, times] : OnAir())
        EXPECT_EQ(times, 1) << number.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Backends, NetworkShareTest, ::testing::Values(Backend::Sqlite),
                         vexa::test::BackendName);
