#pragma once

#include "addressbook/addressbookmanager.h"
#include "agents/transactionmanager.h"
#include "eim/eimanager.h"
#include "platform/clock.h"
#include "platform/notifier.h"
#include "recordinginterface.h"
#include "scheduling/scheduler.h"
#include "support/tempdatafolder.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace vexa::test {

// A data folder, a clock standing still at a summer morning, a recording notifier, and a real
// external interface manager whose "GSMTerminalManager" and "HTTPSMS" interfaces record the jobs
// they are given.
class SchedulerTest : public ::testing::Test
{
protected:
    SchedulerTest();
    ~SchedulerTest() override;

    void StartEIManager();
    // StartEIManager with the modems alone: a job of the HTTP message types finds no interface.
    void StartModemsOnly();
    // A started transaction log, registered with the resource handler: the external interface
    // manager writes the failed rows of the jobs it cannot hand on there.
    void StartTransactionLog();
    // Its outgoing rows in order, "Message|PhoneNum|Success|Reason".
    static QStringList OutgoingRows();
    // A started address book on the data folder, registered with the resource handler.
    CAddressBookManager &StartAddressBook();
    // A started scheduler, registered with the resource handler; one started before is cleaned
    // up and replaced (a restart of the program). Unless its threads are kept, they are stopped
    // after their first passes, so the test runs every later pass itself and no pass of theirs
    // falls between a test's steps.
    CScheduler &StartScheduler(bool keepThreads = false);
    // After StartEIManager: every interface writes each job it takes as a row of the table
    // [Queued] on the main data source, in the caller's write transaction, as a durable send
    // queue does; the jobs of a transaction rolled back are then gone with it.
    void QueueJobsInTable();
    // The rows of [Queued].
    static qint64 QueuedJobs();
    // The jobs the interface of that kind received, in order.
    std::vector<SubmittedJob> Jobs(int builtIndex) const;
    // After StartAddressBook: a contact with that mobile, its SMS subscription as given
    // (nullopt: not set, as an imported contact's is).
    long AddSubscriber(const QString &name, const QString &mobile, std::optional<bool> subscribed);
    // The debug log's lines on numbers left out as not subscribed, from their level on, in order.
    QStringList NotSubscribedLines() const;
    // A schedule that goes out once at the given time, to group 4 and contact 7.
    static CScheduledEvent Once(const QString &name, const QDateTime &when);

    static const QDateTime Morning;
    TempDataFolder m_folder;
    platform::FixedClock m_clock{Morning};
    platform::ScopedClock m_scopedClock{&m_clock};
    platform::RecordingNotifier m_notices;
    CallLog m_log;
    RecordingKinds m_kinds{m_log};
    std::unique_ptr<CEIManager> m_eim;
    std::unique_ptr<CScheduler> m_scheduler;
    std::unique_ptr<CAddressBookManager> m_addressBook;
    std::unique_ptr<CTransactionManager> m_transactions;
};

} // namespace vexa::test
