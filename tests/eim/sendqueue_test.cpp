// The send queue keeps every accepted SMS until its row is written. A long text cut into parts
// that a stop caught part-way must come back as far as it went, or the next start sends the
// parts already on the air again or never sends the rest.
#include "agents/transactionset.h"
#include "eim/sendqueue.h"
#include "platform/datasourcelock.h"
#include "platform/sendpermit.h"
#include "platform/sharedfilesystem.h"
#include "support/backend.h"
#include "support/serverlockholder.h"
#include "support/tempdatafolder.h"

#include <QSqlError>
#include <QSqlQuery>

using SendQueueTest = vexa::test::BackendTest;
VEXA_INSTANTIATE_ON_BACKENDS(SendQueueTest);

TEST_P(SendQueueTest, AnEntryRescheduledPartWayComesBackAsFarAsItWent)
{
    ASSERT_TRUE(CSendQueue::EnsureTable());
    std::vector<SMS_ITEM> items(3);
    for (size_t i = 0; i < items.size(); ++i) {
        items[i].Message = QStringLiteral("part one, part two %1").arg(i);
        items[i].Numbers = {QStringLiteral("+4510000%1").arg(i)};
    }
    ASSERT_TRUE(CSendQueue::Add("GSMTerminalManager", items));
    const QDateTime due(QDate(2026, 3, 2), QTime(10, 0, 30));
    // Refused for now at its second part; refused before any part; then taken by a modem.
    ASSERT_TRUE(CSendQueue::Reschedule(items[0].QueueID, 2, due, 1, 77));
    ASSERT_TRUE(CSendQueue::Reschedule(items[1].QueueID, 1, due));
    ASSERT_TRUE(CSendQueue::MarkOnModem({items[0].QueueID, items[2].QueueID}, "240071234567890"));

    std::vector<SEND_QUEUE_ENTRY> entries;
    ASSERT_TRUE(CSendQueue::Load("GSMTerminalManager", entries));
    ASSERT_EQ(entries.size(), 3u);
    struct Expected
    {
        int partsSent, reference, attempts, state;
        QDateTime nextTry;
    };
    const Expected expected[] = {{1, 77, 2, CSendQueue::OnModem, due},
                                 {0, -1, 1, CSendQueue::Waiting, due},
                                 {0, -1, 0, CSendQueue::OnModem, QDateTime()}};
    for (size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(entries[i].item.QueueID, items[i].QueueID);
        EXPECT_EQ(entries[i].item.PartsSent, expected[i].partsSent);
        EXPECT_EQ(entries[i].item.ConcatReference, expected[i].reference);
        EXPECT_EQ(entries[i].Attempts, expected[i].attempts);
        EXPECT_EQ(entries[i].State, expected[i].state);
        EXPECT_EQ(entries[i].NextTry, expected[i].nextTry);
    }
}

// A text begun from a SIM that is not found at start, or that refuses the rest, goes again whole
// as a new message: its entry waits again and forgets the parts sent, their reference and the
// SIM, so a later start (the SIM back, say) never resumes the old message, nor counts it taken.
// An entry another SIM has taken since is left to that SIM.
TEST_P(SendQueueTest, AnEntryStartedAgainForgetsTheLostSimUnlessAnotherTookIt)
{
    ASSERT_TRUE(CSendQueue::EnsureTable());
    std::vector<SMS_ITEM> items(2);
    for (size_t i = 0; i < items.size(); ++i) {
        items[i].Message = QStringLiteral("part one, part two %1").arg(i);
        items[i].Numbers = {QStringLiteral("+4520000%1").arg(i)};
    }
    ASSERT_TRUE(CSendQueue::Add("GSMTerminalManager", items));
    const QString lost = QStringLiteral("240071234567890");
    for (const SMS_ITEM &item : items) {
        ASSERT_TRUE(CSendQueue::MarkOnModem({item.QueueID}, lost));
        ASSERT_TRUE(CSendQueue::Reschedule(item.QueueID, 1, QDateTime(), 1, 42));
    }
    // The first is taken for a try by its SIM, which still refuses it.
    ASSERT_TRUE(CSendQueue::MarkOnModem({items[0].QueueID}, lost));
    // The second was handed to another SIM before its row was written.
    ASSERT_TRUE(CSendQueue::MarkOnModem({items[1].QueueID}, QStringLiteral("240079876543210")));
    ASSERT_TRUE(CSendQueue::Reschedule(items[1].QueueID, 0, QDateTime(), 1, 7));

    for (const SMS_ITEM &item : items)
        ASSERT_TRUE(CSendQueue::StartAgain(item.QueueID, lost));

    std::vector<SEND_QUEUE_ENTRY> entries;
    ASSERT_TRUE(CSendQueue::Load("GSMTerminalManager", entries));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].item.PartsSent, 0);
    EXPECT_EQ(entries[0].item.ConcatReference, -1);
    EXPECT_EQ(entries[0].IMSI, QString());
    EXPECT_EQ(entries[0].State, CSendQueue::Waiting);
    EXPECT_EQ(entries[1].item.PartsSent, 1);
    EXPECT_EQ(entries[1].item.ConcatReference, 7);
    EXPECT_EQ(entries[1].IMSI, QStringLiteral("240079876543210"));
}

// Two programs on one database (one that lost the database's lock while away and the one that
// took it over) never both take, send or record one entry. A take changes only an entry that
// waits or that this program holds already; a program settles only those; a row recording an
// entry is written only while that entry is still the writer's; a left-over taken by a run that
// is no more is settled once, by whoever comes first.
TEST_P(SendQueueTest, OnlyTheProgramHoldingAnEntrySendsAndRecordsIt)
{
    ASSERT_TRUE(CSendQueue::EnsureTable());
    const CTransactionSet log(QString::fromLatin1(vexa::platform::Database::MainSource));
    ASSERT_TRUE(log.EnsureTable());
    std::vector<SMS_ITEM> items(4);
    for (size_t i = 0; i < items.size(); ++i) {
        items[i].Message = QStringLiteral("Offer %1").arg(i);
        items[i].Numbers = {QStringLiteral("+4530000%1").arg(i)};
    }
    ASSERT_TRUE(CSendQueue::Add("GSMTerminalManager", items));
    const qint64 theirs = items[0].QueueID, mine = items[1].QueueID, leftOver = items[2].QueueID,
                 waiting = items[3].QueueID;
    const QString other = QStringLiteral("other-pc:4242:0badcafe");
    std::vector<qint64> taken;
    ASSERT_TRUE(CSendQueue::MarkOnModem({theirs, leftOver}, "240070000000002", &taken, other));
    EXPECT_EQ(taken, (std::vector<qint64>{theirs, leftOver}));

    // This program takes only what waits; its own take again (an answer lost) still counts.
    ASSERT_TRUE(CSendQueue::MarkOnModem({theirs, mine}, "240070000000001", &taken));
    EXPECT_EQ(taken, std::vector<qint64>{mine});
    ASSERT_TRUE(CSendQueue::MarkOnModem({mine}, "240070000000001", &taken));
    EXPECT_EQ(taken, std::vector<qint64>{mine});

    // It settles only what waits or is its own.
    EXPECT_EQ(CSendQueue::Remove(theirs).rowsAffected, 0);
    EXPECT_EQ(CSendQueue::Reschedule(theirs, 1, QDateTime()).rowsAffected, 0);
    EXPECT_EQ(CSendQueue::Claim(theirs).rowsAffected, 0);
    EXPECT_EQ(CSendQueue::Claim(mine).rowsAffected, 1);
    EXPECT_EQ(CSendQueue::Claim(waiting).rowsAffected, 1);

    // The other run is gone (its left-over found at a start): settled once, by the first to come.
    std::vector<SEND_QUEUE_ENTRY> entries;
    ASSERT_TRUE(CSendQueue::Load("GSMTerminalManager", entries));
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[2].TakenBy, other);
    EXPECT_EQ(CSendQueue::RemoveLeftOver(entries[2]).rowsAffected, 1);
    EXPECT_EQ(CSendQueue::RemoveLeftOver(entries[2]).rowsAffected, 0);
    // One this program settled meanwhile is not a left-over any more.
    ASSERT_TRUE(CSendQueue::Remove(mine));
    EXPECT_EQ(CSendQueue::RemoveLeftOver(entries[1]).rowsAffected, 0);

    // A row is written with its work only while its claim holds.
    std::vector<TransactionRow> rows(2);
    for (size_t i = 0; i < rows.size(); ++i) {
        rows[i].record.PhoneNum = QStringLiteral("+4530000%1").arg(i);
        rows[i].record.Success = 1;
    }
    rows[0].claim = CSendQueue::Claiming(theirs);
    rows[0].alongside = CSendQueue::Removal(theirs);
    rows[1].claim = CSendQueue::Claiming(waiting);
    rows[1].alongside = CSendQueue::Removal(waiting);
    ASSERT_TRUE(log.InsertNumbered(rows, 0));
    EXPECT_EQ(rows[0].record.TransactionID, 0);
    EXPECT_GT(rows[1].record.TransactionID, 0);
    QStringList numbers;
    ASSERT_TRUE(log.PhoneNumbers({1, 2, 3}, numbers));
    EXPECT_EQ(numbers, QStringList{"+45300001"});
    entries.clear();
    ASSERT_TRUE(CSendQueue::Load("GSMTerminalManager", entries));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].item.QueueID, theirs);
}

// What an older program left taken carries no mark: no take passes it, and a start settles it.
TEST_P(SendQueueTest, AnEntryAnOlderProgramTookIsALeftOver)
{
    ASSERT_TRUE(CSendQueue::EnsureTable());
    std::vector<SMS_ITEM> items(2);
    for (size_t i = 0; i < items.size(); ++i) {
        items[i].Message = QStringLiteral("Offer %1").arg(i);
        items[i].Numbers = {QStringLiteral("+4540000%1").arg(i)};
    }
    ASSERT_TRUE(CSendQueue::Add("VexaAgent", items));
    for (const SMS_ITEM &item : items)
        ASSERT_TRUE(vexa::platform::Database::Exec(
            vexa::platform::Database::MainSource,
            QStringLiteral("UPDATE \"SendQueue\" SET \"State\" = 1, \"TakenBy\" = NULL WHERE "
                           "\"QueueID\" = ?"),
            {item.QueueID}));
    std::vector<qint64> taken;
    ASSERT_TRUE(CSendQueue::MarkOnModem({items[0].QueueID}, QString(), &taken));
    EXPECT_TRUE(taken.empty());
    std::vector<SEND_QUEUE_ENTRY> entries;
    ASSERT_TRUE(CSendQueue::Load("VexaAgent", entries));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(CSendQueue::RemoveLeftOver(entries[0]).rowsAffected, 1);
    // An agent goes on with what earlier runs handed over: made its own, it is taken again.
    ASSERT_TRUE(CSendQueue::Adopt(entries));
    ASSERT_TRUE(CSendQueue::MarkOnModem({items[1].QueueID}, QString(), &taken));
    EXPECT_EQ(taken, std::vector<qint64>{items[1].QueueID});
}

namespace {

// The state of each entry of the interface, in the order they were queued.
std::vector<int> States(const QString &interfaceName)
{
    std::vector<SEND_QUEUE_ENTRY> entries;
    EXPECT_TRUE(CSendQueue::Load(interfaceName, entries));
    std::vector<int> states;
    for (const SEND_QUEUE_ENTRY &entry : entries)
        states.push_back(entry.State);
    return states;
}

std::vector<qint64> QueueFive(const QString &interfaceName)
{
    EXPECT_TRUE(CSendQueue::EnsureTable());
    std::vector<SMS_ITEM> items(5);
    for (size_t i = 0; i < items.size(); ++i) {
        items[i].Message = QStringLiteral("Offer %1").arg(i);
        items[i].Numbers = {QStringLiteral("+4550000%1").arg(i)};
    }
    EXPECT_TRUE(CSendQueue::Add(interfaceName, items));
    std::vector<qint64> ids;
    for (const SMS_ITEM &item : items)
        ids.push_back(item.QueueID);
    return ids;
}

} // namespace

// An entry is taken for sending, then begun right before it goes: only a begun one may have gone
// out. What a program took and did not begin waits again when it gives it back, and at a start
// when another run took it (a run killed, or one that lost the database to this one); a begun
// entry stays for its "unconfirmed" row, and nobody else's entry is given back or begun.
TEST_P(SendQueueTest, WhatWasTakenAndNotBegunWaitsAgainWhenGivenBackOrAtTheNextStart)
{
    using Q = CSendQueue;
    const std::vector<qint64> ids = QueueFive("GSMTerminalManager");
    const qint64 mineTaken = ids[0], mineBegun = ids[1], theirsTaken = ids[2], theirsBegun = ids[3];
    const QString other = QStringLiteral("other-pc:4242:0badcafe");
    std::vector<qint64> changed;
    ASSERT_TRUE(Q::Take({mineTaken, mineBegun}, "240070000000001", &changed));
    EXPECT_EQ(changed, (std::vector<qint64>{mineTaken, mineBegun}));
    ASSERT_TRUE(Q::MarkOnModem({mineBegun}, "240070000000001", &changed));
    EXPECT_EQ(changed, std::vector<qint64>{mineBegun});
    ASSERT_TRUE(Q::Take({theirsTaken, theirsBegun, mineTaken}, "240070000000002", &changed, other));
    EXPECT_EQ(changed, (std::vector<qint64>{theirsTaken, theirsBegun}));
    ASSERT_TRUE(Q::MarkOnModem({theirsBegun, mineTaken}, "240070000000002", &changed, other));
    EXPECT_EQ(changed, std::vector<qint64>{theirsBegun});
    EXPECT_EQ(States("GSMTerminalManager"),
              (std::vector<int>{Q::Taken, Q::OnModem, Q::Taken, Q::OnModem, Q::Waiting}));

    // Only this program's entry that it took and did not begin.
    const auto givenBack = Q::GiveBack({mineTaken, mineBegun, theirsTaken, theirsBegun, ids[4]});
    ASSERT_TRUE(givenBack);
    EXPECT_EQ(givenBack.rowsAffected, 1);
    EXPECT_EQ(States("GSMTerminalManager"),
              (std::vector<int>{Q::Waiting, Q::OnModem, Q::Taken, Q::OnModem, Q::Waiting}));

    // At a start: the other run's entry taken and not begun, not this run's own, and only on
    // the interface starting.
    ASSERT_TRUE(Q::Take({mineTaken}, "240070000000001", &changed));
    const std::vector<qint64> agents = QueueFive("VexaAgent");
    ASSERT_TRUE(Q::Take({agents[0]}, QString(), &changed, other));
    const auto atStart = Q::GiveBackLeftOvers("GSMTerminalManager");
    ASSERT_TRUE(atStart);
    EXPECT_EQ(atStart.rowsAffected, 1);
    EXPECT_EQ(States("GSMTerminalManager"),
              (std::vector<int>{Q::Taken, Q::OnModem, Q::Waiting, Q::OnModem, Q::Waiting}));
    EXPECT_EQ(States("VexaAgent").front(), Q::Taken);
}

// A program whose main database's lock went to another program while its own clock stood still
// (a paused virtual machine, a stopped process: its permit to send still stands) changes no
// entry: the server refuses every take, begin and give-back, so the program that holds the lock
// now finds the queue as it was when the lock changed hands.
class SendQueueOnServer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VEXA_USE_BACKEND(vexa::test::Backend::PostgreSql, m_folder.Path());
        vexa::platform::SendPermit::Reset();
    }
    void TearDown() override
    {
        vexa::platform::SendPermit::Reset();
        vexa::platform::Database::CloseThreadConnections();
    }

    vexa::test::TempDataFolder m_folder;
};

TEST_F(SendQueueOnServer, NothingChangesOnceTheLockSessionIsGoneWhileThePermitStands)
{
    using vexa::platform::Database;
    using vexa::platform::DataSourceLock;
    using vexa::platform::SendPermit;
    using Q = CSendQueue;
    const std::vector<qint64> ids = QueueFive("GSMTerminalManager");
    auto lock = std::make_unique<DataSourceLock>(Database::MainSource);
    ASSERT_EQ(lock->Take().state, DataSourceLock::State::Held);
    SendPermit::Renew(SendPermit::Clock::now(), std::chrono::hours(1));

    // While its session holds the lock, this program takes and begins.
    std::vector<qint64> changed;
    ASSERT_TRUE(Q::Take({ids[0], ids[1]}, "240070000000001", &changed));
    ASSERT_TRUE(Q::MarkOnModem({ids[1]}, "240070000000001", &changed));
    ASSERT_EQ(changed, std::vector<qint64>{ids[1]});
    EXPECT_EQ(Q::Reschedule(ids[1], 0, QDateTime(), 0, -1).rowsAffected, 1);
    ASSERT_TRUE(Q::MarkOnModem({ids[1]}, "240070000000001", &changed));

    // Another program ends that session and holds the lock; nothing has told this one yet.
    const qint64 session = vexa::test::MainLockHolderPid();
    ASSERT_NE(session, 0);
    {
        QSqlDatabase db = vexa::test::OtherProgramsConnection(Database::MainSource, "other");
        ASSERT_TRUE(db.open());
        QSqlQuery end(db);
        ASSERT_TRUE(end.prepare("SELECT pg_terminate_backend(CAST(? AS integer), 10000)"));
        end.addBindValue(session);
        ASSERT_TRUE(end.exec()) << end.lastError().text().toStdString();
        ASSERT_TRUE(vexa::test::HoldMainLock(db));
        ASSERT_TRUE(SendPermit::Granted());
        const std::vector<int> before = States("GSMTerminalManager");

        const struct
        {
            const char *what;
            std::function<vexa::platform::SqlResult()> write;
            bool refused; // fails, rather than changing no row
        } writes[] = {
            {"a take", [&] { return Q::Take({ids[2]}, "240070000000001", &changed); }, true},
            {"a begin of its own taken entry",
             [&] { return Q::MarkOnModem({ids[0]}, "240070000000001", &changed); }, true},
            {"a begin of a waiting entry",
             [&] { return Q::MarkOnModem({ids[3]}, "240070000000001", &changed); }, true},
            {"a give-back", [&] { return Q::GiveBack({ids[0]}); }, false},
            {"a reschedule", [&] { return Q::Reschedule(ids[1], 1, QDateTime(), 0, -1); }, false},
            {"a start from the first part",
             [&] { return Q::StartAgain(ids[1], "240070000000001"); }, false},
        };
        for (const auto &write : writes) {
            SCOPED_TRACE(write.what);
            const vexa::platform::SqlResult result = Q::Write(write.write);
            EXPECT_EQ(result.ok, !write.refused) << result.error.toStdString();
            EXPECT_EQ(result.rowsAffected, 0);
            if (write.refused) {
                EXPECT_TRUE(changed.empty());
            }
            EXPECT_EQ(States("GSMTerminalManager"), before);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase("other");
    lock.reset();
}

// The same on an SQLite file on a share: a PC that took the file over wrote its note in the lock
// file while this program slept, and a lock file's permit never lapses by itself. Each take and
// begin first finds this program's note gone and fails, saying why; the entries stay as they were.
TEST(SendQueueOnAShare, NoTakeOrBeginOnceAnotherPcsNoteStandsInTheLockFile)
{
    using vexa::platform::Database;
    using vexa::platform::DataSourceLock;
    using Q = CSendQueue;
    vexa::test::TempDataFolder folder;
    VEXA_USE_BACKEND(vexa::test::Backend::Sqlite, folder.Path());
    vexa::platform::SendPermit::Reset();
    const vexa::platform::FileSystemKindForTests shared(true);
    const std::vector<qint64> ids = QueueFive("GSMTerminalManager");
    DataSourceLock lock(Database::MainSource);
    ASSERT_EQ(lock.Take().state, DataSourceLock::State::Held);
    std::vector<qint64> changed;
    ASSERT_TRUE(Q::Take({ids[0], ids[1]}, "240070000000001", &changed));
    ASSERT_TRUE(Q::MarkOnModem({ids[0]}, "240070000000001", &changed));

    folder.WriteFile("VexaMain.db.lock", "4242\nvexa\ntill-9\nab12\nboot\n");
    ASSERT_TRUE(vexa::platform::SendPermit::Granted());
    const std::vector<int> before = States("GSMTerminalManager");
    for (const auto &write : std::vector<std::function<vexa::platform::SqlResult()>>{
             [&] { return Q::Take({ids[2]}, "240070000000001", &changed); },
             [&] { return Q::MarkOnModem({ids[1]}, "240070000000001", &changed); },
             [&] { return Q::MarkOnModem({ids[3]}, "240070000000001", &changed); }}) {
        const vexa::platform::SqlResult result = write();
        EXPECT_FALSE(result);
        EXPECT_TRUE(result.error.contains("another PC's note has replaced this program's"))
            << result.error.toStdString();
        EXPECT_TRUE(changed.empty());
    }
    EXPECT_EQ(States("GSMTerminalManager"), before);
    Database::CloseThreadConnections();
}
