/*
 * Builds the setting each scheduler test runs in and reads back what the code under test left
 * behind. The constructor installs the recording notifier and writes an interface list naming both
 * recording interfaces. Each Start method creates one manager, registers it with the
 * CResourceHandler singleton and starts it, so a test starts only the parts it needs. The
 * destructor cleans up whichever were started, clears every registration and then releases the
 * handler. The remaining helpers read results back from the main data source, the recording
 * interfaces and the debug log, or build a one-off schedule.
 */
#include "schedulerfixture.h"

#include "core/resourcehandler.h"
#include "platform/database.h"
#include "platform/serialisedwrite.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

namespace vexa::test {

// m_clock is built from this value, so every reading of the clock in a test gives this same
// moment.
const QDateTime SchedulerTest::Morning(QDate(2026, 6, 12), QTime(9, 30, 0));

SchedulerTest::SchedulerTest()
{
    // The notifier is installed before any manager exists, so notices posted while managers start
    // are recorded too.
    platform::Notifier::Install(&m_notices);
    // The list names both recording kinds; StartModemsOnly overwrites the file with the first one
    // alone before the manager is built.
    m_folder.WriteFile("EIM.ini", "[ExtInterface]\nNumOfEI=2\n[EINames]\nEI1=GSMTerminalManager\n"
                                  "EI2=HTTPSMS\n");
}

SchedulerTest::~SchedulerTest()
{
    CResourceHandler *handler = CResourceHandler::GetInstance();
    // Only started members are cleaned up, but every registration is set to null, so the handler
    // is left pointing at no member of this fixture.
    if (m_scheduler)
        m_scheduler->CleanUp();
    handler->SetScheduler(nullptr);
    if (m_eim)
        m_eim->CleanUp();
    handler->SetEIManager(nullptr);
    handler->SetTransactionManager(nullptr);
    if (m_transactions)
        m_transactions->CleanUp();
    handler->SetAddressBookManager(nullptr);
    if (m_addressBook)
        m_addressBook->CleanUp();
    // The singleton is released only after every registration is cleared.
    CResourceHandler::Release();
    // Uninstalled last, so notices posted during the clean-ups above still reach m_notices.
    platform::Notifier::Install(nullptr);
}

void SchedulerTest::StartEIManager()
{
    m_eim = std::make_unique<CEIManager>(m_kinds.Registry({"GSMTerminalManager", "HTTPSMS"}));
    // The manager is registered before Init, so it can already be reached through the handler
    // while it starts.
    CResourceHandler::GetInstance()->SetEIManager(m_eim.get());
    ASSERT_EQ(m_eim->Init(), 0);
}

void SchedulerTest::StartModemsOnly()
{
    m_folder.WriteFile("EIM.ini", "[ExtInterface]\nNumOfEI=1\n[EINames]\nEI1=GSMTerminalManager\n");
    StartEIManager();
}

void SchedulerTest::StartTransactionLog()
{
    m_transactions = std::make_unique<CTransactionManager>();
    // Registered only after Init succeeds: a failed ASSERT returns from this method before the
    // handler ever sees the log.
    ASSERT_EQ(m_transactions->Init(), 0);
    CResourceHandler::GetInstance()->SetTransactionManager(m_transactions.get());
}

QStringList SchedulerTest::OutgoingRows()
{
    QStringList rows;
    // Only rows of type 0 are read, in ID order; the callback returns true so every row is read,
    // each joined as, for example, "Hi|555|0|x".
    platform::Database::Select(
        QString::fromLatin1(platform::Database::MainSource),
        "SELECT \"Message\", \"PhoneNum\", \"Success\", \"Reason\" FROM \"TransactionRecord\" "
        "WHERE \"TransactionType\" = 0 ORDER BY \"TransactionID\"",
        {}, [&](const QSqlQuery &row) {
            rows << QStringList{row.value(0).toString(), row.value(1).toString(),
                                row.value(2).toString(), row.value(3).toString()}
                        .join('|');
            return true;
        });
    return rows;
}

CAddressBookManager &SchedulerTest::StartAddressBook()
{
    m_addressBook = std::make_unique<CAddressBookManager>();
    // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
    // returning void.
    EXPECT_EQ(m_addressBook->Init(), 0);
    CResourceHandler::GetInstance()->SetAddressBookManager(m_addressBook.get());
    return *m_addressBook;
}

CScheduler &SchedulerTest::StartScheduler(bool keepThreads)
{
    // The old scheduler is cleaned up before the new one is built; the assignment below destroys
    // it once the new one is in place.
    if (m_scheduler)
        m_scheduler->CleanUp();
    m_scheduler = std::make_unique<CScheduler>();
    CResourceHandler::GetInstance()->SetScheduler(m_scheduler.get());
    EXPECT_EQ(m_scheduler->Init(), 0);
    // Stopped after Init, so the threads have run their first passes and every later pass is left
    // to the test.
    if (!keepThreads)
        m_scheduler->StopThreads();
    return *m_scheduler;
}

void SchedulerTest::QueueJobsInTable()
{
    const QString main = QString::fromLatin1(platform::Database::MainSource);
    // Asserted, so calling this twice on one data folder fails here because the table already
    // exists.
    ASSERT_TRUE(platform::Database::Exec(main, "CREATE TABLE \"Queued\" (\"JobID\" INTEGER)"));
    for (int built = 0; built < m_kinds.BuiltCount(); ++built)
        m_kinds.Built(built)->onSubmit = [main] {
            const platform::SqlResult queued
                = platform::SerialisedWrite::Run(main, QStringLiteral("Queued"), [&] {
                      return platform::Database::Exec(main, "INSERT INTO \"Queued\" VALUES (1)");
                  });
            // A failed write is reported to the caller as CEIManager::InterfaceNotFound.
            return queued ? 0 : CEIManager::InterfaceNotFound;
        };
}

qint64 SchedulerTest::QueuedJobs()
{
    // Stays -1 when no row reaches the callback.
    qint64 count = -1;
    platform::Database::Select(QString::fromLatin1(platform::Database::MainSource),
                               "SELECT COUNT(*) FROM \"Queued\"", {}, [&](const QSqlQuery &row) {
                                   count = row.value(0).toLongLong();
                                   // Returning false stops reading after the single COUNT row.
                                   return false;
                               });
    return count;
}

std::vector<SubmittedJob> SchedulerTest::Jobs(int builtIndex) const
{
    std::vector<SubmittedJob> jobs;
    const RecordingInterface *built = m_kinds.Built(builtIndex);
    for (int i = 0; i < built->jobs.GetCount(); ++i)
        jobs.push_back(*built->jobs.GetAt(i));
    return jobs;
}

long SchedulerTest::AddSubscriber(const QString &name, const QString &mobile,
                                  std::optional<bool> subscribed)
{
    CUser contact;
    contact.ContactInfoStr[0] = name;
    contact.ContactInfoStr[1] = mobile;
    EXPECT_EQ(m_addressBook->AddContact(contact), 0);
    // With nullopt nothing is set, so the subscription stays as AddContact stored it.
    if (subscribed) {
        EXPECT_EQ(m_addressBook->SetSubscriptionByMobile(mobile, *subscribed), 0);
    }
    return contact.UserID;
}

QStringList SchedulerTest::NotSubscribedLines() const
{
    QStringList lines;
    for (const QString &line : QString::fromUtf8(m_folder.DebugLog()).split('\n'))
        if (line.contains("not subscribed to SMS"))
            lines << line.mid(line.indexOf("ATTENTION")).trimmed();
    return lines;
}

CScheduledEvent SchedulerTest::Once(const QString &name, const QDateTime &when)
{
    CScheduledEvent schedule;
    schedule.EventName = name;
    schedule.Message = name;
    // HasSpecificDate is set so the single date below is used.
    schedule.HasSpecificDate = 1;
    schedule.SpecificDateTime = when;
    schedule.SenderID = "Shop";
    schedule.Recipients = {CRecipient(CRecipient::Group, 4), CRecipient(CRecipient::Contact, 7)};
    return schedule;
}

} // namespace vexa::test
