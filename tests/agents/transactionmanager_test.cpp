// Every SMS sent or received leaves one row in the transaction log, written from several modem
// and gateway threads at once. A shared or reused ID makes the page show, approve or delete the
// wrong message; a lost row hides traffic; a wrong UserID files a message under another contact.
#include "agentsfixture.h"
#include "core/resourcehandler.h"
#include "platform/database.h"
#include "support/waituntil.h"

#include <QSqlQuery>
#include <mutex>
#include <numeric>

using vexa::test::AgentsTest;
using vexa::test::WaitUntil;

namespace {

std::vector<long> StoredIDs()
{
    std::vector<long> ids;
    vexa::platform::Database::Select(
        vexa::platform::Database::MainSource,
        "SELECT \"TransactionID\" FROM \"TransactionRecord\" ORDER BY \"TransactionID\"", {},
        [&](const QSqlQuery &row) {
            ids.push_back(long(row.value(0).toLongLong()));
            return true;
        });
    return ids;
}

} // namespace

TEST_P(AgentsTest, RecordsRoundTripWithTheirContactAndTime)
{
    const long ann = AddContact("Ann", "412345678");
    AddContact("Bob", "412345678"); // a later contact with the same number does not win
    const long shortNumber = AddContact("Cy", "5551234");
    Start();
    EXPECT_EQ(log->GetLastTransactionID(), 0);

    const QDateTime sent(QDate(2014, 6, 1), QTime(8, 0, 5));
    ASSERT_EQ(
        log->AddRecord(3, CTransactionManager::Outgoing, "Hello", "+61412345678", 1, "5050", sent),
        0);
    ASSERT_EQ(log->AddRecord(-1, CTransactionManager::Incoming, "Hi", "+15551234", 1, "", {}), 0);
    ASSERT_EQ(log->AddRecord(0, CTransactionManager::Incoming, "Yo", "5551234", 0, "", {}), 0);

    CTransactionQueryResult first;
    ASSERT_EQ(log->GetRecord(1, first), 0);
    EXPECT_EQ(first.TransactionID, 1) << "an empty table starts at 1";
    EXPECT_EQ(first.AgentID, 3);
    EXPECT_EQ(first.Message, "Hello");
    EXPECT_EQ(first.PhoneNum, "+61412345678");
    EXPECT_EQ(first.Success, 1);
    EXPECT_EQ(first.IMSI, "5050");
    EXPECT_EQ(first.DateTime, sent) << "a given time is stored unchanged";
    EXPECT_EQ(first.UserID, ann) << "tails of 9 characters match, the first contact wins";

    CTransactionQueryResult second;
    ASSERT_EQ(log->GetRecord(2, second), 0);
    EXPECT_EQ(second.DateTime, clock.Now()) << "the zero time is stamped with the current time";
    EXPECT_EQ(second.UserID, 0) << "numbers of 7 characters must match whole";
    CTransactionQueryResult third;
    ASSERT_EQ(log->GetRecord(3, third), 0);
    EXPECT_EQ(third.UserID, shortNumber);
    EXPECT_EQ(third.Success, 0);

    // The stored contact stays when the address book changes later.
    std::vector<long> gone{ann};
    ASSERT_EQ(addressBook->DeleteContacts(gone), 0);
    ASSERT_EQ(log->GetRecord(1, first), 0);
    EXPECT_EQ(first.UserID, ann);

    // Approving sets Success; an unknown ID changes nothing and is no error.
    ASSERT_EQ(log->SetSuccess(3, 1), 0);
    ASSERT_EQ(log->GetRecord(3, third), 0);
    EXPECT_EQ(third.Success, 1);
    EXPECT_EQ(log->SetSuccess(77, 0), 0);
    CTransactionQueryResult untouched;
    untouched.Message = "kept";
    EXPECT_EQ(log->GetRecord(77, untouched), 0);
    EXPECT_EQ(untouched.Message, "kept");
}

TEST_P(AgentsTest, DeletedIDsStayUnusedUntilTheNextStart)
{
    Start();
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(log->AddRecord(0, 0, "m", QString("04000000%1").arg(i), 1, "", {}), 0);

    // The caller's order and IDs without rows do not matter.
    ASSERT_EQ(log->DeleteRecords({4, 9, 2}), 0);
    EXPECT_EQ(StoredIDs(), (std::vector<long>{1, 3}));
    ASSERT_EQ(log->AddRecord(0, 0, "m", "0400000004", 1, "", {}), 0);
    EXPECT_EQ(StoredIDs(), (std::vector<long>{1, 3, 5}));

    ASSERT_EQ(log->DeleteRecords({5}), 0);
    Start();
    EXPECT_EQ(log->GetLastTransactionID(), 3) << "the highest remaining row";
    ASSERT_EQ(log->AddRecord(0, 0, "m", "0400000005", 1, "", {}), 0);
    EXPECT_EQ(StoredIDs(), (std::vector<long>{1, 3, 4}));
}

TEST_P(AgentsTest, PhoneNumbersComeInIDOrderEachEndedBySemicolon)
{
    Start();
    ASSERT_EQ(log->AddRecord(0, 0, "m", "0411111111", 1, "", {}), 0);
    ASSERT_EQ(log->AddRecord(0, 0, "m", "0422222222", 1, "", {}), 0);

    QString numbers = "old";
    ASSERT_EQ(log->GetPhoneNumbers({2, 1, 8}, numbers), 0);
    EXPECT_EQ(numbers, "0411111111;0422222222;");
    ASSERT_EQ(log->GetPhoneNumbers({8, 9}, numbers), 0);
    EXPECT_EQ(numbers, "");
}

TEST_P(AgentsTest, WritersOnSeveralThreadsNeverShareOrLoseAnID)
{
    Start();
    constexpr int Threads = 4;
    constexpr int PerThread = 40;
    OnThreads(Threads, [this](int t) {
        for (int i = 0; i < PerThread; ++i)
            EXPECT_EQ(log->AddRecord(0, quint8(t % 2), "m", QString::number(i), 1, "", {}), 0);
    });

    std::vector<long> expected(Threads * PerThread);
    std::iota(expected.begin(), expected.end(), 1);
    EXPECT_EQ(StoredIDs(), expected);
    EXPECT_EQ(log->GetLastTransactionID(), Threads * PerThread);
}

// A row the table cannot take is an SMS that would go unrecorded: it waits in the log, every
// sender is held meanwhile, the user hears of it once, and the row is written as soon as the table
// takes rows again, in order and with the ID it was given.
TEST_P(AgentsTest, AFailedWriteHoldsSendingAndItsRowWaitsForTheTable)
{
    CResourceHandler *handler = CResourceHandler::GetInstance();
    handler->GetDebugTool().SetOn(1);
    Start();
    ASSERT_EQ(log->AddRecord(0, 0, "m", "1", 1, "", {}), 0);
    Sql("ALTER TABLE \"TransactionRecord\" RENAME TO \"Away\"");
    EXPECT_EQ(log->AddRecord(0, 0, "m", "2", 1, "", {}), 502);
    EXPECT_TRUE(handler->IsLogHeld());
    EXPECT_TRUE(handler->IsSendingHeld(QTime(12, 0))) << "the modems' hold includes the log's";
    EXPECT_EQ(log->AddRecord(0, 1, "m", "3", 1, "", {}), 502) << "waits behind the first";
    EXPECT_EQ(log->GetWaitingRowCount(), 2u);
    CTransactionQueryResult out;
    EXPECT_EQ(log->GetRecord(1, out), 502);
    EXPECT_EQ(log->SetSuccess(1, 0), 502);
    EXPECT_EQ(log->DeleteRecords({1}), 502);
    QString numbers;
    EXPECT_EQ(log->GetPhoneNumbers({1}, numbers), 502);
    std::vector<CTransactionQueryResult> in, outList;
    EXPECT_EQ(log->Query(CTransactionQuery(), in, outList), 502);
    EXPECT_TRUE(in.empty() && outList.empty());
    ASSERT_EQ(notices.Texts().size(), 1) << "told once, however many rows wait";
    EXPECT_TRUE(notices.Texts()[0].startsWith("The transaction log cannot be written ("));

    Sql("ALTER TABLE \"Away\" RENAME TO \"TransactionRecord\"");
    ASSERT_TRUE(WaitUntil([&] { return !handler->IsLogHeld(); }));
    EXPECT_EQ(log->GetWaitingRowCount(), 0u);
    ASSERT_EQ(log->AddRecord(0, 0, "m", "4", 1, "", {}), 0);
    EXPECT_EQ(StoredIDs(), (std::vector<long>{1, 2, 3, 4})) << "every row, each ID once";
    ASSERT_EQ(log->GetRecord(3, out), 0);
    EXPECT_EQ(out.PhoneNum, "3");
    EXPECT_EQ(notices.Texts().size(), 1);

    // A data source that does not open stops start-up with its error shown.
    BreakMainDataSource();
    CTransactionManager fresh;
    EXPECT_EQ(fresh.Init(), 502);
    EXPECT_EQ(notices.Texts().size(), 2);
    EXPECT_EQ(log->AddRecord(0, 0, "m", "5", 1, "", {}), 502);
    EXPECT_EQ(log->GetLastTransactionID(), 4) << "no ID is taken when the data source is away";
    EXPECT_EQ(notices.Texts().size(), 3) << "a new hold is told again";

    // Its writers carry on whatever the result, so every row not written is in the debug log,
    // and so is one that is still waiting when the program ends.
    log->CleanUp();
    EXPECT_FALSE(handler->IsLogHeld());
    const QByteArray debugLog = folder.DebugLog();
    EXPECT_TRUE(debugLog.contains("ATTENTION: Transaction record not written (code 502): to 2"));
    EXPECT_TRUE(debugLog.contains("ATTENTION: Transaction record not written (code 502): to 5"));
    EXPECT_TRUE(debugLog.contains("NOTE: The transaction log can be written again: 2 waiting"));
    EXPECT_TRUE(debugLog.contains("CRITICAL: Transaction record lost: to 5, success 1: m"));
    EXPECT_FALSE(debugLog.contains("to 4")) << "a row written at once is not logged";
}

// Windows show sends as the log records them: the listener hears of each outgoing row once it is
// committed, never of one a caller's transaction took back, and of a row that waited for the
// table when it is written at last.
TEST_P(AgentsTest, TheSendListenerHearsOfEachOutgoingRowOnceItIsCommitted)
{
    class Heard : public ISendRecordListener
    {
    public:
        void SendsRecorded(const std::vector<CTransactionQueryResult> &sends) override
        {
            std::lock_guard lock(m_lock); // the retry thread writes the rows that waited
            for (const CTransactionQueryResult &send : sends)
                m_numbers << send.PhoneNum;
        }
        QString Numbers()
        {
            std::lock_guard lock(m_lock);
            return m_numbers.join(' ');
        }

    private:
        std::mutex m_lock;
        QStringList m_numbers;
    } heard;
    const QString main = QString::fromLatin1(vexa::platform::Database::MainSource);
    Start();
    log->SetSendRecordListener(&heard);
    ASSERT_EQ(log->AddRecord(0, CTransactionManager::Outgoing, "m", "1", 1, "", {}), 0);
    ASSERT_EQ(log->AddRecord(0, CTransactionManager::Incoming, "m", "in", 1, "", {}), 0);
    {
        vexa::platform::Transaction kept(main);
        ASSERT_TRUE(kept.IsActive());
        ASSERT_EQ(log->AddRecord(0, CTransactionManager::Outgoing, "m", "2", 0, "", {}), 0);
        EXPECT_EQ(heard.Numbers(), "1") << "not before the caller's commit";
        ASSERT_TRUE(kept.Commit());
    }
    {
        vexa::platform::Transaction dropped(main);
        ASSERT_EQ(log->AddRecord(0, CTransactionManager::Outgoing, "m", "3", 0, "", {}), 0);
        dropped.Rollback();
    }
    EXPECT_EQ(heard.Numbers(), "1 2");

    Sql("ALTER TABLE \"TransactionRecord\" RENAME TO \"Away\"");
    EXPECT_EQ(log->AddRecord(0, CTransactionManager::Outgoing, "m", "4", 0, "", {}), 502);
    EXPECT_EQ(heard.Numbers(), "1 2");
    Sql("ALTER TABLE \"Away\" RENAME TO \"TransactionRecord\"");
    EXPECT_TRUE(WaitUntil([&] { return heard.Numbers() == "1 2 4"; }))
        << heard.Numbers().toStdString();

    log->SetSendRecordListener(nullptr);
    ASSERT_EQ(log->AddRecord(0, CTransactionManager::Outgoing, "m", "5", 1, "", {}), 0);
    EXPECT_EQ(heard.Numbers(), "1 2 4");
}

TEST_P(AgentsTest, ServerTransactionDatabaseLetsTheTableNumberRows)
{
    Start();
    ASSERT_EQ(log->AddRecord(0, 0, "m", "1", 1, "", {}), 0);
    ASSERT_EQ(log->AddRecord(0, 0, "m", "2", 1, "", {}), 0);

    CResourceHandler *handler = CResourceHandler::GetInstance();
    handler->SetMode(CResourceHandler::Server);
    handler->SetUseServerTransDB(1);
    Start();
    EXPECT_EQ(log->GetLastTransactionID(), 0) << "the start-up scan is skipped";
    ASSERT_EQ(log->AddRecord(0, 0, "m", "3", 1, "", {}), 0);
    EXPECT_EQ(StoredIDs(), (std::vector<long>{1, 2, 3})) << "no ID already in use is given out";

    // Only the two together change the numbering.
    handler->SetMode(CResourceHandler::Agent);
    Start();
    EXPECT_EQ(log->GetLastTransactionID(), 3);
    log->CleanUp();
    EXPECT_EQ(log->GetLastTransactionID(), 0);
}

TEST_P(AgentsTest, ExternalDatabaseRowsAreNumberedByTheirTable)
{
    Start();
    ASSERT_EQ(log->AddRecordToExtDB(4, CTransactionManager::Incoming, "a", "1", 1, "x", {}), 0);
    ASSERT_EQ(log->AddRecordToExtDB(4, CTransactionManager::Incoming, "b", "2", 1, "x", {}), 0);
    EXPECT_EQ(log->GetLastTransactionID(), 0) << "the main log's numbering is untouched";

    QStringList rows;
    vexa::platform::Database::Select(
        vexa::platform::Database::ExtSource,
        "SELECT \"TransactionID\", \"Message\" FROM \"TransactionRecord\" ORDER BY 1", {},
        [&](const QSqlQuery &row) {
            rows << row.value(0).toString() + row.value(1).toString();
            return true;
        });
    EXPECT_EQ(rows, (QStringList{"1a", "2b"}));
    EXPECT_TRUE(StoredIDs().empty());
}
