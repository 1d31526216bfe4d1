// The host monitor's alert reaches the modems as an ordinary SMS job through the external
// interface manager, only while that manager runs; and the real ICMP echo it uses answers for a
// host that is there.
#include "core/icmp.h"
#include "core/resourcehandler.h"
#include "eim/eimanager.h"
#include "eim/hostmonitorlinks.h"
#include "recordinginterface.h"
#include "support/tempdatafolder.h"
#include "support/waituntil.h"

#include <gtest/gtest.h>

namespace {

// Init reports success, but SendEcho returns 0 where a real loopback echo returns 1, so each poll
// counts as a failure.
class NeverAnswers : public IHostEcho
{
public:
    unsigned Init() override { return 0; }
    void SetDestinationAddr(const QByteArray &) override {}
    int SendEcho() override { return 0; }
    void CleanUp() override {}
};

class HostAlertTest : public ::testing::Test
{
protected:
    HostAlertTest()
    {
        // The one interface named here is what m_kinds builds as a recording interface. The
        // recipient and message below are the values the job test expects.
        m_folder.WriteFile("EIM.ini",
                           "[ExtInterface]\nNumOfEI=1\n[EINames]\nEI1=GSMTerminalManager\n");
        m_folder.WriteFile("Network.ini", "[General]\nHost=192.0.2.1\nRecipient=91234567\n"
                                          "Message=Host down\n");
    }
    ~HostAlertTest() override
    {
        // The handler is detached before m_eim is destroyed with the fixture's members.
        if (m_eim)
            m_eim->CleanUp();
        CResourceHandler::GetInstance()->SetEIManager(nullptr);
        CResourceHandler::Release();
    }
    void StartEIManager()
    {
        m_eim = std::make_unique<CEIManager>(m_kinds.Registry({"GSMTerminalManager"}));
        CResourceHandler::GetInstance()->SetEIManager(m_eim.get());
        // A fatal assertion in a helper returns only from the helper, so the calling test carries
        // on.
        ASSERT_EQ(m_eim->Init(), 0);
    }
    std::vector<vexa::test::SubmittedJob> Jobs() const
    {
        std::vector<vexa::test::SubmittedJob> jobs;
        // Built gives null when no interface was made, and the loop guard then yields no jobs.
        const vexa::test::RecordingInterface *modems = m_kinds.Built(0);
        for (int i = 0; modems && i < modems->jobs.GetCount(); ++i)
            jobs.push_back(*modems->jobs.GetAt(i));
        return jobs;
    }

    vexa::test::TempDataFolder m_folder;
    vexa::test::CallLog m_log;
    vexa::test::RecordingKinds m_kinds{m_log};
    std::unique_ptr<CEIManager> m_eim;
};

} // namespace

TEST_F(HostAlertTest, NothingGoesWhileTheManagerIsNotStarted)
{
    HostAlert alert;
    alert.InterfaceName = "GSMTerminalManager";
    // No manager is registered with the resource handler, so submission reports false.
    EXPECT_FALSE(SubmitHostAlert(alert));
}

TEST_F(HostAlertTest, TheMonitorsAlertArrivesAsOneExactSMSJob)
{
    StartEIManager();
    // Polls every millisecond and calls SubmitHostAlert when the host is judged down.
    CICMP monitor(std::make_unique<NeverAnswers>(), SubmitHostAlert, std::chrono::milliseconds(1));
    ASSERT_EQ(monitor.Start(), 0u);
    // Six or more failures must still produce exactly one job, as checked below.
    ASSERT_TRUE(vexa::test::WaitUntil([&] { return monitor.GetFailures() >= 6; }));
    monitor.Stop();
    const auto jobs = Jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].header.InterfaceName, "GSMTerminalManager");
    EXPECT_EQ(jobs[0].header.JobType, SMSJobType);
    EXPECT_TRUE(jobs[0].header.SubmitTime.isValid());
    const SMS_JOB *body = std::get_if<SMS_JOB>(&jobs[0].body);
    ASSERT_TRUE(body);
    // The alert carries no job ID, no requester and DCS 0.
    EXPECT_EQ(body->JobID, 0);
    EXPECT_EQ(body->Requester, "");
    EXPECT_EQ(body->Message, "Host down");
    EXPECT_EQ(body->DCS, 0);
    EXPECT_EQ(body->Numbers, QStringList({"91234567"}));
}

TEST(ICMPEcho, ARealEchoToTheLoopbackAnswers)
{
    CICMPEcho echo;
    // A nonzero code means no ICMP socket, so the test is skipped rather than failed.
    if (const unsigned code = echo.Init())
        GTEST_SKIP() << "this machine gives no ICMP socket (code " << code
                     << "): " << echo.GetLastErrorText();
    echo.SetDestinationAddr("127.0.0.1");
    EXPECT_EQ(echo.SendEcho(), 1);
    echo.CleanUp();
}
