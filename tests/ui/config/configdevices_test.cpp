// The pages that talk to live interfaces: the gateway's credit comes from a web server that may
// take its whole time-out, so the sheet must never wait for it; the agent page must tell the
// link's state as it is now.
#include "configfixture.h"

#include "core/resourcehandler.h"
#include "eim/eimanager.h"
#include "eim/interfaceservices.h"
#include "httpgateway/httpgateway.h"
#include "support/waituntil.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QThreadPool>
#include <atomic>

using vexa::test::ConfigTest;
using vexa::test::WaitUntil;
using vexa::testing::GatewayReply;
using vexa::ui::config::PageKind;

namespace {

using ConfigAgentTest = ConfigTest;

// Runs the HTTP page against a loopback gateway whose replies and delays each test sets and whose
// received requests it can inspect.
class ConfigHTTPTest : public ConfigTest
{
protected:
    // The gateway enabled and pointed at the loopback gateway; listed in EIM.ini or not.
    void StartWithGateway(bool listed)
    {
        WriteKey("General.ini", "HTTPSMS", "HasHTTPSMS", "1");
        // The page reaches the loopback gateway through the port written here.
        WriteKey("General.ini", "HTTPSMS", "Port", QString::number(m_gateway.Port()));
        // When HTTPSMS is not listed as an external interface in EIM.ini, the page shows "Not
        // Available" and sends no request.
        if (listed) {
            WriteKey("EIM.ini", "ExtInterface", "NumOfEI", "1");
            WriteKey("EIM.ini", "EINames", "EI1", "HTTPSMS");
        }
        // Start comes after the writes, so the ini values above are the ones read.
        Start();
    }
    QString Credit(CCfgPage &page) { return Find<QLineEdit>(page, "amountEdit")->text(); }

    // Each test sets this gateway's replies before opening the sheet.
    vexa::testing::HttpGateway m_gateway;
};

// The agent side of the link as the page sees it: its state and last heart beat, as a test
// sets them.
class AgentLink : public CExtInterface, public IAgentLinkServices
{
public:
    int Init(const QString &) override { return 0; }
    void CleanUp() override {}
    int SubmitJob(const JOB_HEADER &, const JOB_BODY &) override { return JobRefused; }
    void Poll() override {}
    void CheckMailBox() override {}
    int GetCount() override { return 0; }
    int GetPendingCount(std::vector<int> &) override { return 0; }
    void GetBalance(QString &) override {}
    int GetAgentState() override { return state; }
    QString GetAgentLastHeartBeat() override { return heartBeat; }

    // Kept static because the registry's factory creates the instance, so the test sets these
    // without a handle to it; they persist between tests and are reset before use.
    static inline std::atomic<int> state{0};
    static inline QString heartBeat = "Nil";
};

} // namespace

TEST_F(ConfigHTTPTest, CreditAccountSenderAndDevice)
{
    // The credit shown is the total_credit_bal field of the reply body.
    m_gateway.SetDefaultReply(GatewayReply::Ok("status=0&total_credit_bal=123.45&currency=SGD"));
    WriteKey("General.ini", "HTTPSMS", "DefaultDevice", "4");
    StartWithGateway(true);
    auto sheet = OpenSheet();
    CCfgPage *page = Select(*sheet, PageKind::HTTPSMS);
    // The credit arrives asynchronously, so the test waits for the field instead of reading it at
    // once.
    ASSERT_TRUE(WaitUntil([&] { return Credit(*page) == "123.45"; }));
    EXPECT_TRUE(m_gateway.Requests().back().path.endsWith("cgi-bin/requestbalance"));
    EXPECT_EQ(m_gateway.Requests().back().body, "gw-username=shop&gw-password=secret");
    EXPECT_EQ(Find<QLineEdit>(*page, "accountEdit")->text(), "shop");
    EXPECT_TRUE(Find<QLineEdit>(*page, "accountEdit")->isReadOnly());
    EXPECT_EQ(Find<QLineEdit>(*page, "senderEdit")->text(), "VexaShop");
    auto *device = Find<QComboBox>(*page, "defaultDeviceCombo");
    // The stored DefaultDevice is used as the combo index: 4 selects "Unicode Text via HTTP", one
    // past "Normal Text via HTTP" at index 3.
    ASSERT_EQ(device->count(), 5);
    EXPECT_EQ(device->itemText(3), "Normal Text via HTTP");
    EXPECT_EQ(device->currentText(), "Unicode Text via HTTP");

    // A trailing & with no currency still yields the credit 99.
    m_gateway.SetDefaultReply(GatewayReply::Ok("status=0&total_credit_bal=99&"));
    Click(*page, "refreshButton");
    ASSERT_TRUE(WaitUntil([&] { return Credit(*page) == "99"; }));
    // Refresh asks the gateway again, making two requests in all.
    EXPECT_EQ(m_gateway.RequestCount(), 2);
}

// The gateway's TLS setting is one tick: it shows [HTTPSMS] UseTLS, a click that changes it
// enables Apply, and OK writes it.
TEST_F(ConfigHTTPTest, TheTLSTickShowsUseTLSAndWritesIt)
{
    WriteKey("General.ini", "HTTPSMS", "UseTLS", "1");
    StartWithGateway(false);
    auto sheet = OpenSheet();
    CCfgPage *page = Select(*sheet, PageKind::HTTPSMS);
    auto *tick = Find<QCheckBox>(*page, "useTLSCheck");
    EXPECT_TRUE(tick->isChecked());
    EXPECT_TRUE(tick->text().startsWith("Use TLS (https://)"));
    auto *apply = Find<QPushButton>(*sheet, "applyButton");
    // Apply stays disabled until a value on the page changes.
    EXPECT_FALSE(apply->isEnabled());
    Click(*page, "useTLSCheck");
    EXPECT_TRUE(apply->isEnabled());
    Click(*sheet, "okButton");
    // OK writes the unticked value to General.ini, and the resource handler reports the new value.
    EXPECT_EQ(Key("General.ini", "HTTPSMS", "UseTLS"), "0");
    EXPECT_EQ(CResourceHandler::GetInstance()->GetHTTPSMSUseTLS(), 0);
}

TEST_F(ConfigHTTPTest, NotAvailableWithoutTheInterfaceAndAMissingDeviceSelectsNothing)
{
    // Device 9 lies beyond the five entries, so nothing is selected, and OK writes 0 for no
    // selection.
    WriteKey("General.ini", "HTTPSMS", "DefaultDevice", "9");
    StartWithGateway(false);
    auto sheet = OpenSheet();
    CCfgPage *page = Select(*sheet, PageKind::HTTPSMS);
    EXPECT_EQ(Credit(*page), "Not Available");
    EXPECT_EQ(Find<QComboBox>(*page, "defaultDeviceCombo")->currentIndex(), -1);
    EXPECT_EQ(m_gateway.RequestCount(), 0);
    Click(*sheet, "okButton");
    EXPECT_EQ(Key("General.ini", "HTTPSMS", "DefaultDevice"), "0") << "no selection writes 0";
}

TEST_F(ConfigHTTPTest, ASlowGatewayLeavesTheSheetResponsive)
{
    GatewayReply slow = GatewayReply::Ok("total_credit_bal=7.50&");
    slow.delay = std::chrono::seconds(5);
    // The one queued reply comes after five seconds, long enough to see the sheet while the
    // question is open.
    m_gateway.Queue(slow);
    StartWithGateway(true);
    auto sheet = OpenSheet();
    CCfgPage *page = Select(*sheet, PageKind::HTTPSMS);
    // The page is shown while the gateway has the question and has not answered.
    ASSERT_TRUE(WaitUntil([&] { return m_gateway.RequestCount() == 1; }));
    EXPECT_EQ(sheet->CurrentPage(), page);
    EXPECT_EQ(Credit(*page), "");
    // Refresh stays disabled while a question is open, so only one request runs at a time.
    EXPECT_FALSE(Find<QPushButton>(*page, "refreshButton")->isEnabled())
        << "one question at a time";
    // The rest of the sheet works meanwhile.
    Type(*page, "senderEdit", "Clinic");
    // Switching away and back while the answer is pending works and leaves the credit empty.
    Select(*sheet, PageKind::Scheduler);
    Select(*sheet, PageKind::HTTPSMS);
    EXPECT_EQ(Credit(*page), "");
    // The twenty-second limit leaves room beyond the five-second delay.
    ASSERT_TRUE(WaitUntil([&] { return Credit(*page) == "7.50"; }, std::chrono::seconds(20)));
    EXPECT_TRUE(Find<QPushButton>(*page, "refreshButton")->isEnabled());
}

TEST_F(ConfigHTTPTest, AnAnswerAfterTheSheetClosedIsDropped)
{
    GatewayReply slow = GatewayReply::Ok("total_credit_bal=7.50&");
    slow.delay = std::chrono::seconds(1);
    m_gateway.Queue(slow);
    StartWithGateway(true);
    auto sheet = OpenSheet();
    Select(*sheet, PageKind::HTTPSMS);
    ASSERT_TRUE(WaitUntil([&] { return m_gateway.RequestCount() == 1; }));
    Click(*sheet, "cancelButton");
    // The sheet is destroyed while the gateway still holds the question.
    sheet.reset();
    // Waiting for the global pool's tasks to finish, then processing events, delivers the late
    // answer to a page that no longer exists; the test passes if that causes nothing.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents(); // the answer reaches a page that is gone
}

TEST_F(ConfigAgentTest, StateAndHeartBeatAsTheLinkHasThem)
{
    WriteKey("EIM.ini", "ExtInterface", "NumOfEI", "1");
    WriteKey("EIM.ini", "EINames", "EI1", "VexaAgent");
    // The EI manager step registers AgentLink under VexaAgent, the name listed in EIM.ini, so the
    // agent page talks to this stub.
    Start(CResourceHandler::Agent,
          std::make_unique<ManagerStep<CEIManager>>(
              ManagerSlot::EIManager, &CResourceHandler::GetEIManager,
              &CResourceHandler::SetEIManager, [](CEIManager &m) { return m.Init(); },
              [](CEIManager &m) { m.CleanUp(); },
              [](CResourceHandler &) {
                  CInterfaceRegistry kinds;
                  kinds.Register(ExtInterfaceName::VexaAgent,
                                 [] { return std::make_unique<AgentLink>(); });
                  return new CEIManager(std::move(kinds));
              }));
    // Reset because the static values persist from earlier tests.
    AgentLink::state = 0;
    AgentLink::heartBeat = "Nil";
    auto sheet = OpenSheet();
    CCfgPage *page = Select(*sheet, PageKind::AgentSettings);
    EXPECT_EQ(Find<QLineEdit>(*page, "statusEdit")->text(), "Not Connected");
    EXPECT_EQ(Find<QLineEdit>(*page, "heartBeatEdit")->text(), "Nil");
    AgentLink::heartBeat = "December 12, 2026 10:00:00";
    const std::pair<int, const char *> states[]
        = {{0, "Not Connected"}, {1, "Connected"}, {2, "Connecting..."}, {7, "Unknown"}};
    for (const auto &[state, text] : states) {
        AgentLink::state = state;
        // Each refresh reads the state again, so every pass shows the state just set.
        Click(*page, "refreshButton");
        EXPECT_EQ(Find<QLineEdit>(*page, "statusEdit")->text(), text) << state;
    }
    // The refreshes also read the heart beat again, picking up the value set after the sheet
    // opened.
    EXPECT_EQ(Find<QLineEdit>(*page, "heartBeatEdit")->text(), "December 12, 2026 10:00:00");
}
