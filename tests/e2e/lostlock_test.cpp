// A program on a shared PostgreSQL database whose network froze, or whose process was stopped,
// for longer than a live holder of the database's lock is ever silent: another program takes the
// lock over and sends the queue. When the first comes back it has lost its lock: it takes and
// sends nothing more, tells the user and ends, also when its notice is a message box that nobody
// clicks. Each number goes on the air once and keeps one row, except at most the one the first
// program's modem held at the freeze, which is on the air once or recorded "unconfirmed".
//
// Nothing the first program took is lost either: what it took and had not begun to send goes out
// from the second, and only a send that had begun (so it went on the air) may be recorded
// "unconfirmed". That holds when only its lock's checks go unanswered while it sends fast, when it
// comes back the moment the second holds the lock, and when its own limit of silence is longer
// than the second's.
#include "platform/inifile.h"
#include "programonmodem.h"
#include "queuedoffers.h"
#include "support/backend.h"
#include "support/commitcutproxy.h"
#include "support/pgserver.h"
#include "support/serverlockholder.h"
#include "ui/support/xvfbdisplay.h"

#include <QTemporaryDir>
#include <algorithm>
#include <csignal>
#include <memory>
#include <set>

using vexa::platform::Database;
using vexa::test::WaitUntil;

namespace {

constexpr int JobSize = 80;
// As long as the sends of a real modem take, or longer: a modem then takes one entry at a time.
constexpr std::chrono::milliseconds SendTime{150};
const QByteArray FirstImsi = "240070000000001";
const QByteArray kStops = "another Vexa program now runs on it";

struct Row
{
    const char *name;
    bool stopped;  // SIGSTOP, else a network that freezes
    bool onScreen; // its notices are message boxes on a display, which nobody clicks
    bool lockConnectionOnly = false;               // only the connection holding its lock freezes
    int firstStaleLockSeconds = 15;                // the first program's limit; the second's is 15
    std::chrono::milliseconds sendTime = SendTime; // of both modems
    int jobSize = JobSize;
};

void PrintTo(const Row &row, std::ostream *os)
{
    *os << row.name;
}

class TakenOverTest : public vexa::test::ProgramOnModem, public ::testing::WithParamInterface<Row>
{
protected:
    // This fixture's own program (m_program, on the test's data folder) is the second one, which
    // takes over; the first has a folder and a modem of its own and reaches the server through a
    // proxy, so the test itself still reads the database while the first's network is frozen.
    TakenOverTest() : ProgramOnModem(SendTime) {}
    ~TakenOverTest() override
    {
        if (m_stopped && m_first.IsRunning())
            ::kill(pid_t(m_first.Pid()), SIGCONT);
        m_first.Kill();
    }

    void SetUp() override
    {
        VEXA_USE_BACKEND(vexa::test::Backend::PostgreSql, m_folder.Path());
        ASSERT_TRUE(vexa::platform::IniFile::Write(m_folder.File("General.ini"), "Database",
                                                   "StaleLockSeconds", "15"));
        QString error;
        ASSERT_TRUE(m_firstModem.Start(&error)) << error.toStdString();
        m_firstModem.SetCommandDelay("AT+CMGS", GetParam().sendTime);
        m_modem.SetCommandDelay("AT+CMGS", GetParam().sendTime);
        const QString firstIni = QDir(m_firstFolder.path()).filePath("General.ini");
        ASSERT_TRUE(QFile::copy(m_folder.File("General.ini"), firstIni));
        ASSERT_TRUE(
            vexa::platform::IniFile::Write(firstIni, "Database", "StaleLockSeconds",
                                           QString::number(GetParam().firstStaleLockSeconds)));
        QFile eim(QDir(m_firstFolder.path()).filePath("EIM.ini"));
        ASSERT_TRUE(eim.open(QIODevice::WriteOnly));
        eim.write(vexa::test::OneModemEIMIni(m_firstModem.DevicePath()));
        eim.close();
        ASSERT_GT(m_proxy.StartInFrontOf(m_firstFolder.path(),
                                         {Database::MainSource, Database::ExtSource}),
                  0);
        if (GetParam().onScreen) {
            m_display = std::make_unique<vexa::test::XvfbDisplay>();
            ASSERT_TRUE(m_display->Error().isEmpty()) << m_display->Error().toStdString();
            m_first.SetEnvironment(m_display->Environment());
        }
    }

    static QString Number(int i) { return QStringLiteral("+4573%1").arg(i, 6, 10, QChar('0')); }

    static QStringList Queue(int count) { return vexa::test::QueueOffers(count, Number); }

    static int Accepted(const vexa::modemsim::ModemSimulator &modem)
    {
        int count = 0;
        for (const auto &sms : modem.SentMessages())
            count += sms.accepted ? 1 : 0;
        return count;
    }

    // The queue entries a modem of the first program has taken (begun to send or not).
    static std::set<qint64> TakenByTheFirst() { return TakenBy(FirstImsi); }
    static std::set<qint64> TakenBy(const QByteArray &imsi)
    {
        std::set<qint64> taken;
        Database::Select(
            Database::MainSource,
            QStringLiteral("SELECT \"QueueID\" FROM \"SendQueue\" WHERE \"State\" <> 0 "
                           "AND \"IMSI\" = ?"),
            {QString::fromLatin1(imsi)}, [&](const QSqlQuery &row) {
                taken.insert(row.value(0).toLongLong());
                return true;
            });
        Database::CloseThreadConnections();
        return taken;
    }

    // Waits until the second program has settled the whole queue (each number its row, the
    // queue empty), noting every entry the first takes meanwhile that it had not taken before.
    bool SettledWhileTheFirstTakes(const QStringList &numbers, const std::set<qint64> &before,
                                   std::set<qint64> &takenAfter, std::chrono::milliseconds within)
    {
        return WaitUntil(
            [&] {
                for (const qint64 id : TakenByTheFirst())
                    if (!before.contains(id))
                        takenAfter.insert(id);
                const bool done
                    = int(OutgoingRowsByNumber().size()) == numbers.size() && QueuedCount() == 0;
                Database::CloseThreadConnections();
                return done;
            },
            within);
    }

    // SMS on the air by number, from both programs' modems.
    std::map<QString, int> OnAirFromBoth() const
    {
        std::map<QString, int> onAir = OnAir();
        for (const auto &sms : m_firstModem.SentMessages())
            if (sms.accepted)
                ++onAir[sms.number];
        return onAir;
    }

    QByteArray FirstLog() const
    {
        QByteArray log;
        const QDir folder(m_firstFolder.path());
        for (const QString &name : folder.entryList({"VexaDebug*.txt"}, QDir::Files, QDir::Name)) {
            QFile file(folder.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                log += file.readAll();
        }
        return log;
    }

    void Pause()
    {
        if (GetParam().stopped) {
            ASSERT_EQ(::kill(pid_t(m_first.Pid()), SIGSTOP), 0);
            m_stopped = true;
        } else if (GetParam().lockConnectionOnly) {
            m_proxy.FreezeLockConnections(std::chrono::minutes(10));
        } else {
            m_proxy.Freeze(std::chrono::minutes(10));
        }
    }

    void Resume()
    {
        if (GetParam().stopped) {
            ASSERT_EQ(::kill(pid_t(m_first.Pid()), SIGCONT), 0);
            m_stopped = false;
        } else {
            m_proxy.Thaw();
        }
    }

    QTemporaryDir m_firstFolder;
    vexa::modemsim::ModemSimulator m_firstModem{[] {
        vexa::modemsim::ModemOptions options;
        options.imsi = FirstImsi;
        return options;
    }()};
    vexa::test::ChildProgram m_first{m_firstFolder.path()};
    vexa::test::CommitCutProxy m_proxy{vexa::test::PgServer::Shared().Port()};
    std::unique_ptr<vexa::test::XvfbDisplay> m_display;
    bool m_stopped = false;
};

} // namespace

TEST_P(TakenOverTest, TheFirstProgramSendsAndTakesNothingOnceAnotherTookItsDatabase)
{
    const QStringList numbers = Queue(JobSize);
    ASSERT_TRUE(m_first.Start());
    ASSERT_TRUE(WaitUntil([&] { return Accepted(m_firstModem) >= 10; }, ProgramDeadline))
        << m_first.StandardError().toStdString();
    const qint64 lockSession = vexa::test::MainLockHolderPid();
    ASSERT_NE(lockSession, 0);

    Pause();
    // Silent for longer than a live holder ever is: the second program's start ends the first's
    // session and takes the lock over.
    ASSERT_TRUE(vexa::test::WaitUntilSessionSilent(lockSession, std::chrono::seconds(15)));
    LaunchProgram();
    // It sends while the first is away (where its start is not held up by what the first left
    // open on the server).
    WaitUntil([&] { return SentCount() >= 5; }, std::chrono::seconds(30));
    const std::set<qint64> takenBefore = TakenByTheFirst();
    const int sentBefore = Accepted(m_firstModem);
    Resume();

    if (!GetParam().onScreen) {
        EXPECT_TRUE(m_first.WaitForEnd(ProgramDeadline))
            << "it ran on beside the other: " << FirstLog().right(3000).toStdString();
        EXPECT_EQ(m_first.ExitCode(), 1);
        EXPECT_TRUE(m_first.StandardError().contains(kStops))
            << m_first.StandardError().toStdString();
    }
    // Until the second has settled the whole queue, the first takes no entry.
    std::set<qint64> takenAfter;
    const bool settled
        = SettledWhileTheFirstTakes(numbers, takenBefore, takenAfter, ProgramDeadline);
    EXPECT_TRUE(settled) << OutgoingRowsByNumber().size() << " numbers with rows, "
                         << QueuedCount() << " queued; "
                         << m_folder.DebugLog().right(3000).toStdString();
    EXPECT_TRUE(takenAfter.empty()) << takenAfter.size() << " entries taken after the thaw";
    // At most the send the first's modem held as it stopped may still reach the air.
    EXPECT_LE(Accepted(m_firstModem), sentBefore + 1);
    if (GetParam().onScreen) {
        // Its notice waits for a click; nothing was sent or taken meanwhile.
        EXPECT_TRUE(m_first.IsRunning());
        const QByteArray log = FirstLog();
        EXPECT_TRUE(log.contains(kStops)) << log.right(3000).toStdString();
    }

    const auto rows = OutgoingRowsByNumber();
    std::map<QString, int> onAir = OnAirFromBoth();
    QStringList missing;
    for (const QString &number : numbers) {
        EXPECT_LE(onAir[number], 1) << number.toStdString() << " went out twice";
        const QStringList own = rows.count(number) ? rows.at(number) : QStringList();
        EXPECT_EQ(own.size(), 1) << number.toStdString() << ": " << own.join(", ").toStdString();
        if (onAir[number] == 0) {
            missing << number;
            EXPECT_EQ(own, QStringList{"0|unconfirmed"}) << number.toStdString();
        } else if (own.size() == 1) {
            EXPECT_TRUE(own.front() == "1|" || own.front() == "0|unconfirmed")
                << number.toStdString() << ": " << own.front().toStdString();
        }
    }
    EXPECT_LE(missing.size(), 1) << missing.join(", ").toStdString();
    EndProgram();
}

INSTANTIATE_TEST_SUITE_P(Pauses, TakenOverTest,
                         ::testing::Values(Row{"FrozenNetwork", false, false},
                                           Row{"FrozenNetworkOnScreen", false, true},
                                           Row{"Stopped", true, false},
                                           Row{"StoppedOnScreen", true, true}),
                         [](const auto &info) { return std::string(info.param.name); });

namespace {

class TakeoverLosesNothingTest : public TakenOverTest
{
};

// The sends a modem was asked for so far.
int Sends(const vexa::modemsim::ModemSimulator &modem)
{
    const QList<QByteArray> lines = modem.CommandLines();
    return int(std::count_if(lines.begin(), lines.end(),
                             [](const QByteArray &line) { return line.startsWith("AT+CMGS"); }));
}

} // namespace

TEST_P(TakeoverLosesNothingTest, EveryNumberGoesOnTheAirOnceAndTheFirstSendsNothingAfterIt)
{
    const Row &row = GetParam();
    const QStringList numbers = Queue(row.jobSize);
    ASSERT_TRUE(m_first.Start());
    // Sending, with entries taken ahead of what is on the air where the modem is fast; a busy
    // machine may slow the program to one at a time, which must lose nothing either.
    const size_t takenAhead = row.sendTime < SendTime ? 2 : 1;
    const auto sending = [&](size_t taken) {
        return WaitUntil(
            [&] { return Accepted(m_firstModem) >= 10 && TakenByTheFirst().size() >= taken; },
            ProgramDeadline / 2);
    };
    ASSERT_TRUE(sending(takenAhead) || sending(1)) << m_first.StandardError().toStdString();
    const qint64 lockSession = vexa::test::MainLockHolderPid();
    ASSERT_NE(lockSession, 0);
    if (!row.lockConnectionOnly) {
        // While its modem has a message: not in the middle of a write to the database.
        const int sends = Sends(m_firstModem);
        ASSERT_TRUE(WaitUntil([&] { return Sends(m_firstModem) > sends; }, ProgramDeadline));
    }
    Pause();

    ASSERT_TRUE(vexa::test::WaitUntilSessionSilent(lockSession, std::chrono::seconds(15)));
    LaunchProgram();
    ASSERT_TRUE(WaitUntil(
        [&] {
            const qint64 holder = vexa::test::MainLockHolderPid();
            return holder != 0 && holder != lockSession;
        },
        ProgramDeadline))
        << m_folder.DebugLog().right(3000).toStdString();
    // The second holds the lock: the first may not take or send from here on.
    const std::set<qint64> takenAtTakeover = TakenByTheFirst();
    const int sentAtTakeover = Accepted(m_firstModem);
    if (row.onScreen) {
        // Back at once, before the second has taken anything.
        EXPECT_EQ(SentCount(), 0);
        EXPECT_TRUE(TakenBy(vexa::modemsim::ModemOptions().imsi).empty());
        Resume();
    } else {
        WaitUntil([&] { return SentCount() >= 5; }, std::chrono::seconds(30));
        Resume();
    }

    std::set<qint64> takenAfter;
    const bool settled
        = SettledWhileTheFirstTakes(numbers, takenAtTakeover, takenAfter, 2 * ProgramDeadline);
    EXPECT_TRUE(settled) << OutgoingRowsByNumber().size() << " numbers with rows, " << QueuedCount()
                         << " queued; " << m_folder.DebugLog().right(3000).toStdString();
    EXPECT_TRUE(takenAfter.empty()) << takenAfter.size() << " entries taken after the takeover";
    EXPECT_EQ(Accepted(m_firstModem), sentAtTakeover) << "the first sent after the takeover";

    const auto rows = OutgoingRowsByNumber();
    std::map<QString, int> onAir = OnAirFromBoth();
    for (const QString &number : numbers) {
        EXPECT_EQ(onAir[number], 1)
            << number.toStdString() << " on the air " << onAir[number] << " times";
        const QStringList own = rows.count(number) ? rows.at(number) : QStringList();
        EXPECT_TRUE(own == QStringList{"1|"} || own == QStringList{"0|unconfirmed"})
            << number.toStdString() << ": " << own.join(", ").toStdString();
    }
    EndProgram();
}

INSTANTIATE_TEST_SUITE_P(Takeovers, TakeoverLosesNothingTest,
                         ::testing::Values(Row{"LockChecksUnansweredAtAFastModem", false, false,
                                               true, 15, std::chrono::milliseconds(20), 800},
                                           Row{"FrozenNetworkOnScreenBackAtTheTakeover", false,
                                               true},
                                           Row{"StoppedAtTheShippedLimitOnScreenBackAtTheTakeover",
                                               true, true, false, 120}),
                         [](const auto &info) { return std::string(info.param.name); });
