#pragma once

#include "addressbook/addressbookmanager.h"
#include "agents/agentmanager.h"
#include "agents/transactionmanager.h"
#include "eim/eimanager.h"
#include "platform/clock.h"
#include "platform/notifier.h"
#include "support/backend.h"
#include "support/tempdatafolder.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace vexa::test {

// A data folder with the default files, a fixed clock, a recording notifier and, in the resource
// handler, a started address book engine, an external interface manager for its routing setting
// and the two managers under test (started by Start()).
class AgentsFixture : public ::testing::Test
{
protected:
    AgentsFixture();
    ~AgentsFixture() override;
    // Starts the address book and puts it and the interface manager into the resource handler.
    void SetUp() override;

    // New managers on the current data folder, as a program start would make them.
    void Start();
    // A contact in the address book; its UserID.
    long AddContact(const QString &name, const QString &mobile);
    long AddGroup(const QString &name, const std::vector<long> &members);
    // Points the main data source at a file that cannot be opened.
    void BreakMainDataSource();
    // Runs work(thread number) on each of several threads at once and waits for all of them.
    static void OnThreads(int threads, const std::function<void(int)> &work);
    // Runs a statement on the main data source of the test's thread.
    void Sql(const QString &statement);

    TempDataFolder folder;
    platform::FixedClock clock{QDateTime(QDate(2014, 6, 10), QTime(9, 15))};
    platform::ScopedClock installedClock{&clock};
    platform::RecordingNotifier notices;
    std::unique_ptr<CAddressBookManager> addressBook;
    std::unique_ptr<CEIManager> eim;
    std::unique_ptr<CAgentManager> agents;
    std::unique_ptr<CTransactionManager> log;
    std::chrono::milliseconds retryPeriod{20}; // the log's, for rows it could not write
};

// The fixture on each database backend.
using AgentsTest = OnEachBackend<AgentsFixture>;

} // namespace vexa::test
