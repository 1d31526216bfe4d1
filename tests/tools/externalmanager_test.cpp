// Another program sends SMS by writing rows into [External]. Each waiting row must go out once,
// to the numbers and through the route its row names; rows this system wrote or already took
// must never be taken; and no row may be marked taken and then lost: not while the interface
// manager is down, and not when the program stops with the row still queued.
#include "core/resourcehandler.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/notifier.h"
#include "recordingsenders.h"
#include "support/backend.h"
#include "support/permitlapse.h"
#include "support/waituntil.h"
#include "tools/externalhandover.h"
#include "tools/externalmanager.h"
#include "tools/externalset.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using vexa::platform::Database;

namespace {

TEST(ExternalMobile, NumbersOfAMobileText)
{
    const struct
    {
        QString mobile;
        QStringList numbers;
    } cases[] = {
        {"6591;6592", {"6591", "6592"}},
        {"6591;", {"6591"}},
        {";;", {"", ""}},
        {"6591", {"6591"}},
        {"", {""}},
        {"6591;;6592", {"6591", "", "6592"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CExternalManager::SplitMobile(c.mobile), c.numbers) << c.mobile.toStdString();
}

// The extension database on each backend, a fixed clock, recording interfaces.
class ExternalTest : public ::testing::TestWithParam<vexa::test::Backend>
{
protected:
    ExternalTest() { vexa::platform::Notifier::Install(&m_notices); }
    ~ExternalTest() override
    {
        m_external.reset();
        m_senders.reset();
        CResourceHandler::Release();
        vexa::platform::Notifier::Install(nullptr);
    }
    void SetUp() override
    {
        VEXA_USE_BACKEND(GetParam(), m_folder.Path());
        CResourceHandler::GetInstance()->GetDebugTool().SetOn(1);
        m_senders = std::make_unique<vexa::test::RecordingSenders>();
        m_external = std::make_unique<CExternalManager>();
        ASSERT_TRUE(CExternalSet::Create());
        ASSERT_TRUE(CExternalHandOver::Create());
    }

    // A row as another program writes it; its ItemID.
    qint32 AddRow(const QString &message, const QString &mobile, int dcs, int transactType = 0)
    {
        EXPECT_TRUE(
            Database::Exec(Database::ExtSource,
                           "INSERT INTO \"External\" (\"MsgContent\", \"Mobile\", "
                           "\"TransactType\", \"DateTime\", \"DCS\") VALUES (?, ?, ?, ?, ?)",
                           {message, mobile, transactType, m_clock.Now(), dcs}));
        qint32 id = 0;
        Database::Select(Database::ExtSource, "SELECT MAX(\"ItemID\") FROM \"External\"", {},
                         [&](const QSqlQuery &row) {
                             id = row.value(0).toInt();
                             return false;
                         });
        return id;
    }
    // "ItemID:TransactType" of every row, by ItemID.
    QStringList Rows() const
    {
        QStringList rows;
        Database::Select(
            Database::ExtSource,
            "SELECT \"ItemID\", \"TransactType\" FROM \"External\" ORDER BY \"ItemID\"", {},
            [&](const QSqlQuery &row) {
                rows << QString("%1:%2").arg(row.value(0).toInt()).arg(row.value(1).toInt());
                return true;
            });
        return rows;
    }
    QStringList SentTexts()
    {
        QStringList texts;
        for (const vexa::test::SentJob &job : m_senders->Sent())
            texts << QString("%1 [%2] %3 %4")
                         .arg(job.interface, job.body.Numbers.join(","), job.body.Message)
                         .arg(job.body.DCS);
        return texts;
    }
    QString Log() const { return QString::fromUtf8(m_folder.DebugLog()); }
    static CExtRecord Record(qint32 id, const QString &message, const QString &mobile)
    {
        CExtRecord record;
        record.ItemID = id;
        record.MsgContent = message;
        record.Mobile = mobile;
        return record;
    }
    // How many hand-over records (main database) and marks (extension database) are kept.
    static QString HandOverRows()
    {
        const auto count = [](const char *source, const QString &table) {
            int rows = -1;
            Database::Select(source, QString("SELECT COUNT(*) FROM \"%1\"").arg(table), {},
                             [&](const QSqlQuery &row) {
                                 rows = row.value(0).toInt();
                                 return false;
                             });
            return rows;
        };
        return QString("%1 record(s), %2 mark(s)")
            .arg(count(Database::MainSource, CExternalHandOver::Table))
            .arg(count(Database::ExtSource, CExternalHandOver::MarkTable));
    }

    vexa::test::TempDataFolder m_folder;
    vexa::platform::FixedClock m_clock{QDateTime(QDate(2026, 5, 4), QTime(10, 30))};
    vexa::platform::ScopedClock m_useClock{&m_clock};
    vexa::platform::RecordingNotifier m_notices;
    std::unique_ptr<vexa::test::RecordingSenders> m_senders;
    std::unique_ptr<CExternalManager> m_external;
};
VEXA_INSTANTIATE_ON_BACKENDS(ExternalTest);

TEST_P(ExternalTest, EachWaitingRowGoesOutOnceByItsRoute)
{
    m_senders->Start();
    const qint32 two = AddRow("Two", "6591;6592", 0);
    const qint32 trailing = AddRow("Trailing", "6593;", 2);
    const qint32 empties = AddRow("Empties", ";;", 1);
    const qint32 http = AddRow("Web", "6594", 3);
    const qint32 taken = AddRow("Taken", "6595", 0, 1);
    const qint32 written = AddRow("Written", "6596", 0, 2);
    const qint32 refused = AddRow("Refused", "6597", 9);

    EXPECT_EQ(m_external->ScanExternal(), 0);
    EXPECT_EQ(m_external->GetQueue().size(), 5u);
    m_external->SendQueued();
    EXPECT_EQ(
        SentTexts(),
        QStringList({"GSMTerminalManager [6591,6592] Two 0", "GSMTerminalManager [6593] Trailing 2",
                     "GSMTerminalManager [,] Empties 1", "HTTPSMS [6594] Web 3"}));
    EXPECT_TRUE(m_external->GetQueue().empty());
    EXPECT_EQ(Rows(), QStringList({QString("%1:1").arg(two), QString("%1:1").arg(trailing),
                                   QString("%1:1").arg(empties), QString("%1:1").arg(http),
                                   QString("%1:1").arg(taken), QString("%1:2").arg(written),
                                   QString("%1:1").arg(refused)}));
    EXPECT_TRUE(Log().contains(
        QString("NOTE: External item %1 not sent: message type 9 is not one of 0 to 4")
            .arg(refused)));

    EXPECT_EQ(m_external->ScanExternal(), 0);
    m_external->SendQueued();
    EXPECT_TRUE(SentTexts().isEmpty()) << "a taken row is never taken again";
}

TEST_P(ExternalTest, TheJobsCarryTheTablesOriginAndNormalPriority)
{
    CResourceHandler::GetInstance()->SetMode(CResourceHandler::Agent);
    m_senders->Start();
    AddRow("Agent", "6591", 0);
    AddRow("Web", "6592", 4);
    m_external->ScanExternal();
    m_external->SendQueued();
    const std::vector<vexa::test::SentJob> sent = m_senders->Sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].interface, "HTTPSMS") << "the HTTP types go to the gateway in every mode";
    EXPECT_EQ(sent[1].interface, "VexaAgent")
        << "an agent sends the modem types through its server";
    for (const vexa::test::SentJob &job : sent) {
        EXPECT_EQ(job.header.JobType, SMSJobType);
        EXPECT_EQ(job.header.IgnoreDNC, 0);
        EXPECT_EQ(job.header.Origin, ExternalTableOrigin);
        EXPECT_EQ(job.header.SubmitTime, m_clock.Now());
        EXPECT_EQ(job.body.Priority, NormalPriority);
    }
}

// A row is marked taken only with its job accepted: a refused one stays waiting, is not tried
// again while the program runs, and goes out after the next start.
TEST_P(ExternalTest, ARefusedJobStaysWaitingAndGoesOutAfterARestart)
{
    m_senders->Start();
    m_senders->Interface("HTTPSMS").submitCode = CExtInterface::JobRefused;
    const qint32 id = AddRow("Web", "6591", 3);
    for (int pass = 0; pass < 2; ++pass) {
        m_external->ScanExternal();
        m_external->SendQueued();
    }
    EXPECT_TRUE(SentTexts().isEmpty());
    EXPECT_EQ(Log().count(QString("NOTE: External item %1 not sent (code %2)")
                              .arg(id)
                              .arg(int(CExtInterface::JobRefused))),
              1);
    EXPECT_EQ(Rows(), QStringList{QString("%1:0").arg(id)}) << "still waiting";

    m_senders->Interface("HTTPSMS").submitCode = 0;
    m_external->Stop();
    m_external = std::make_unique<CExternalManager>();
    for (int pass = 0; pass < 2; ++pass) {
        m_external->ScanExternal();
        m_external->SendQueued();
    }
    EXPECT_EQ(SentTexts(), QStringList{"HTTPSMS [6591] Web 3"});
    EXPECT_EQ(Rows(), QStringList{QString("%1:1").arg(id)});
}

// While this program may not send (its database lock's checks went unanswered), the interface
// manager refuses every job. A row queued before the lapse, and one written during it, must not
// wait for a restart: each goes out once when the permit is renewed, and not again after a
// restart.
TEST_P(ExternalTest, ARowRefusedWhileThePermitHasLapsedGoesOutOnceWhenItIsRenewed)
{
    vexa::test::PermitLapse permit;
    m_senders->Start();
    const qint32 before = AddRow("Before", "6591", 0);
    m_external->ScanExternal();
    permit.Lapse();
    const qint32 during = AddRow("During", "6592", 3);
    for (int pass = 0; pass < 2; ++pass) {
        m_external->SendQueued();
        m_external->ScanExternal();
    }
    EXPECT_TRUE(SentTexts().isEmpty());
    EXPECT_EQ(Rows(), (QStringList{QString("%1:0").arg(before), QString("%1:0").arg(during)}));

    permit.Renew();
    QStringList sent;
    for (int pass = 0; pass < 3; ++pass) {
        m_external->ScanExternal();
        m_external->SendQueued();
        sent << SentTexts();
    }
    EXPECT_EQ(sent, (QStringList{"GSMTerminalManager [6591] Before 0", "HTTPSMS [6592] During 3"}));
    EXPECT_EQ(Rows(), (QStringList{QString("%1:1").arg(before), QString("%1:1").arg(during)}));

    m_external->Stop();
    m_external = std::make_unique<CExternalManager>();
    for (int pass = 0; pass < 2; ++pass) {
        m_external->ScanExternal();
        m_external->SendQueued();
    }
    EXPECT_TRUE(SentTexts().isEmpty()) << "once only";
}

TEST_P(ExternalTest, NoRowIsTakenWhileTheInterfaceManagerIsDown)
{
    const qint32 id = AddRow("Early", "6591", 0);
    EXPECT_EQ(m_external->ScanExternal(), 0);
    EXPECT_TRUE(m_external->GetQueue().empty());
    EXPECT_EQ(Rows(), QStringList{QString("%1:0").arg(id)});

    // Queued while it ran, then the manager went down before the send pass.
    m_senders->Start();
    m_external->ScanExternal();
    m_senders->StopInterfaces();
    m_external->SendQueued();
    EXPECT_EQ(Rows(), QStringList{QString("%1:0").arg(id)}) << "still waiting, not lost";
    EXPECT_TRUE(m_external->GetQueue().empty());
}

TEST_P(ExternalTest, ARowQueuedAtStopIsSentOnceAfterARestart)
{
    m_senders->Start();
    const qint32 id = AddRow("Queued", "6591", 0);
    m_external->ScanExternal();
    ASSERT_EQ(m_external->GetQueue().size(), 1u);
    m_external->Stop();
    EXPECT_EQ(Rows(), QStringList{QString("%1:0").arg(id)});
    EXPECT_TRUE(SentTexts().isEmpty());

    m_external = std::make_unique<CExternalManager>();
    for (int pass = 0; pass < 2; ++pass) {
        m_external->ScanExternal();
        m_external->SendQueued();
    }
    EXPECT_EQ(SentTexts(), QStringList{"GSMTerminalManager [6591] Queued 0"});
    EXPECT_EQ(Rows(), QStringList{QString("%1:1").arg(id)});
}

// The job's queue entries and the row's "taken" mark are two commits in two databases. A row
// left waiting by a stop between the two is known by the hand-over its job was queued with: the
// next pass only marks it. A later row that the extension database numbered with the same ID
// (after the first was deleted) is a new row and goes out.
TEST_P(ExternalTest, ARowWhoseJobWasQueuedBeforeAStopIsMarkedNotSentAgain)
{
    m_senders->Start();
    const qint32 id = AddRow("Once", "6591", 0);
    const CExtRecord queued = Record(id, "Once", "6591");
    // Committed with the job's queue entries; the mark was not.
    ASSERT_TRUE(CExternalHandOver::Record(queued, CExternalHandOver::NewID()));
    CExtRecord reused = Record(AddRow("Other", "6592", 0), "Other", "6592");
    ASSERT_TRUE(CExternalHandOver::Record(reused, CExternalHandOver::NewID()));
    reused.MsgContent = "New";
    ASSERT_TRUE(Database::Exec(Database::ExtSource,
                               "UPDATE \"External\" SET \"MsgContent\" = ? WHERE \"ItemID\" = ?",
                               {reused.MsgContent, reused.ItemID}));

    for (int pass = 0; pass < 2; ++pass) {
        m_external->ScanExternal();
        m_external->SendQueued();
    }
    EXPECT_EQ(SentTexts(), QStringList{"GSMTerminalManager [6592] New 0"});
    EXPECT_EQ(Rows(), (QStringList{QString("%1:1").arg(id), QString("%1:1").arg(reused.ItemID)}));
    EXPECT_EQ(HandOverRows(), "1 record(s), 0 mark(s)")
        << "only the record of the row that changed is left, answering for nothing";
    EXPECT_TRUE(Log().contains(
        QString("NOTE: External item %1 was queued before a stop; it is marked taken now")
            .arg(id)));
}

// A stop after the row's mark but before its hand-over's records were removed leaves them
// behind. They answer for that row only: it is not sent again, and a later row with the same
// ItemID, numbers and text (an application that deletes its sent rows and reuses their IDs) is
// sent, where it used to be marked taken without a word.
TEST_P(ExternalTest, ALeftOverHandOverAnswersOnlyForItsOwnRow)
{
    m_senders->Start();
    const qint32 id = AddRow("Reminder", "6591;6592", 0, CExternalSet::Taken);
    const QString handOver = CExternalHandOver::NewID();
    ASSERT_TRUE(CExternalHandOver::Record(Record(id, "Reminder", "6591;6592"), handOver));
    ASSERT_TRUE(CExternalHandOver::Mark(handOver));

    for (int pass = 0; pass < 2; ++pass) {
        m_external->ScanExternal();
        m_external->SendQueued();
    }
    EXPECT_TRUE(SentTexts().isEmpty()) << "the row the hand-over was made for is not sent twice";

    ASSERT_TRUE(Database::Exec(Database::ExtSource, "DELETE FROM \"External\"", {}));
    ASSERT_TRUE(
        Database::Exec(Database::ExtSource,
                       "INSERT INTO \"External\" (\"ItemID\", \"MsgContent\", \"Mobile\", "
                       "\"TransactType\", \"DCS\") VALUES (?, 'Reminder', '6591;6592', 0, 0)",
                       {id}));
    for (int pass = 0; pass < 3; ++pass) {
        m_external->ScanExternal();
        m_external->SendQueued();
    }
    EXPECT_EQ(SentTexts(), QStringList{"GSMTerminalManager [6591,6592] Reminder 0"});
    EXPECT_EQ(Rows(), QStringList{QString("%1:1").arg(id)});
    EXPECT_EQ(HandOverRows(), "0 record(s), 0 mark(s)");
}

TEST_P(ExternalTest, ARowAddedByThisSystemIsNeverSent)
{
    m_senders->Start();
    EXPECT_EQ(m_external->AddExternal("Mine", "6591;6592"), 0);
    QStringList row;
    Database::Select(Database::ExtSource,
                     "SELECT \"MsgContent\", \"Mobile\", \"TransactType\", \"DateTime\", \"DCS\", "
                     "\"Reserved1\" FROM \"External\"",
                     {}, [&](const QSqlQuery &q) {
                         row << q.value(0).toString() << q.value(1).toString()
                             << q.value(2).toString()
                             << Database::DateFromDb(q.value(3)).toString(Qt::ISODate)
                             << q.value(4).toString() << (q.value(5).isNull() ? "NULL" : "text");
                         return true;
                     });
    EXPECT_EQ(row, QStringList({"Mine", "6591;6592", "2", "2026-05-04T10:30:00", "0", "NULL"}));
    m_external->ScanExternal();
    m_external->SendQueued();
    EXPECT_TRUE(SentTexts().isEmpty());
}

TEST_P(ExternalTest, TheThreadsSendAWaitingRowAndStopWithTheirExitLines)
{
    m_senders->Start();
    AddRow("Threads", "6591", 0);
    EXPECT_EQ(m_external->Start(), 0);
    QStringList sent;
    ASSERT_TRUE(vexa::test::WaitUntil([&] {
        sent << SentTexts();
        return !sent.isEmpty();
    }));
    m_external->Stop();
    EXPECT_EQ(sent, QStringList{"GSMTerminalManager [6591] Threads 0"});
    const QString log = Log();
    EXPECT_EQ(log.count("NOTE: External Manager Worker Thread exited"), 1);
    EXPECT_EQ(log.count("NOTE: External Manager Worker Thread 2 exited"), 1);
}

} // namespace
