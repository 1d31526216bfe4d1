// One program per main database: the lock a program holds on its data source while it runs, on
// both backends; what becomes of it when a server drops the connection that held it; and the
// session a PC that lost its power leaves holding it on the server.
#include "platform/database.h"
#include "platform/datasourcelock.h"
#include "platform/datasourcelockkeeper.h"
#include "platform/deadnetworklimits.h"
#include "platform/inifile.h"
#include "platform/lockfile.h"
#include "platform/sharedfilesystem.h"
#include "support/backend.h"
#include "support/commitcutproxy.h"
#include "support/pgserver.h"
#include "support/serverlockholder.h"
#include "support/tempdatafolder.h"
#include "support/waituntil.h"

#include <QFile>
#include <QSqlError>
#include <gtest/gtest.h>
#include <map>
#include <unistd.h>

using namespace vexa::platform;
using State = DataSourceLock::State;
using namespace std::chrono_literals;

namespace {

const QString kMain = Database::MainSource;

using DataSourceLockTest = vexa::test::BackendTest;

// A second holder is refused while the first holds the lock, on SQLite also from a second data
// folder that names the same file by its path; once the first lets go, the lock is free again.
TEST_P(DataSourceLockTest, IsHeldByOneHolderAtATime)
{
    auto first = std::make_unique<DataSourceLock>(kMain);
    ASSERT_EQ(first->Take().state, State::Held);
    EXPECT_EQ(DataSourceLock(kMain).Take().state, State::HeldElsewhere);
    EXPECT_EQ(first->Keep().state, State::Held);

    if (CurrentBackend() == vexa::test::Backend::Sqlite) {
        const QString file = Database::Config(kMain).databaseName;
        EXPECT_TRUE(DataSourceLock::Where(kMain).endsWith("VexaMain.db"));
        vexa::test::TempDataFolder other; // installed as the data folder until it goes
        ASSERT_TRUE(
            IniFile::Write(other.File("General.ini"), "Database", "VexaMainDatabase", file));
        Database::ReloadConfig();
        EXPECT_EQ(DataSourceLock(kMain).Take().state, State::HeldElsewhere);
    } else {
        EXPECT_TRUE(DataSourceLock::Where(kMain).startsWith("database \""));
    }
    Database::ReloadConfig();

    first.reset();
    DataSourceLock second(kMain);
    EXPECT_EQ(second.Take().state, State::Held);
}

VEXA_INSTANTIATE_ON_BACKENDS(DataSourceLockTest);

// An SQLite file on a network share, where a PC that cannot see this program's lock may take the
// lock file over (its user said this PC is off) and write its note over this program's. The
// keeper reads the note again at each check and finds the lock another's once that PC's note
// stands there; the file stays that PC's when the keeper lets go.
TEST(DataSourceLockOnAShare, TheKeeperFindsTheLockAnothersOnceAnotherPcsNoteReplacedItsOwn)
{
    vexa::test::TempDataFolder folder;
    VEXA_USE_BACKEND(vexa::test::Backend::Sqlite, folder.Path());
    const FileSystemKindForTests shared(true);
    const QString path = DataSourceLock::LockFilePath(kMain);
    const QByteArray otherPc = "4242\nvexa\ntill-9\n";
    QObject context;
    std::vector<DataSourceLock::Report> told;
    {
        DataSourceLockKeeper keeper(
            kMain, &context, [&](const DataSourceLock::Report &report) { told.push_back(report); });
        ASSERT_TRUE(keeper.Start());
        ASSERT_TRUE(vexa::test::WaitUntil([&] { return !told.empty(); }));
        ASSERT_EQ(told.front().state, State::Held);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)); // over the held file, as that PC writes it
        file.write(otherPc);
        file.close();
        ASSERT_TRUE(
            vexa::test::WaitUntil([&] { return told.size() > 1; }, 3 * DataSourceLock::KeepPeriod));
        EXPECT_EQ(told.back().state, State::HeldElsewhere);
        EXPECT_EQ(told.back().otherPc, "till-9");
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "the keeper removed that PC's file";
    EXPECT_EQ(file.readAll(), otherPc);
}

// A program that took the lock file over on a share (its user said the other PC is off) holds
// the file but does not use the database while the run it replaced may still: Take and Keep say
// Replacing, naming that PC and when the wait ends at the latest, until the replaced run's mark
// says it stopped. From then on the lock is held, and this program's note stands in the file.
TEST(DataSourceLockOnAShare, ATakeOverUsesTheDatabaseOnlyOnceTheReplacedRunHasStopped)
{
    vexa::test::TempDataFolder folder;
    VEXA_USE_BACKEND(vexa::test::Backend::Sqlite, folder.Path());
    const FileSystemKindForTests shared(true);
    const QString path = DataSourceLock::LockFilePath(kMain);
    folder.WriteFile("VexaMain.db.lock", "4242\nvexa\ntill-9\nab12\nboot\n");
    const LockFile::TakingOver off("till-9");
    DataSourceLock lock(kMain);
    const QDateTime before = QDateTime::currentDateTime();
    DataSourceLock::Report report = lock.Take();
    ASSERT_EQ(report.state, State::Replacing);
    EXPECT_EQ(report.otherPc, "till-9");
    EXPECT_GE(before.secsTo(report.usableAt), DataSourceLock::ReplacedRunStops.count() - 1);
    EXPECT_EQ(lock.Keep().state, State::Replacing);

    QFile note(path);
    ASSERT_TRUE(note.open(QIODevice::ReadOnly));
    folder.WriteFile("VexaMain.db.lock.stopped", note.readAll()); // as the replaced run leaves it
    EXPECT_EQ(lock.Keep().state, State::Held);
    EXPECT_EQ(lock.Keep().state, State::Held);
    EXPECT_TRUE(DataSourceLock::NoteStands(kMain));
    folder.WriteFile("VexaMain.db.lock", "4242\nvexa\ntill-7\ncd34\nboot\n");
    EXPECT_FALSE(DataSourceLock::NoteStands(kMain));
    report = lock.Keep();
    EXPECT_EQ(report.state, State::HeldElsewhere);
    EXPECT_EQ(report.otherPc, "till-7");
}

using vexa::test::MainLockHolderPid;
using vexa::test::OtherProgramsConnection;
using vexa::test::WaitUntil;
using vexa::test::WaitUntilSessionSilent;

class DataSourceLockOnServer : public ::testing::Test
{
protected:
    void SetUp() override { VEXA_USE_BACKEND(vexa::test::Backend::PostgreSql, m_folder.Path()); }
    // The lock's connections log in as that database user from now on.
    void ConnectAs(const QString &user)
    {
        ASSERT_TRUE(IniFile::Write(m_folder.File("General.ini"), "Database", "VexaMainUser", user));
        Database::ReloadConfig();
    }

    vexa::test::TempDataFolder m_folder;
};

// The server's lock goes with its connection. Keep() takes it again on a new one; when another
// holder took it in the meantime, Keep() says so.
TEST_F(DataSourceLockOnServer, ALockLostWithItsConnectionIsTakenAgainOrFoundTaken)
{
    const auto endHolder = [] {
        QString error;
        ASSERT_TRUE(vexa::test::PgServer::Shared().RunAdmin(
            QStringLiteral("SELECT pg_terminate_backend(pid, 10000) FROM pg_locks WHERE "
                           "locktype = 'advisory' AND objsubid = 2 AND granted AND database = "
                           "(SELECT oid FROM pg_database WHERE datname = '%1')")
                .arg(Database::Config(kMain).databaseName),
            &error))
            << error.toStdString();
    };
    DataSourceLock lock(kMain);
    ASSERT_EQ(lock.Take().state, State::Held);
    EXPECT_TRUE(lock.NeedsKeeping());

    endHolder();
    EXPECT_EQ(lock.Keep().state, State::Held) << "taken again on a new connection";
    EXPECT_EQ(DataSourceLock(kMain).Take().state, State::HeldElsewhere);

    endHolder();
    DataSourceLock other(kMain);
    ASSERT_EQ(other.Take().state, State::Held);
    EXPECT_EQ(lock.Keep().state, State::HeldElsewhere);
}

// A holder that checks its lock is named by where it connects from. One whose session has been
// silent for longer than a live holder's ever is, but not for the limit, is named with the time
// from which it counts as a leftover. One whose session has been silent past the limit (a PC that
// lost its power keeps its session open on the server) has its session ended, and the lock is
// taken.
TEST_F(DataSourceLockOnServer, ASessionSilentPastTheLimitIsEndedAndALiveOneNamed)
{
    DataSourceLock gone(kMain);
    ASSERT_EQ(gone.Take().state, State::Held);
    const qint64 pid = MainLockHolderPid();
    ASSERT_NE(pid, 0);

    const DataSourceLock::Report refused = DataSourceLock(kMain).Take();
    EXPECT_EQ(refused.state, State::HeldElsewhere);
    EXPECT_TRUE(refused.holder.startsWith("127.0.0.1:")) << refused.holder.toStdString();
    EXPECT_TRUE(refused.error.isEmpty()) << refused.error.toStdString();
    EXPECT_FALSE(refused.leftoverAt.isValid()) << "a live holder was taken for a silent one";

    ASSERT_TRUE(WaitUntilSessionSilent(pid, DataSourceLock::LiveSilence));
    const DataSourceLock::Report silent = DataSourceLock(kMain, 60s).Take();
    EXPECT_EQ(silent.state, State::HeldElsewhere);
    ASSERT_TRUE(silent.silentSince.isValid());
    EXPECT_LE(silent.silentSince, QDateTime::currentDateTime().addSecs(-10));
    EXPECT_EQ(silent.leftoverAt, silent.silentSince.addSecs(60));

    DataSourceLock taker(kMain, 2s);
    const DataSourceLock::Report taken = taker.Take();
    ASSERT_EQ(taken.state, State::Held) << taken.error.toStdString();
    EXPECT_TRUE(taken.endedSession.contains(QStringLiteral("Ended session %1 ").arg(pid)))
        << taken.endedSession.toStdString();
    EXPECT_TRUE(taken.endedSession.contains("from 127.0.0.1:")) << taken.endedSession.toStdString();
    EXPECT_TRUE(taken.endedSession.contains("silent since")) << taken.endedSession.toStdString();
    EXPECT_NE(MainLockHolderPid(), pid);
    // Were the program whose session was ended still running, it would find the lock taken.
    EXPECT_EQ(gone.Keep().state, State::HeldElsewhere);
}

// A silent session that this database user may not look at, or may not end (another user's;
// ending needs the same user, a superuser or pg_signal_backend), is left alone and the start is
// told why.
TEST_F(DataSourceLockOnServer, ASilentSessionThisUserMayNotSeeOrEndIsLeftAndSaidSo)
{
    const QString clerk = QStringLiteral("vexa_clerk_%1").arg(::getpid());
    vexa::test::PgServer &server = vexa::test::PgServer::Shared();
    ASSERT_TRUE(
        server.RunAdmin(QStringLiteral("DROP ROLE IF EXISTS %1; CREATE ROLE %1 LOGIN").arg(clerk)));

    DataSourceLock holder(kMain); // the server's superuser
    ASSERT_EQ(holder.Take().state, State::Held);
    const qint64 pid = MainLockHolderPid();
    ASSERT_TRUE(WaitUntilSessionSilent(pid, 1s));
    ConnectAs(clerk);
    const struct
    {
        const char *grant; // what the clerk is given first
        const char *error;
    } cases[] = {
        {nullptr, "may not see how long the session has been silent"},
        {"GRANT pg_read_all_stats TO %1", "the server refused to end it: "},
    };
    for (const auto &[grant, error] : cases) {
        SCOPED_TRACE(grant ? grant : "nothing");
        if (grant) {
            ASSERT_TRUE(server.RunAdmin(QString::fromLatin1(grant).arg(clerk)));
        }
        const DataSourceLock::Report report = DataSourceLock(kMain, 1s).Take();
        EXPECT_EQ(report.state, State::HeldElsewhere);
        EXPECT_TRUE(report.error.contains(error)) << report.error.toStdString();
        EXPECT_FALSE(report.holder.isEmpty());
        EXPECT_EQ(MainLockHolderPid(), pid);
    }
    ConnectAs("postgres");
    server.RunAdmin("DROP ROLE " + clerk);
}

// A connection lost on the way (the network, not the server, failed) leaves the session that
// held the lock on the server, silent. The holder finds its own earlier session holding the lock
// and ends it at once: it does not take it for another program and stop.
TEST_F(DataSourceLockOnServer, ItsOwnSessionLeftOnTheServerIsEndedAtOnce)
{
    vexa::test::CommitCutProxy proxy(vexa::test::PgServer::Shared().Port());
    ASSERT_NE(proxy.StartInFrontOf(m_folder.Path()), 0);

    DataSourceLock lock(kMain);
    ASSERT_EQ(lock.Take().state, State::Held);
    const qint64 pid = MainLockHolderPid();
    ASSERT_NE(pid, 0);
    proxy.LeaveSessionsBehind();

    const DataSourceLock::Report kept = lock.Keep();
    ASSERT_EQ(kept.state, State::Held) << kept.error.toStdString();
    EXPECT_TRUE(kept.endedSession.contains(QStringLiteral("earlier session %1 ").arg(pid)))
        << kept.endedSession.toStdString();
    const qint64 now = MainLockHolderPid();
    EXPECT_NE(now, 0);
    EXPECT_NE(now, pid);
    EXPECT_EQ(lock.Keep().state, State::Held);
}

} // namespace

namespace {

qint64 SessionPid(QSqlDatabase &db)
{
    QSqlQuery query(db);
    return query.exec("SELECT pg_backend_pid()") && query.next() ? query.value(0).toLongLong() : 0;
}

bool SessionExists(qint64 pid)
{
    bool exists = false;
    Database::Select(kMain, "SELECT 1 FROM pg_stat_activity WHERE pid = ?", {pid},
                     [&](const QSqlQuery &) {
                         exists = true;
                         return false;
                     });
    return exists;
}

} // namespace

// A PC that lost its power in the middle of a write leaves, beside its lock's session, a session
// in its transaction, holding its locks. Taking over from that program ends each of its sessions
// (found by the program's mark) and names them, and no session of another program or of this one.
TEST_F(DataSourceLockOnServer, ATakeOverEndsEverySessionOfTheProgramItReplacesAndNoOther)
{
    ASSERT_TRUE(Database::Exec(kMain, "CREATE TABLE \"Thing\" (\"ID\" INTEGER)"));
    const QString goneMark = "Vexa-00000000000000aa";
    QSqlDatabase holder = OtherProgramsConnection(kMain, "gone lock", goneMark);
    QSqlDatabase writer = OtherProgramsConnection(kMain, "gone write", goneMark);
    QSqlDatabase other = OtherProgramsConnection(kMain, "another program", "Vexa-00000000000000bb");
    for (QSqlDatabase *db : {&holder, &writer, &other})
        ASSERT_TRUE(db->open()) << db->lastError().text().toStdString();
    ASSERT_TRUE(vexa::test::HoldMainLock(holder));
    QSqlQuery write(writer);
    ASSERT_TRUE(write.exec("BEGIN") && write.exec("INSERT INTO \"Thing\" VALUES (1)"));
    const qint64 holderPid = SessionPid(holder), writerPid = SessionPid(writer),
                 otherPid = SessionPid(other);
    ASSERT_TRUE(WaitUntilSessionSilent(holderPid, 1s));
    const qint64 ownPid = [] {
        qint64 pid = 0;
        Database::Select(kMain, "SELECT pg_backend_pid()", {}, [&](const QSqlQuery &row) {
            pid = row.value(0).toLongLong();
            return false;
        });
        return pid;
    }();

    DataSourceLock taker(kMain, 1s);
    const DataSourceLock::Report taken = taker.Take();
    ASSERT_EQ(taken.state, State::Held) << taken.error.toStdString();
    const std::string told = taken.endedSession.toStdString();
    EXPECT_TRUE(taken.endedSession.contains(QStringLiteral("Ended session %1 ").arg(holderPid)))
        << told;
    EXPECT_TRUE(
        taken.endedSession.contains(QStringLiteral("session %1 from 127.0.0.1:").arg(writerPid)))
        << told;
    EXPECT_TRUE(taken.endedSession.contains("idle in transaction since")) << told;
    EXPECT_FALSE(taken.endedSession.contains(QStringLiteral("session %1 ").arg(otherPid))) << told;
    EXPECT_TRUE(WaitUntil([&] { return !SessionExists(writerPid); }));
    EXPECT_TRUE(SessionExists(otherPid));
    EXPECT_TRUE(SessionExists(ownPid));
    write = QSqlQuery();
    for (QSqlDatabase *db : {&holder, &writer, &other}) {
        db->close();
        *db = QSqlDatabase();
    }
    for (const QString name : {"gone lock", "gone write", "another program"})
        QSqlDatabase::removeDatabase(name);
}

// A holder found silent for a short while may be a program whose PC has just lost its power: the
// take says to look again, until the holder has answered a check (a live one) or been silent for
// longer. A session of an earlier run that has ended (its data folder's lock is free) is ended at
// once, however short its silence, with that run's other sessions.
TEST_F(DataSourceLockOnServer, AShortSilenceIsLookedAtAgainAndAnEndedRunsSessionsEndedAtOnce)
{
    ASSERT_TRUE(Database::Exec(kMain, "CREATE TABLE \"Thing\" (\"ID\" INTEGER)"));
    const QString endedMark = "Vexa-00000000000000cc";
    QSqlDatabase holder = OtherProgramsConnection(kMain, "ended lock", endedMark);
    QSqlDatabase writer = OtherProgramsConnection(kMain, "ended write", endedMark);
    for (QSqlDatabase *db : {&holder, &writer})
        ASSERT_TRUE(db->open()) << db->lastError().text().toStdString();
    ASSERT_TRUE(vexa::test::HoldMainLock(holder));
    QSqlQuery write(writer);
    ASSERT_TRUE(write.exec("BEGIN") && write.exec("INSERT INTO \"Thing\" VALUES (1)"));
    const qint64 holderPid = SessionPid(holder), writerPid = SessionPid(writer);

    DataSourceLock looking(kMain);
    const DataSourceLock::Report first = looking.Take();
    EXPECT_EQ(first.state, State::HeldElsewhere);
    EXPECT_TRUE(first.lookAgain) << "a holder silent for less than two checks was taken for live";
    EXPECT_TRUE(first.silentSince.isValid());
    EXPECT_FALSE(first.leftoverAt.isValid());
    // Unanswered, it is looked at again; once it answers a check (its state changes, a second
    // later at least by the server's clock), it is a live holder.
    EXPECT_TRUE(looking.Take().lookAgain);
    ASSERT_TRUE(WaitUntilSessionSilent(holderPid, 1s));
    ASSERT_TRUE(QSqlQuery(holder).exec("SELECT 1"));
    const DataSourceLock::Report answered = looking.Take();
    EXPECT_EQ(answered.state, State::HeldElsewhere);
    EXPECT_FALSE(answered.lookAgain);
    EXPECT_FALSE(answered.silentSince.isValid());

    // A copy of that run's data folder, or a clone of its PC, may not know that run has ended:
    // a holder that answers its checks is live.
    DataSourceLock copied(kMain);
    copied.SetEarlierRun(endedMark, DataSourceLock::EarlierRun::MayRun);
    EXPECT_EQ(copied.Take().state, State::HeldElsewhere) << "a live holder was ended";

    DataSourceLock restarted(kMain);
    restarted.SetEarlierRun(endedMark, DataSourceLock::EarlierRun::Ended);
    const DataSourceLock::Report taken = restarted.Take();
    ASSERT_EQ(taken.state, State::Held) << taken.error.toStdString();
    const std::string told = taken.endedSession.toStdString();
    EXPECT_TRUE(taken.endedSession.contains(QStringLiteral("Ended session %1 ").arg(holderPid)))
        << told;
    EXPECT_TRUE(taken.endedSession.contains("this data folder's earlier Vexa program")) << told;
    EXPECT_TRUE(taken.endedSession.contains(QStringLiteral("session %1 from").arg(writerPid)))
        << told;
    EXPECT_TRUE(WaitUntil([&] { return !SessionExists(writerPid); }));
    write = QSqlQuery();
    for (QSqlDatabase *db : {&holder, &writer}) {
        db->close();
        *db = QSqlDatabase();
    }
    for (const QString name : {"ended lock", "ended write"})
        QSqlDatabase::removeDatabase(name);
}

// A session of an earlier run that may still run (of another boot, or of a PC this one cannot be
// told from) is ended once it has missed checks, long before the silence limit of another
// program's session.
TEST_F(DataSourceLockOnServer, AnEarlierRunThatMayStillRunIsEndedOnceItHasMissedChecks)
{
    ASSERT_TRUE(
        IniFile::Write(m_folder.File("General.ini"), "Database", "StaleLockSeconds", "600"));
    Database::ReloadConfig();
    const QString mark = "Vexa-00000000000000dd";
    QSqlDatabase holder = OtherProgramsConnection(kMain, "earlier lock", mark);
    ASSERT_TRUE(holder.open()) << holder.lastError().text().toStdString();
    ASSERT_TRUE(vexa::test::HoldMainLock(holder));
    const qint64 holderPid = SessionPid(holder);
    ASSERT_TRUE(WaitUntilSessionSilent(holderPid, DataSourceLock::LeastSilenceLimit));

    DataSourceLock restarted(kMain);
    restarted.SetEarlierRun(mark, DataSourceLock::EarlierRun::MayRun);
    const DataSourceLock::Report taken = restarted.Take();
    ASSERT_EQ(taken.state, State::Held) << taken.error.toStdString();
    EXPECT_TRUE(taken.endedSession.contains("earlier Vexa program, which stopped checking it"))
        << taken.endedSession.toStdString();
    holder.close();
    holder = QSqlDatabase();
    QSqlDatabase::removeDatabase("earlier lock");
}

// Every connection to a server carries the program's mark and the server-side keep-alive the
// lock's own session has, so a server drops the sessions of a PC that lost its power within about
// a minute, transactions and locks with them.
TEST_F(DataSourceLockOnServer, EveryConnectionCarriesTheMarkAndTheServersKeepAlive)
{
    std::map<QString, QString> settings;
    ASSERT_TRUE(Database::Select(kMain,
                                 "SELECT name, setting FROM pg_settings WHERE name IN "
                                 "('application_name', 'tcp_keepalives_idle', "
                                 "'tcp_keepalives_interval', 'tcp_keepalives_count', "
                                 "'tcp_user_timeout')",
                                 {}, [&](const QSqlQuery &row) {
                                     settings[row.value(0).toString()] = row.value(1).toString();
                                     return true;
                                 }));
    using Limits = DeadNetworkLimits;
    EXPECT_EQ(settings["application_name"], Database::SessionMark());
    EXPECT_TRUE(Database::SessionMark().startsWith(Database::SessionMarkPrefix));
    EXPECT_EQ(settings["tcp_keepalives_idle"], QString::number(Limits::KeepAliveIdleSeconds));
    EXPECT_EQ(settings["tcp_keepalives_interval"],
              QString::number(Limits::KeepAliveIntervalSeconds));
    EXPECT_EQ(settings["tcp_keepalives_count"], QString::number(Limits::KeepAliveCount));
    EXPECT_EQ(settings["tcp_user_timeout"], QString::number(Limits::UnacknowledgedSeconds * 1000));
}
