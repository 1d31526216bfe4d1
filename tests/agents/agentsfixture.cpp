/*
 * Builds the agents' tests. The constructor readies the data folder and installs the recording
 * notifier, and SetUp starts the address book and registers it and the interface manager with the
 * resource handler singleton. Start can be called several times: each call replaces the agent and
 * transaction managers as a program start would. The destructor cleans up the log and unregisters
 * every manager before releasing the singleton, so it keeps no pointer to the fixture's members.
 */
#include "agentsfixture.h"

#include "core/resourcehandler.h"
#include "defaultfiles.h"
#include "platform/database.h"
#include "platform/datafolder.h"

#include <thread>

namespace vexa::test {

VEXA_INSTANTIATE_ON_BACKENDS(AgentsTest);

AgentsFixture::AgentsFixture()
{
    EXPECT_TRUE(platform::DataFolder::Ensure(DefaultDataFiles()));
    platform::Notifier::Install(&notices);
}

void AgentsFixture::SetUp()
{
    addressBook = std::make_unique<CAddressBookManager>();
    EXPECT_EQ(addressBook->Init(), 0);
    eim = std::make_unique<CEIManager>();
    CResourceHandler *handler = CResourceHandler::GetInstance();
    handler->SetAddressBookManager(addressBook.get());
    handler->SetEIManager(eim.get());
}

AgentsFixture::~AgentsFixture()
{
    // The log is null when the test never called Start.
    if (log)
        log->CleanUp();
    CResourceHandler *handler = CResourceHandler::GetInstance();
    handler->SetTransactionManager(nullptr);
    handler->SetAgentManager(nullptr);
    handler->SetEIManager(nullptr);
    handler->SetAddressBookManager(nullptr);
    CResourceHandler::Release();
    platform::Notifier::Install(nullptr);
}

void AgentsFixture::Start()
{
    CResourceHandler *handler = CResourceHandler::GetInstance();
    agents = std::make_unique<CAgentManager>();
    // The handler is pointed at the new manager before it loads.
    handler->SetAgentManager(agents.get());
    ASSERT_EQ(agents->LoadAgents(), 0);
    log = std::make_unique<CTransactionManager>(retryPeriod);
    handler->SetTransactionManager(log.get());
    ASSERT_EQ(log->Init(), 0);
}

long AgentsFixture::AddContact(const QString &name, const QString &mobile)
{
    CUser contact;
    contact.ContactInfoStr[0] = name;
    contact.ContactInfoStr[1] = mobile;
    EXPECT_EQ(addressBook->AddContact(contact), 0);
    return contact.UserID;
}

long AgentsFixture::AddGroup(const QString &name, const std::vector<long> &members)
{
    EXPECT_EQ(addressBook->AddGroup(name, QString(), members), 0);
    long grpID = 0;
    // The group's ID is looked up by name because AddGroup does not hand it back.
    EXPECT_TRUE(addressBook->FindGroupIDByName(grpID, name));
    return grpID;
}

void AgentsFixture::BreakMainDataSource()
{
    folder.WriteFile("General.ini", "[Database]\nVexaMainDatabase="
                                        + folder.File("missing/VexaMain.db").toUtf8() + "\n");
    // This thread's open connections are closed and the configuration is reloaded, so the next
    // open uses the unopenable path.
    platform::Database::CloseThreadConnections();
    platform::Database::ReloadConfig();
}

void AgentsFixture::OnThreads(int threads, const std::function<void(int)> &work)
{
    std::vector<std::thread> running;
    for (int t = 0; t < threads; ++t)
        running.emplace_back(work, t);
    for (std::thread &thread : running)
        thread.join();
}

void AgentsFixture::Sql(const QString &statement)
{
    ASSERT_TRUE(platform::Database::Exec(platform::Database::MainSource, statement).ok)
        << statement.toStdString();
}

} // namespace vexa::test
