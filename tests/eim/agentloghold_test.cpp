// In agent mode the agent records what it sends: while its transaction log cannot write a row
// (a full disk) nothing may be sent, or the SMS would go out unrecorded. The held jobs wait in
// their order and go out once the log takes rows again; a job the send queue cannot store is
// refused rather than kept in memory alone.
#include "agentlinkfixture.h"
#include "platform/notifier.h"
#include "support/filesizelimit.h"
#include "support/waituntil.h"

#include <QFileInfo>

using vexa::test::AgentLinkTest;
using vexa::test::WaitUntil;

TEST_F(AgentLinkTest, WhileTheLogHoldsTheAgentSendsNothingAndItsJobsWait)
{
    StartServer();
    WriteAgentIni("Desk1", nullptr);
    StartAgent();
    ASSERT_TRUE(WaitUntil([&] { return m_agent->GetState() == CVexaAgentWrapper::Connected; }));

    m_host->held = true;
    SMS_JOB body;
    body.Numbers = {"+15550001"};
    for (const char *text : {"first", "second"}) {
        body.Message = text;
        EXPECT_EQ(0, m_agent->SubmitJob({"VexaAgent", {}, SMSJobType, 1, UserOrigin, {}}, body));
    }
    // Mailbox passes run (here on the test's thread too): the link is up, the sending is held.
    m_agent->CheckMailBox();
    EXPECT_EQ(CVexaAgentWrapper::Connected, m_agent->GetState());
    // Another agent's request, sent after those passes, is the first the server sees: a held job
    // sent in them would have come first.
    vexa::test::RawAgent desk2(m_server->GetListeningPort());
    ASSERT_EQ("OK", desk2.LogIn("VexaAgent", "Desk2"));
    desk2.Send({"SendTextMsg", "d2", "Desk2", "marker", "+15550002", "0", "0"});
    ASSERT_TRUE(WaitUntil([&] { return Modems().jobs.GetCount() >= 1; }));
    EXPECT_EQ(1, Modems().jobs.GetCount());
    EXPECT_EQ("marker", std::get<SMS_JOB>(Modems().jobs.GetAt(0)->body).Message);

    m_host->held = false;
    ASSERT_TRUE(WaitUntil([&] { return Modems().jobs.GetCount() == 3; }));
    EXPECT_EQ("first", std::get<SMS_JOB>(Modems().jobs.GetAt(1)->body).Message);
    EXPECT_EQ("second", std::get<SMS_JOB>(Modems().jobs.GetAt(2)->body).Message);
}

// On a full disk the agent cannot store a job in its send queue: the job is refused with the
// code the modems give, never taken into memory alone; once the disk has room it is taken.
TEST_F(AgentLinkTest, AJobTheSendQueueCannotStoreIsRefused)
{
    vexa::platform::RecordingNotifier notices; // the server is away: the failed login is shown
    vexa::platform::Notifier::Install(&notices);
    StartAgentWithTheServerAway();
    SMS_JOB body;
    body.Message = "hello";
    body.Numbers = {"+15550001"};
    const JOB_HEADER header{"VexaAgent", {}, SMSJobType, 1, UserOrigin, {}};
    const qint64 wal = QFileInfo(m_folder.File("VexaMain.db-wal")).size();
    ASSERT_GT(wal, 0);
    {
        vexa::test::FileSizeLimit full{rlim_t(wal)};
        EXPECT_EQ(CExtInterface::QueueNotWritten, m_agent->SubmitJob(header, body));
    }
    EXPECT_TRUE(QueuedForTheServer().isEmpty());
    EXPECT_EQ(0, m_agent->SubmitJob(header, body));
    EXPECT_EQ(QStringList{"+15550001|hello|0"}, QueuedForTheServer());
    StopAgent();
    vexa::platform::Notifier::Install(nullptr);
}
