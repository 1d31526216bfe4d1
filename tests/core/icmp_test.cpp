// The host monitor texts someone when a watched host stops answering. It must alert once, at
// the third failed echo of its life (not the third in a row), only while the external interface
// manager can take the SMS, say which interface by the operating mode, and stop without leaving
// a thread behind or closing the socket under a running echo.
#include "core/icmp.h"
#include "core/resourcehandler.h"
#include "platform/clock.h"
#include "support/tempdatafolder.h"
#include "support/waituntil.h"

#include <future>
#include <gtest/gtest.h>
#include <mutex>

using vexa::test::WaitUntil;

namespace {

// What the scripted echo was asked, shared with the test.
struct EchoLog
{
    mutable std::mutex lock;
    std::vector<int> script; // 1 answered, 0 failed; after it, every echo answers
    unsigned initCode = 0;
    int echoes = 0;
    QByteArray destination;
    QStringList calls;

    int Echoes() const
    {
        std::lock_guard guard(lock);
        return echoes;
    }
    QStringList Calls() const
    {
        std::lock_guard guard(lock);
        return calls;
    }
};

class ScriptedEcho : public IHostEcho
{
public:
    explicit ScriptedEcho(std::shared_ptr<EchoLog> log) : m_log(std::move(log)) {}
    unsigned Init() override
    {
        std::lock_guard guard(m_log->lock);
        m_log->calls << "Init";
        return m_log->initCode;
    }
    void SetDestinationAddr(const QByteArray &address) override
    {
        std::lock_guard guard(m_log->lock);
        m_log->calls << "SetDestinationAddr";
        m_log->destination = address;
    }
    int SendEcho() override
    {
        std::lock_guard guard(m_log->lock);
        m_log->calls << "SendEcho";
        const size_t index = size_t(m_log->echoes++);
        return index < m_log->script.size() ? m_log->script[index] : 1;
    }
    void CleanUp() override
    {
        std::lock_guard guard(m_log->lock);
        m_log->calls << "CleanUp";
    }

private:
    std::shared_ptr<EchoLog> m_log;
};

class HostMonitorTest : public ::testing::Test
{
protected:
    HostMonitorTest()
    {
        m_folder.WriteFile("Network.ini", "[General]\nHost=10.1.2.3\nRecipient=+6591234567\n"
                                          "Message=Server room host is down!\n");
    }
    ~HostMonitorTest() override { CResourceHandler::Release(); }

    // A monitor checking every millisecond; the sender takes an alert when accept says so.
    std::unique_ptr<CICMP> Monitor(std::vector<int> script,
                                   std::function<bool(int attempt)> accept = {},
                                   std::chrono::milliseconds period = std::chrono::milliseconds(1))
    {
        m_echo->script = std::move(script);
        return std::make_unique<CICMP>(
            std::make_unique<ScriptedEcho>(m_echo),
            [this, accept](const HostAlert &alert) {
                std::lock_guard guard(m_lock);
                m_attempts.push_back({m_echo->echoes, alert});
                return accept ? accept(int(m_attempts.size())) : true;
            },
            period);
    }
    struct Attempt
    {
        int atEcho;
        HostAlert alert;
    };
    std::vector<Attempt> Attempts() const
    {
        std::lock_guard guard(m_lock);
        return m_attempts;
    }

    vexa::test::TempDataFolder m_folder;
    vexa::platform::FixedClock m_clock{QDateTime(QDate(2026, 5, 4), QTime(2, 15, 30))};
    vexa::platform::ScopedClock m_installed{&m_clock};
    std::shared_ptr<EchoLog> m_echo = std::make_shared<EchoLog>();
    mutable std::mutex m_lock;
    std::vector<Attempt> m_attempts;
};

} // namespace

TEST_F(HostMonitorTest, AHostThatNeverAnswersGetsOneAlertAtTheThirdFailure)
{
    auto monitor = Monitor(std::vector<int>(8, 0));
    ASSERT_EQ(monitor->Start(), 0u);
    ASSERT_TRUE(WaitUntil([&] { return m_echo->Echoes() >= 8; }));
    monitor->Stop();
    EXPECT_EQ(m_echo->destination, "10.1.2.3");
    EXPECT_EQ(monitor->GetFailures(), 8);
    ASSERT_EQ(Attempts().size(), 1u);
    const Attempt sent = Attempts()[0];
    EXPECT_EQ(sent.atEcho, 3);
    EXPECT_EQ(sent.alert.InterfaceName, "GSMTerminalManager");
    EXPECT_EQ(sent.alert.SubmitTime, m_clock.Now());
    EXPECT_EQ(sent.alert.JobType, 3);
    EXPECT_EQ(sent.alert.Message, "Server room host is down!");
    EXPECT_EQ(sent.alert.Coding, 0);
    EXPECT_EQ(sent.alert.Recipient, "+6591234567");
    EXPECT_EQ(monitor->IsAlertSent(), 1);
}

TEST_F(HostMonitorTest, FailuresCountOverTheMonitorsLifeNotInARow)
{
    std::vector<int> script{0};
    script.insert(script.end(), 50, 1);
    script.insert(script.end(), {0, 0});
    auto monitor = Monitor(script);
    ASSERT_EQ(monitor->Start(), 0u);
    ASSERT_TRUE(WaitUntil([&] { return m_echo->Echoes() >= 60; }));
    monitor->Stop();
    ASSERT_EQ(Attempts().size(), 1u);
    EXPECT_EQ(Attempts()[0].atEcho, 53);
    EXPECT_EQ(monitor->GetFailures(), 3); // answers never lower the count
}

TEST_F(HostMonitorTest, InAgentModeTheAlertGoesToTheAgentInterface)
{
    CResourceHandler::GetInstance()->SetMode(CResourceHandler::Agent);
    auto monitor = Monitor({0, 0, 0});
    ASSERT_EQ(monitor->Start(), 0u);
    ASSERT_TRUE(WaitUntil([&] { return !Attempts().empty(); }));
    monitor->Stop();
    EXPECT_EQ(Attempts()[0].alert.InterfaceName, "VexaAgent");
}

TEST_F(HostMonitorTest, AnAlertTheManagerCouldNotTakeGoesAtTheNextFailure)
{
    // Not started at the third failure, started at the fourth; answers after that.
    auto monitor = Monitor({0, 0, 0, 1, 1, 0, 0, 0}, [](int attempt) { return attempt >= 2; });
    ASSERT_EQ(monitor->Start(), 0u);
    ASSERT_TRUE(WaitUntil([&] { return m_echo->Echoes() >= 10; }));
    monitor->Stop();
    ASSERT_EQ(Attempts().size(), 2u);
    EXPECT_EQ(Attempts()[0].atEcho, 3);
    EXPECT_EQ(Attempts()[1].atEcho, 6); // the next failure, not the next echo
    EXPECT_EQ(monitor->IsAlertSent(), 1);
}

TEST_F(HostMonitorTest, AStartTheEchoRefusesStartsNothing)
{
    for (const unsigned code : {10001u, 10013u}) {
        SCOPED_TRACE(code);
        m_echo = std::make_shared<EchoLog>();
        m_echo->initCode = code;
        auto monitor = Monitor({0, 0, 0});
        EXPECT_EQ(monitor->Start(), code);
        EXPECT_FALSE(monitor->IsRunning());
        monitor->Stop(); // signals, closes nothing: nothing was opened
        EXPECT_EQ(m_echo->Calls(), QStringList({"Init"}));
        EXPECT_TRUE(Attempts().empty());
    }
}

TEST_F(HostMonitorTest, StopWakesTheWorkerAtOnceAndClosesTheEchoAfterIt)
{
    auto monitor = Monitor({}, {}, std::chrono::minutes(10));
    ASSERT_EQ(monitor->Start(), 0u);
    EXPECT_TRUE(monitor->IsRunning());
    ASSERT_TRUE(WaitUntil([&] { return m_echo->Echoes() == 1; })); // the first check is at once
    auto stopped = std::async(std::launch::async, [&] { monitor->Stop(); });
    ASSERT_EQ(stopped.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_FALSE(monitor->IsRunning());
    EXPECT_EQ(m_echo->Calls(), QStringList({"Init", "SetDestinationAddr", "SendEcho", "CleanUp"}));
    monitor.reset(); // the destructor stops again: nothing more happens
    EXPECT_EQ(m_echo->Calls().size(), 4);
}

TEST_F(HostMonitorTest, SettingsDefaultToEmptyWithoutNetworkIni)
{
    QFile::remove(m_folder.File("Network.ini"));
    auto monitor = Monitor({0, 0, 0});
    ASSERT_EQ(monitor->Start(), 0u);
    ASSERT_TRUE(WaitUntil([&] { return !Attempts().empty(); }));
    monitor->Stop();
    EXPECT_EQ(m_echo->destination, "");
    EXPECT_EQ(Attempts()[0].alert.Recipient, "");
    EXPECT_EQ(Attempts()[0].alert.Message, "");
}
