// The GSM terminal page on the program's own terminal manager and simulated modems: what it shows
// of each modem must be that modem's, an edit made while another terminal was shown must not
// reach the one stored, and no balance-load record may be stored for a SIM nobody knows.
#include "configfixture.h"

#include "eim/balanceloadset.h"
#include "eim/eimanager.h"
#include "eim/interfaceregistry.h"
#include "eim/permonthquotaterminal.h"
#include "modem/gsmterminalmanager.h"
#include "modemsim/modemsimulator.h"
#include "platform/database.h"
#include "support/waituntil.h"
#include "ui/support/fastmodems.h"
#include "ui/support/picture.h"
#include "ui/support/wholetext.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>

using vexa::test::ConfigTest;
using vexa::test::WaitUntil;
using vexa::ui::config::PageKind;

namespace {

using ConfigGSMTest = ConfigTest;

// This is the IMSI that detection reports for COM1. Shown and stored values are checked against
// it.
const QString FirstIMSI = "240071111111111";
// This is the IMSI that detection reports for COM2.
const QString SecondIMSI = "240072222222222";
// The entry at index i belongs to the simulator wired to COM(i+1). The page must show the same
// number for the terminal at that index.
const int Signals[] = {21, 9, 3}; // what each modem answers to AT+CSQ

// The modems on COM1 to COM3 as detection finds them: the third without a SIM.
class ThreeModems : public IModemDetector
{
public:
    // The port argument is ignored. Each call appends ports 1 to 3 to `found`, and port 3 gets an
    // empty IMSI, which is the SIM-less terminal the tests rely on.
    bool Detect(const QString &, std::vector<CGSMTerminalInfo> &found) override
    {
        const QString imsis[] = {FirstIMSI, SecondIMSI, QString()};
        for (int port = 1; port <= 3; ++port) {
            CGSMTerminalInfo modem;
            modem.ComPort = port;
            modem.IMSI = imsis[port - 1];
            modem.Model = "WAVECOM MODEM";
            found.push_back(modem);
        }
        return true;
    }
};

class ConfigTerminalsTest : public ConfigTest
{
protected:
    void SetUp() override
    {
        // The simulators must be running, and their device paths written into EIM.ini, before
        // `Start`, because `Start` loads the settings the manager reads its ports from.
        for (int i = 0; i < 3; ++i) {
            vexa::modemsim::ModemOptions options;
            options.signal = Signals[i];
            m_modems.push_back(std::make_unique<vexa::modemsim::ModemSimulator>(options));
            QString error;
            // A simulator that fails to start ends `SetUp`. gtest then skips the test body, and
            // `TearDown` still runs.
            ASSERT_TRUE(m_modems.back()->Start(&error)) << error.toStdString();
            WriteKey("EIM.ini", "SerialPorts", QString("COM%1").arg(i + 1),
                     m_modems.back()->DevicePath());
        }
        WriteKey("EIM.ini", "General", "SupportPDU", "1");
        WriteKey("EIM.ini", "ExtInterface", "NumOfEI", "1");
        WriteKey("EIM.ini", "EINames", "EI1", "GSMTerminalManager");
        WriteKey("EIM.ini", "GSMTerminal", "CheckSignal", "0");
        // The page must show these serial values for every terminal: 9600, 8, 2 and "Even Parity".
        const std::pair<const char *, const char *> serial[]
            = {{"Baud", "9600"}, {"DataBit", "8"}, {"StopBit", "2"}, {"Parity", "2"}};
        for (const auto &[key, value] : serial)
            WriteKey("EIM.ini", "GSMTerminal", key, value);
        WriteKey("EIM.ini", "GSMTerminal", "AutoDelete", "0");

        GSMTerminalServices services = vexa::test::FastTerminalServices();
        // Nothing leaves the modems, so what is submitted stays in their queues.
        services.sendingHeld = [] { return true; };
        // The standard EIManager step is replaced by one whose registry creates the terminal
        // manager with `ThreeModems`. Detection therefore always yields these three modems on the
        // simulated ports.
        Start(CResourceHandler::Standalone,
              std::make_unique<ManagerStep<CEIManager>>(
                  ManagerSlot::EIManager, &CResourceHandler::GetEIManager,
                  &CResourceHandler::SetEIManager, [](CEIManager &m) { return m.Init(); },
                  [](CEIManager &m) { m.CleanUp(); },
                  [services](CResourceHandler &) {
                      CInterfaceRegistry kinds;
                      // Each call of this factory builds a new manager with the captured copy of
                      // the fast, send-holding services.
                      kinds.Register(ExtInterfaceName::GSMTerminalManager, [services] {
                          return std::make_unique<CGSMTerminalManager>(
                              services, std::make_shared<ThreeModems>());
                      });
                      return new CEIManager(std::move(kinds));
                  }));
        m_eim = CResourceHandler::GetInstance()->GetEIManager();
        ASSERT_TRUE(m_eim);
        // The count must match the three modems `ThreeModems` reports. Otherwise the page checks
        // would run against a different terminal set.
        ASSERT_EQ(m_eim->GetCount(ExtInterfaceName::GSMTerminalManager), 3);
    }
    void TearDown() override
    {
        // The managers are stopped before this thread's database connections are closed, so no
        // manager still holds one when they go.
        Stop();
        vexa::platform::Database::CloseThreadConnections();
    }

    // Asks each modem for its signal until every one has answered.
    void ReadSignals()
    {
        for (int index = 0; index < 3; ++index) {
            const int expected = Signals[index];
            // `WaitUntil` calls the lambda repeatedly, and each call submits another signal job.
            // The loop therefore keeps asking until the manager holds the modem's answer, one
            // terminal at a time.
            ASSERT_TRUE(WaitUntil([&] {
                JOB_HEADER header;
                header.InterfaceName = ExtInterfaceName::GSMTerminalManager;
                header.JobType = SignalJobType;
                TERMINAL_JOB job;
                job.TerminalIndex = index;
                m_eim->SubmitJob(header, job);
                return m_eim->GetTerminalSignal(index) == expected;
            })) << index;
        }
    }
    std::vector<CPerMonthQuotaTerminal> StoredRows() const
    {
        std::vector<CPerMonthQuotaTerminal> rows;
        QString error;
        // Reads every balance-load record from the main database, so the checks see what was
        // stored, not what the manager holds in memory.
        EXPECT_TRUE(CBalanceLoadSet(vexa::platform::Database::MainSource).ReadAll(rows, error))
            << error.toStdString();
        return rows;
    }
    static QString Text(CCfgPage &page, const char *name)
    {
        return Find<QLineEdit>(page, name)->text();
    }

    std::vector<std::unique_ptr<vexa::modemsim::ModemSimulator>> m_modems;
    CEIManager *m_eim = nullptr;
};

} // namespace

TEST_F(ConfigTerminalsTest, EachTerminalShowsItsOwnModemAndOnlyTheShownOneIsStored)
{
    CPerMonthQuotaTerminal ranges;
    ranges.TerminalIndex = 0;
    ranges.IMSI = FirstIMSI;
    ranges.Scheme = CPerMonthQuotaTerminal::NumberRangeScheme;
    ranges.NumberRange = "6591000000-6591999999";
    // A number-range record exists for terminal 0 before the sheet opens. The page must show it on
    // terminal 0 and on no other terminal.
    ASSERT_EQ(m_eim->UpdateBalanceLoad(ranges), 0);
    ReadSignals();
    JOB_HEADER header;
    header.InterfaceName = ExtInterfaceName::GSMTerminalManager;
    header.JobType = SMSJobType;
    SMS_JOB job;
    job.Message = "Your table is ready";
    // Because sending is held, these messages stay queued. The wait needs only some queue to be
    // nonzero, and the page's queue field is later checked against each terminal's live count.
    job.Numbers = {"+6591000001", "+6591000002", "+6592000003"};
    ASSERT_EQ(m_eim->SubmitJob(header, job), 0);
    ASSERT_TRUE(WaitUntil([&] {
        return m_eim->GetTerminalQueueCount(0) + m_eim->GetTerminalQueueCount(1)
                   + m_eim->GetTerminalQueueCount(2)
               > 0;
    }));

    auto sheet = OpenSheet();
    CCfgPage *page = Select(*sheet, PageKind::GSMTerminal);
    ASSERT_TRUE(page);
    EXPECT_EQ(Text(*page, "terminalCountEdit"), "3");
    auto *terminals = Find<QComboBox>(*page, "terminalCombo");
    ASSERT_EQ(terminals->count(), 3);
    // Terminal items are labelled by zero-based index, so the third item reads "2" while its port
    // field shows 3.
    EXPECT_EQ(terminals->itemText(2), "2");
    EXPECT_EQ(terminals->currentIndex(), 0);

    struct Shown
    {
        const char *port;
        const char *signal;
        QString imsi;
        const char *scheme;
        const char *ranges;
    } const shown[] = {{"1", "21", FirstIMSI, "rangeRadio", "6591000000-6591999999"},
                       {"2", "9", SecondIMSI, "noSchemeRadio", ""},
                       {"3", "3", "", "noSchemeRadio", ""}};
    // Returning to terminal 0 at the end checks that showing terminals 1 and 2 left none of their
    // values on it.
    for (int index : {0, 1, 2, 0}) {
        SCOPED_TRACE(index);
        const Shown &s = shown[index];
        terminals->setCurrentIndex(index);
        EXPECT_EQ(Text(*page, "portEdit"), s.port);
        EXPECT_EQ(Text(*page, "baudEdit"), "9600");
        EXPECT_EQ(Text(*page, "dataBitEdit"), "8");
        EXPECT_EQ(Text(*page, "stopBitEdit"), "2");
        EXPECT_EQ(Text(*page, "parityEdit"), "Even Parity");
        EXPECT_EQ(Text(*page, "signalEdit"), s.signal);
        EXPECT_EQ(Text(*page, "queueEdit"), QString::number(m_eim->GetTerminalQueueCount(index)));
        EXPECT_EQ(Text(*page, "imsiEdit"), s.imsi);
        EXPECT_TRUE(Find<QRadioButton>(*page, s.scheme)->isChecked());
        EXPECT_EQ(Text(*page, "numberRangeEdit"), s.ranges);
    }

    // Ranges edited on terminal 0 are dropped by choosing terminal 1; its own choice is stored.
    Type(*page, "numberRangeEdit", "1-2");
    // Switching terminals drops the "1-2" typed for terminal 0. The quota edits that follow apply
    // to terminal 1.
    terminals->setCurrentIndex(1);
    Click(*page, "quotaRadio");
    Find<QComboBox>(*page, "quotaTypeCombo")->setCurrentIndex(1);
    Type(*page, "quotaEdit", "500");
    Click(*sheet, "okButton");
    EXPECT_EQ(sheet->result(), QDialog::Accepted);

    CPerMonthQuotaTerminal first;
    m_eim->GetBalanceLoadInfo(first, 0);
    // Terminal 0 keeps the range stored in `SetUp`, not the "1-2" typed before the switch.
    EXPECT_EQ(first.NumberRange, "6591000000-6591999999");
    EXPECT_EQ(first.Scheme, CPerMonthQuotaTerminal::NumberRangeScheme);
    CPerMonthQuotaTerminal second;
    m_eim->GetBalanceLoadInfo(second, 1);
    EXPECT_EQ(second.Scheme, CPerMonthQuotaTerminal::QuotaScheme);
    EXPECT_EQ(second.QuotaBasedType, CPerMonthQuotaTerminal::PerDay);
    EXPECT_EQ(second.MaxQuota, 500);
    const auto rows = StoredRows();
    // Two rows are expected, terminal 0's earlier record and terminal 1's new quota record, with
    // terminal 1's as the second.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].IMSI, SecondIMSI);
    EXPECT_EQ(rows[1].MaxQuota, 500);
}

// The IMSI names the SIM a balance-load record is kept for: a person reads and compares every
// digit of it, and the read-only field cannot be scrolled to show a hidden one.
TEST_F(ConfigTerminalsTest, TheIMSIShowsEveryDigit)
{
    auto sheet = OpenSheet();
    CCfgPage *page = Select(*sheet, PageKind::GSMTerminal);
    ASSERT_TRUE(page);
    auto *imsi = Find<QLineEdit>(*page, "imsiEdit");
    for (int index : {0, 1}) {
        Find<QComboBox>(*page, "terminalCombo")->setCurrentIndex(index);
        ASSERT_EQ(imsi->text(), index == 0 ? FirstIMSI : SecondIMSI);
        EXPECT_TRUE(vexa::test::ShowsWholeValue(*imsi)) << index;
    }
    // Saves the shown sheet as an image, so the IMSI field can also be checked by eye.
    vexa::test::SavePicture(*sheet, "configuration-gsm-terminal-imsi.png");
}

TEST_F(ConfigTerminalsTest, NoRecordForATerminalWithoutASIMIdentity)
{
    auto sheet = OpenSheet();
    CCfgPage *page = Select(*sheet, PageKind::GSMTerminal);
    ASSERT_TRUE(page);
    // Index 2 is the COM3 modem, which detection reports without an IMSI.
    Find<QComboBox>(*page, "terminalCombo")->setCurrentIndex(2);
    EXPECT_EQ(Text(*page, "imsiEdit"), "");
    Click(*page, "quotaRadio");
    Type(*page, "quotaEdit", "100");
    Click(*sheet, "okButton");
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
    // The quota scheme was chosen and OK accepted, yet no row may be stored for a terminal with an
    // empty IMSI.
    EXPECT_TRUE(StoredRows().empty());
}

TEST_F(ConfigGSMTest, DefaultsWithoutAGSMInterface)
{
    // The standard steps run here, and the unmodified EIM.ini start copy registers no GSM manager.
    Start(); // EIM.ini lists no interface
    auto sheet = OpenSheet();
    CCfgPage *page = Select(*sheet, PageKind::GSMTerminal);
    ASSERT_TRUE(page);
    EXPECT_EQ(Find<QLineEdit>(*page, "retriesEdit")->text(), "2");
    EXPECT_EQ(Find<QLineEdit>(*page, "subMsgEdit")->text(), "3");
    EXPECT_EQ(Find<QComboBox>(*page, "terminalCombo")->count(), 0);
    // With no terminal, every field shows its fallback value, such as signal -1 and port 0. All of
    // them stay read-only.
    const std::pair<const char *, const char *> shown[] = {
        {"terminalCountEdit", "0"}, {"portEdit", "0"},    {"baudEdit", "115200"},
        {"dataBitEdit", "8"},       {"stopBitEdit", "1"}, {"parityEdit", "No Parity"},
        {"signalEdit", "-1"},       {"queueEdit", "0"},   {"imsiEdit", ""},
    };
    for (const auto &[name, text] : shown) {
        EXPECT_EQ(Find<QLineEdit>(*page, name)->text(), text) << name;
        EXPECT_TRUE(Find<QLineEdit>(*page, name)->isReadOnly()) << name;
    }
    EXPECT_TRUE(Find<QRadioButton>(*page, "noSchemeRadio")->isChecked());

    // Without a terminal there is no SIM to store a record for: OK writes only the EIM.ini keys.
    Click(*page, "quotaRadio");
    Type(*page, "quotaEdit", "500");
    Click(*sheet, "okButton");
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
    // Comparing against the start copies shows that OK rewrote the EIM.ini keys with the values
    // they already had.
    ExpectFilesUnchanged();
}

// Each balance-load scheme enables its own fields: none of them, the number ranges, or the
// quota type and quota.
TEST_F(ConfigGSMTest, SchemeButtonsEnableTheirFields)
{
    Start();
    auto sheet = OpenSheet();
    CCfgPage *page = Select(*sheet, PageKind::GSMTerminal);
    ASSERT_TRUE(page);
    const std::vector<const char *> range{"numberRangeEdit"};
    const std::vector<const char *> quota{"quotaTypeLabel", "quotaTypeCombo", "quotaLabel",
                                          "quotaEdit"};
    struct Case
    {
        const char *radio;
        bool range;
        bool quota;
    } cases[] = {
        {"rangeRadio", true, false}, {"quotaRadio", false, true}, {"noSchemeRadio", false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.radio);
        Click(*page, c.radio);
        for (const char *name : range)
            EXPECT_EQ(Find<QWidget>(*page, name)->isEnabled(), c.range) << name;
        for (const char *name : quota)
            EXPECT_EQ(Find<QWidget>(*page, name)->isEnabled(), c.quota) << name;
    }
    // Scheme clicks alone must enable Apply.
    EXPECT_TRUE(Find<QPushButton>(*sheet, "applyButton")->isEnabled());
}
