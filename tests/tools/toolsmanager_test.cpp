// The tools manager starts every tools engine and, at shutdown, must end every thread it started
// before any engine is destroyed; only the accounts engine's failure may stop the start-up.
#include "core/resourcehandler.h"
#include "platform/database.h"
#include "platform/inifile.h"
#include "platform/notifier.h"
#include "support/tempdatafolder.h"
#include "tools/toolsmanager.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// The debug log is switched on so the tests can find each engine's NOTE and exit lines in the data
// folder's log.
class ToolsManagerTest : public ::testing::Test
{
protected:
    ToolsManagerTest()
    {
        vexa::platform::Notifier::Install(&m_notices);
        CResourceHandler::GetInstance()->GetDebugTool().SetOn(1);
    }
    // The manager is destroyed before the resource handler is released and the recording notifier
    // uninstalled, so its shutdown still finds both.
    ~ToolsManagerTest() override
    {
        m_tools.reset();
        CResourceHandler::Release();
        vexa::platform::Notifier::Install(nullptr);
    }
    // True while any of the three threaded engines still runs; checked after Stop and after a
    // failed Init so that no thread is left behind.
    bool AnyRunning() const
    {
        return m_tools->GetSurveyManager().IsRunning() || m_tools->GetExternalManager().IsRunning()
               || m_tools->GetSMSRequestScanner().IsRunning();
    }

    vexa::test::TempDataFolder m_folder;
    vexa::platform::RecordingNotifier m_notices;
    std::unique_ptr<CToolsManager> m_tools = std::make_unique<CToolsManager>();
};

TEST_F(ToolsManagerTest, InitStartsEveryEngineAndStopJoinsEveryThread)
{
    ASSERT_EQ(m_tools->Init(), 0);
    EXPECT_TRUE(m_tools->GetSurveyManager().IsRunning());
    EXPECT_TRUE(m_tools->GetExternalManager().IsRunning());
    EXPECT_TRUE(m_tools->GetSMSRequestScanner().IsRunning());
    // Stop must join every worker: the log lines below are the exit notes of the SMS-request
    // thread and of both external manager threads.
    m_tools->Stop();
    EXPECT_FALSE(AnyRunning());
    const QByteArray log = m_folder.DebugLog();
    EXPECT_TRUE(log.contains("NOTE: Init Survey Manager"));
    EXPECT_TRUE(log.contains("NOTE: ScanSMSRequest Thread exited"));
    EXPECT_TRUE(log.contains("NOTE: External Manager Worker Thread exited"));
    EXPECT_TRUE(log.contains("NOTE: External Manager Worker Thread 2 exited"));
}

TEST_F(ToolsManagerTest, OnlyTheAccountsEngineStopsTheStartUpAndThenNothingRuns)
{
    // An unknown Qt SQL driver for the main database makes the accounts engine fail; ReloadConfig
    // makes the database layer reread General.ini.
    ASSERT_TRUE(vexa::platform::IniFile::Write(m_folder.File("General.ini"), "Database",
                                               "VexaMainDriver", "QNOSUCHDRIVER"));
    vexa::platform::Database::ReloadConfig();
    EXPECT_EQ(m_tools->Init(), CAccountsManager::DatabaseError);
    EXPECT_FALSE(AnyRunning());
    // Stop still runs after the failed Init and must cope with engines that never started.
    m_tools->Stop();
    EXPECT_FALSE(QFile::exists(m_folder.File("CCSurvey.ini")))
        << "an engine that never loaded writes no counter";
}

TEST_F(ToolsManagerTest, ATroubledSurveyOrExternalDatabaseDoesNotStopTheStartUp)
{
    // Only the external database is broken: Init still succeeds and the external engine's thread
    // runs, while its own calls report DatabaseError.
    ASSERT_TRUE(vexa::platform::IniFile::Write(m_folder.File("General.ini"), "Database",
                                               "VexaExtDriver", "QNOSUCHDRIVER"));
    vexa::platform::Database::ReloadConfig();
    EXPECT_EQ(m_tools->Init(), 0);
    EXPECT_TRUE(m_tools->GetExternalManager().IsRunning());
    EXPECT_EQ(m_tools->GetExternalManager().AddExternal("x", "6591"),
              CExternalManager::DatabaseError);
}

TEST_F(ToolsManagerTest, ATroubledMedicationDatabaseDoesNotStopTheStartUp)
{
    // A view where the records table should be: the engine cannot make its tables.
    ASSERT_TRUE(vexa::platform::Database::Exec(vexa::platform::Database::MainSource,
                                               "CREATE VIEW \"Medication\" AS SELECT 1 AS x"));
    // The medication engine's trouble surfaces as DatabaseError on use and as a notice to the
    // user, not as a failed Init.
    EXPECT_EQ(m_tools->Init(), 0);
    EXPECT_TRUE(m_tools->GetSMSRequestScanner().IsRunning());
    CMedicationEntity record;
    EXPECT_EQ(m_tools->GetMedicationManager().AddMedication(record),
              CMedicationManager::DatabaseError);
    EXPECT_FALSE(m_notices.Texts().isEmpty());
}

} // namespace
