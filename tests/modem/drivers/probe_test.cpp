// The probe decides at every start which ports hold a modem and which SIM each carries; the SIM's
// IMSI keys its balance-load setting and its counts. A wrong answer starts a driver on a plain
// serial port, or counts a SIM's messages against the modem's serial number. The decoder is
// tabled on raw replies as modems print them; the probes then run on simulators of each maker,
// a silent port, a modem deaf to AT+CGSN and one without a SIM, all at once.
#include "modem/modemcandidates.h"
#include "modem/modemdetection.h"
#include "modem/testterminaldecoder.h"
#include "modemsim/modemsimulator.h"
#include "platform/inifile.h"
#include "platform/serialcomm.h"
#include "platform/serialdevices.h"
#include "support/tempdatafolder.h"
#include "support/waituntil.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;
using Query = CTestTerminalDecoder::Query;

namespace {

// One step of a conversation: a query written, or bytes read from the port.
struct Step
{
    std::optional<Query> query;
    QByteArray bytes;
};

// Feeds the steps, decoding until nothing complete is left, and returns the decoder.
void Converse(CTestTerminalDecoder &decoder, const std::vector<Step> &steps)
{
    decoder.Init();
    for (const Step &step : steps) {
        if (step.query)
            decoder.Expect(*step.query);
        decoder.AppendData(step.bytes.constData(), int(step.bytes.size()));
        for (int i = 0; i < 20; ++i)
            decoder.Decode();
    }
}

TEST(ProbeDecoder, TakesEachAnswerOnlyFromItsOwnQuerysReply)
{
    const QByteArray ok = "\r\n\r\nOK\r\n";
    struct Case
    {
        const char *what;
        std::vector<Step> steps;
        QString model, serial, imsi;
    } cases[] = {
        {"a maker line", {{Query::Manufacturer, "\r\nWAVECOM MODEM" + ok}}, "WAVECOM MODEM"},
        {"two makers in one line: the list's order decides",
         {{Query::Manufacturer, "\r\nSierra Wireless, an iWOW company" + ok}},
         "iWOW"},
        {"a maker in other letters is a maker of its own",
         {{Query::Manufacturer, "\r\nwavecom modem" + ok}},
         "wavecom modem"},
        {"a later maker line changes nothing",
         {{Query::Manufacturer, "\r\nUndefined\r\nWAVECOM WIRELESS CPU" + ok}},
         "Undefined"},
        {"the IMEI of AT+CGSN is no IMSI",
         {{Query::SerialNumber, "\r\n351234567890123" + ok}, {Query::IMSI, "\r\nERROR\r\n"}},
         {},
         "351234567890123",
         {}},
        {"a serial number with a prefix and quotes",
         {{Query::SerialNumber, "\r\n+CGSN: \"351234567890123\"" + ok}},
         {},
         "351234567890123"},
        {"an IMSI of 15 digits",
         {{Query::IMSI, "\r\n240071234567890" + ok}},
         {},
         {},
         "240071234567890"},
        {"14 digits", {{Query::IMSI, "\r\n24007123456789" + ok}}},
        {"16 digits", {{Query::IMSI, "\r\n2400712345678901" + ok}}},
        {"a letter among 15", {{Query::IMSI, "\r\n24007123456789A" + ok}}},
        {"a 15-digit line before any query is nobody's answer",
         {{std::nullopt, "\r\n240071234567890\r\n"}, {Query::IMSI, "\r\nERROR\r\n"}}},
        {"the rest of one reply is not the next one's",
         {{Query::Manufacturer, "\r\niWOW\r\n"},
          {Query::SerialNumber, "\r\nOK\r\n\r\n351234567890123" + ok},
          {Query::IMSI, "\r\n240071234567890" + ok}},
         "iWOW",
         "351234567890123",
         "240071234567890"},
        {"an echo is not a serial number",
         {{Query::SerialNumber, "AT+CGSN\r\r\n351234567890123" + ok}},
         {},
         "351234567890123"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CTestTerminalDecoder decoder;
        Converse(decoder, c.steps);
        EXPECT_EQ(decoder.GetModel(), c.model);
        EXPECT_EQ(decoder.GetSerialNo(), c.serial);
        EXPECT_EQ(decoder.GetIMSI(), c.imsi);
    }
}

TEST(ProbeDecoder, TakesAnyMakerItsModelAndTheSmsModesItAccepts)
{
    const QByteArray ok = "\r\n\r\nOK\r\n";
    struct Case
    {
        const char *what;
        std::vector<Step> steps;
        QString maker, model, modelName;
        bool pdu = false, text = false;
    } cases[] = {
        {"a vendor line before the maker is nobody's answer",
         {{Query::Manufacturer, "\r\n+QIND: SMS DONE\r\n\r\nQuectel" + ok}},
         "Quectel",
         "Quectel"},
        {"a prefixed, quoted maker",
         {{Query::Manufacturer, "\r\n+CGMI: \"Fibocom\"" + ok}},
         "Fibocom",
         "Fibocom"},
        {"signal reports and calls are skipped",
         {{Query::Manufacturer, "\r\n^RSSI:14\r\nRING\r\n*EMRDY: 1\r\nhuawei" + ok}},
         "huawei",
         "huawei"},
        {"a known maker keeps its family's name",
         {{Query::Manufacturer, "\r\nSierra Wireless, Incorporated" + ok}},
         "Sierra Wireless, Incorporated",
         "Sierra Wireless"},
        {"the model and both modes",
         {{Query::ModelName, "\r\n+CGMM: \"EC25\"" + ok},
          {Query::TextMode, "\r\nOK\r\n"},
          {Query::PduMode, "\r\nOK\r\n"}},
         {},
         {},
         "EC25",
         true,
         true},
        {"PDU mode refused, text mode taken",
         {{Query::PduMode, "\r\n+CMS ERROR: 303\r\n"}, {Query::TextMode, "\r\nOK\r\n"}},
         {},
         {},
         {},
         false,
         true},
        {"no SMS command: both refused",
         {{Query::TextMode, "\r\nERROR\r\n"}, {Query::PduMode, "\r\nERROR\r\n"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CTestTerminalDecoder decoder;
        Converse(decoder, c.steps);
        EXPECT_EQ(decoder.GetMaker(), c.maker);
        EXPECT_EQ(decoder.GetModel(), c.model);
        EXPECT_EQ(decoder.GetModelName(), c.modelName);
        EXPECT_EQ(decoder.WaitForAnswer(Query::PduMode, 0ms), c.pdu);
        EXPECT_EQ(decoder.WaitForAnswer(Query::TextMode, 0ms), c.text);
    }
}

void Append(CTestTerminalDecoder &decoder, const QByteArray &bytes)
{
    decoder.AppendData(bytes.constData(), int(bytes.size()));
}

TEST(ProbeDecoder, ParsesEveryCompleteLineAtEachPass)
{
    CTestTerminalDecoder decoder;
    decoder.Init();
    decoder.Expect(Query::Manufacturer);
    Append(decoder, "iW");
    decoder.Decode();
    Append(decoder, "OW\r");
    decoder.Decode();
    EXPECT_EQ(decoder.GetModel(), "") << "the line waits for its CR LF";
    Append(decoder, "\n");
    decoder.Decode();
    EXPECT_EQ(decoder.GetModel(), "iWOW");
    EXPECT_TRUE(decoder.WaitForAnswer(Query::Manufacturer, 0ms));
    EXPECT_FALSE(decoder.WaitForAnswer(Query::Manufacturer, 0ms)) << "an answer is taken once";

    // Several lines in one read, vendor reports among them, are all parsed at one pass: a modem
    // that reports its state several times a second says more lines than one a pass.
    decoder.Expect(Query::IMSI);
    Append(decoder,
           "OK\r\n\r\n^RSSI:14\r\n\r\n^MODE:5,4\r\n240071234567890\r\n\r\n^SIMST:1\r\nOK\r\n");
    decoder.Decode();
    EXPECT_EQ(decoder.GetIMSI(), "240071234567890");
    EXPECT_TRUE(decoder.WaitForAnswer(Query::IMSI, 0ms));

    // A reply that ends without the answer ends the wait at once; a reset ends every wait.
    decoder.Expect(Query::SerialNumber);
    Append(decoder, "\r\nERROR\r\n");
    decoder.Decode();
    decoder.Decode();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(decoder.WaitForAnswer(Query::SerialNumber, 10s));
    decoder.Reset();
    EXPECT_FALSE(decoder.WaitForAnswer(Query::MessageFormat, 10s));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

// A fixture of the kernel's terminal list: what each entry is, and the active console.
TEST(SerialDevices, KeepsModemCapableDevicesAndDropsConsolesAndTerminals)
{
    vexa::test::TempDataFolder folder;
    const QString sys = folder.File("class/tty");
    const auto entry = [&](const QString &name, const QByteArray &type = {}) {
        ASSERT_TRUE(QDir().mkpath(sys + "/" + name));
        if (!type.isNull())
            folder.WriteFile("class/tty/" + name + "/type", type + "\n");
    };
    entry("ttyUSB0");
    entry("ttyUSB10");
    entry("ttyUSB2");
    entry("ttyACM0");
    entry("ttyS0", "4"); // the console
    entry("ttyS1", "0"); // no UART behind it
    entry("ttyS2", "4"); // a 16550A
    entry("tty1");
    entry("ptmx");
    entry("console");
    folder.WriteFile("class/tty/console/active", "tty0 ttyS0\n");
    EXPECT_EQ(vexa::platform::SerialDevices(sys, "/dev"),
              (QStringList{"/dev/ttyACM0", "/dev/ttyS2", "/dev/ttyUSB0", "/dev/ttyUSB2",
                           "/dev/ttyUSB10"}));
}

TEST(ModemCandidates, EachDeviceOnceByItsNumberAndNewNumbersFillTheGaps)
{
    vexa::test::TempDataFolder folder;
    folder.WriteFile("modem", "");
    ASSERT_TRUE(QFile::link(folder.File("modem"), folder.File("by-id-link")));
    struct Case
    {
        const char *what;
        std::map<int, QString> entries;
        QStringList devices;
        QStringList expected; // "COM<n> device" and "new" for a new number
    } cases[] = {
        {"the default mapping numbers ttyUSB devices",
         {},
         {"/dev/ttyUSB0", "/dev/ttyUSB3"},
         {"1 /dev/ttyUSB0", "4 /dev/ttyUSB3"}},
        {"an entry names a device: it is probed once, by the entry",
         {{3, "/dev/ttyUSB0"}},
         {"/dev/ttyUSB0", "/dev/ttyACM0"},
         {"1 /dev/ttyACM0 new", "3 /dev/ttyUSB0"}},
        {"a link and its device are one device",
         {{2, folder.File("by-id-link")}},
         {folder.File("modem")},
         {"2 " + folder.File("by-id-link")}},
        {"an entry takes the number the default mapping would give",
         {{1, "/dev/ttyS2"}},
         {"/dev/ttyUSB0", "/dev/ttyACM0"},
         {"1 /dev/ttyS2", "2 /dev/ttyUSB0 new", "3 /dev/ttyACM0 new"}},
        {"a new number skips the numbers of present ttyUSB devices",
         {},
         {"/dev/ttyACM0", "/dev/ttyUSB0", "/dev/ttyUSB1"},
         {"1 /dev/ttyUSB0", "2 /dev/ttyUSB1", "3 /dev/ttyACM0 new"}},
    };
    for (const Case &c : cases) {
        QStringList shown;
        for (const ModemCandidate &candidate : ModemCandidates(c.entries, c.devices))
            shown << QString("%1 %2%3")
                         .arg(candidate.comPort)
                         .arg(candidate.device, candidate.newNumber ? " new" : "");
        EXPECT_EQ(shown, c.expected) << c.what;
    }
}

// Records what a detection reports, and when each probe ended.
class Recorder : public IDetectionProgress
{
public:
    void OnPortsOpened(const std::vector<int> &ports) override
    {
        std::lock_guard lock(m_lock);
        opened = ports;
    }
    void OnProbeEnded(const ProbeReport &report) override
    {
        std::lock_guard lock(m_lock);
        reports.push_back(report);
        ends.push_back(std::chrono::steady_clock::now());
    }
    void OnDetectionEnded(int count) override
    {
        std::lock_guard lock(m_lock);
        detected = count;
    }
    std::vector<ProbeReport> Reports() const
    {
        std::lock_guard lock(m_lock);
        return reports;
    }

    mutable std::mutex m_lock;
    std::vector<int> opened;
    std::vector<ProbeReport> reports;
    std::vector<std::chrono::steady_clock::time_point> ends;
    int detected = -1;
};

vexa::modemsim::ModemOptions Maker(const QByteArray &maker, const QByteArray &imsi)
{
    vexa::modemsim::ModemOptions options;
    options.manufacturer = maker;
    options.imsi = imsi;
    return options;
}

// Six devices, each a simulator on its pseudo-terminal, probed with shortened waits.
class DetectionTest : public ::testing::Test
{
protected:
    DetectionTest()
    {
        auto noSim = Maker("WAVECOM MODEM", "240070000000006");
        noSim.simInserted = false;
        noSim.cmee = 1;
        m_modems.push_back(std::make_unique<Sim>(Maker("WAVECOM MODEM", "240070000000001")));
        m_modems.push_back(std::make_unique<Sim>(Maker("iWOW", "240070000000002")));
        m_modems.push_back(std::make_unique<Sim>(Maker("Undefined", "240070000000003")));
        m_modems.push_back(std::make_unique<Sim>(Maker("WAVECOM MODEM", "240070000000004")));
        m_modems.push_back(std::make_unique<Sim>(Maker("WAVECOM MODEM", "240070000000005")));
        m_modems.push_back(std::make_unique<Sim>(noSim));
        for (auto &modem : m_modems) {
            QString error;
            EXPECT_TRUE(modem->Start(&error)) << error.toStdString();
        }
        m_modems[3]->SetSilent(true);
        m_modems[4]->SetDeafTo({"AT+CGSN"});
        timings.period = 10ms;
        timings.afterOpen = 20ms;
        timings.afterEchoOff = 30ms;
        // The answer waits count periods: short periods leave a loaded sanitizer build too
        // little time for six modems answering at once, so they stretch there.
        const int stretch = int(vexa::test::AnswerWithin(timings.period) / timings.period);
        for (int *wait : {&timings.manufacturerWait, &timings.serialNumberWait, &timings.imsiWait,
                          &timings.messageFormatWait, &timings.modelNameWait, &timings.smsModeWait})
            *wait *= stretch;
    }

    // EIM.ini listing the simulators as COM1 to COM6.
    void ListAll()
    {
        QByteArray ports;
        for (size_t i = 0; i < m_modems.size(); ++i)
            ports += "COM" + QByteArray::number(int(i) + 1) + "="
                     + m_modems[i]->DevicePath().toUtf8() + "\n";
        m_folder.WriteFile("EIM.ini", "[GSMTerminal]\nBaud=115200\n[SerialPorts]\n" + ports);
    }
    DetectionSources NoMachineDevices()
    {
        return {[] { return QStringList(); }, QString()};
    }
    void Log(int, const QString &text)
    {
        std::lock_guard lock(m_logLock);
        m_log << text;
    }
    QStringList Logged()
    {
        std::lock_guard lock(m_logLock);
        return m_log;
    }

    using Sim = vexa::modemsim::ModemSimulator;
    vexa::test::TempDataFolder m_folder;
    std::vector<std::unique_ptr<Sim>> m_modems;
    ProbeTimings timings;
    std::mutex m_logLock;
    QStringList m_log;
};

TEST_F(DetectionTest, ProbesEveryPortAtOnceAndRecordsTheModems)
{
    // Waits that answers end are long, so a loaded machine only slows the probes: the silent port
    // costs its wait for AT+CGMI, the port deaf to AT+CGSN that wait.
    const int periods = int(vexa::test::AnswerWithin(3s) / timings.period);
    for (int *wait : {&timings.manufacturerWait, &timings.serialNumberWait, &timings.imsiWait,
                      &timings.messageFormatWait, &timings.modelNameWait, &timings.smsModeWait})
        *wait = periods;
    // Each modem answers AT+CGMI only once every port has been asked it, or as the probe's wait
    // for it runs out: of probes run one after another, all but the last find no maker.
    const auto everyPortAsked = std::make_shared<vexa::modemsim::AnswerGate>(
        "AT+CGMI", int(m_modems.size()), timings.period * timings.manufacturerWait);
    for (const auto &modem : m_modems)
        modem->SetAnswerGate(everyPortAsked);
    ListAll();
    Recorder recorder;
    CModemDetection detection(NoMachineDevices(), timings,
                              [this](int level, const QString &text) { Log(level, text); });
    detection.Start("EIM.ini", &recorder);
    ASSERT_TRUE(detection.WaitUntilEnded());
    EXPECT_EQ(recorder.opened, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(recorder.detected, 4);

    std::map<int, int> codes;
    for (const ProbeReport &report : recorder.Reports())
        codes[report.comPort] = report.code;
    EXPECT_EQ(codes, (std::map<int, int>{{1, 1}, {2, 1}, {3, 1}, {4, 2}, {5, 3}, {6, 1}}));
    std::map<int, QString> found;
    for (const CGSMTerminalInfo &info : detection.DetectedTerminals()) {
        found[info.ComPort] = info.Model + "|" + info.IMSI + "|" + info.SerialNo;
        EXPECT_EQ(info.Baud, 115200);
    }
    const auto imei = [&](int port) { return QString::fromLatin1(m_modems[port - 1]->Imei()); };
    EXPECT_EQ(found, (std::map<int, QString>{{1, "WAVECOM MODEM|240070000000001|" + imei(1)},
                                             {2, "iWOW|240070000000002|" + imei(2)},
                                             {3, "Undefined|240070000000003|" + imei(3)},
                                             {6, "WAVECOM MODEM||" + imei(6)}}));
    // The records come in the order the probes ended.
    std::vector<int> order, modemsInReportOrder;
    for (const CGSMTerminalInfo &info : detection.DetectedTerminals())
        order.push_back(info.ComPort);
    for (const ProbeReport &report : recorder.Reports())
        if (report.code == 1)
            modemsInReportOrder.push_back(report.comPort);
    EXPECT_EQ(order, modemsInReportOrder);

    // All at once: every port had its AT+CGMI before the first probe ended, which the held
    // answers make so whatever the order of the threads.
    const auto firstEnd = *std::min_element(recorder.ends.begin(), recorder.ends.end());
    for (const auto &modem : m_modems) {
        const auto transcript = modem->Transcript();
        const auto cgmi = std::find_if(transcript.begin(), transcript.end(), [](const auto &e) {
            return !e.fromModem && e.bytes.contains("AT+CGMI");
        });
        ASSERT_NE(cgmi, transcript.end()) << modem->TranscriptText().toStdString();
        EXPECT_LT(cgmi->at, firstEnd) << modem->DevicePath().toStdString()
                                      << " was asked AT+CGMI after the first probe had ended";
        const auto first = std::find_if(transcript.begin(), transcript.end(),
                                        [](const auto &e) { return !e.fromModem; });
        EXPECT_TRUE(first->bytes.startsWith("ATE0\r")) << "echo off before anything else";
    }
    const QStringList log = Logged();
    EXPECT_EQ(log.filter("Test Terminal Receiver thread running...").size(), 6);
    EXPECT_EQ(log.filter("Opening COM port ").size(), 6);
    EXPECT_EQ(log.filter("Sending command AT+CGMI").size(), 6);
    EXPECT_TRUE(log.contains("Error detecting modem. Error code is 2."));
    EXPECT_TRUE(log.contains("Error detecting modem. Error code is 3."));
    EXPECT_FALSE(log.filter(QRegularExpression("^Receiving command .* from port 1$",
                                               QRegularExpression::DotMatchesEverythingOption))
                     .isEmpty());
    // The ports are free again for the drivers.
    for (const auto &modem : m_modems) {
        vexa::platform::CSerialComm port;
        EXPECT_TRUE(port.OpenDevice(modem->DevicePath(), 115200, 8, 0, 0));
    }
}

TEST_F(DetectionTest, CancelEndsEveryProbeAtOnceAndLeavesTheDetectionIncomplete)
{
    for (auto &modem : m_modems)
        modem->SetSilent(true);
    ListAll();
    timings.manufacturerWait = 1000; // ten seconds each, unless cancelled
    Recorder recorder;
    CModemDetection detection(NoMachineDevices(), timings,
                              [this](int level, const QString &text) { Log(level, text); });
    const auto start = std::chrono::steady_clock::now();
    std::thread user([&] {
        ASSERT_TRUE(vexa::test::WaitUntil([&] { return Logged().filter("AT+CGMI").size() == 6; }));
        detection.Cancel();
    });
    std::vector<CGSMTerminalInfo> found;
    EXPECT_FALSE(detection.Detect("EIM.ini", found));
    user.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_FALSE(detection.IsCompleted());
    EXPECT_TRUE(found.empty());
    // Every probe has let go of its port.
    for (const auto &modem : m_modems) {
        vexa::platform::CSerialComm port;
        EXPECT_TRUE(port.OpenDevice(modem->DevicePath(), 115200, 8, 0, 0));
    }
}

TEST_F(DetectionTest, AModemOnADeviceWithoutANumberGetsOneInSerialPorts)
{
    // The machine's devices: the first simulator behind a stable by-id name, and the silent one.
    ASSERT_TRUE(QDir().mkpath(m_folder.File("by-id")));
    const QString byId = m_folder.File("by-id/usb-Vexa_Test_Modem-if00-port0");
    ASSERT_TRUE(QFile::link(m_modems[0]->DevicePath(), byId));
    // COM1 is taken by an entry for a device that is not there; the default mapping gives
    // nothing to a pseudo-terminal.
    m_folder.WriteFile("EIM.ini", "[SerialPorts]\nCOM1=" + m_folder.File("gone").toUtf8() + "\n");
    const QString first = m_modems[0]->DevicePath();
    const QString silent = m_modems[3]->DevicePath();
    CModemDetection detection({[&] {
                                   return QStringList{first, silent, first};
                               },
                               m_folder.File("by-id")},
                              timings,
                              [this](int level, const QString &text) { Log(level, text); });
    std::vector<CGSMTerminalInfo> found;
    ASSERT_TRUE(detection.Detect("EIM.ini", found));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].ComPort, 2);
    EXPECT_EQ(m_modems[0]->CommandLines().count("AT+CGMI"), 1) << "a device listed twice";
    const QString eim = m_folder.File("EIM.ini");
    EXPECT_EQ(vexa::platform::IniFile::Read(eim, "SerialPorts", "COM2"), byId);
    EXPECT_EQ(vexa::platform::IniFile::Read(eim, "SerialPorts", "COM3"), std::nullopt)
        << "no modem, no entry";
    EXPECT_EQ(vexa::platform::CSerialComm::DevicePath(2), byId);
}

// A USB modem offers several ports: its diagnostic port answers AT but no SMS command, and two
// more take SMS. Another program holds one device. The modem must be used once, on its first SMS
// port; the busy device must be named, not taken for "no modem"; the rest goes on.
TEST_F(DetectionTest, PortsOfOneModemAreUsedOnceAndABusyPortIsNamed)
{
    const auto port = [](const QByteArray &imei, bool sms) {
        vexa::modemsim::ModemOptions options;
        options.manufacturer = "Quectel";
        options.imei = imei;
        options.smsCommands = sms;
        return std::make_unique<Sim>(options);
    };
    std::vector<std::unique_ptr<Sim>> sims;
    sims.push_back(port("356789012345678", false)); // COM1: the modem's diagnostic port
    sims.push_back(port("356789012345678", true));  // COM2 and COM3: its SMS ports
    sims.push_back(port("356789012345678", true));
    sims.push_back(port("351111111111111", true)); // COM4: held by another program
    sims.push_back(port("352222222222222", true)); // COM5: a modem of its own
    QByteArray ports;
    for (size_t i = 0; i < sims.size(); ++i) {
        QString error;
        ASSERT_TRUE(sims[i]->Start(&error)) << error.toStdString();
        ports += "COM" + QByteArray::number(int(i) + 1) + "=" + sims[i]->DevicePath().toUtf8() + "\n";
    }
    m_folder.WriteFile("EIM.ini", "[SerialPorts]\n" + ports);
    QProcess holder;
    holder.start("flock", {sims[3]->DevicePath(), "sleep", "60"});
    ASSERT_TRUE(holder.waitForStarted());
    ASSERT_TRUE(vexa::test::WaitUntil([&] {
        vexa::platform::CSerialComm probe;
        return !probe.OpenDevice(sims[3]->DevicePath(), 115200, 8, 0, 0) && probe.LastOpenBusy();
    }));

    Recorder recorder;
    CModemDetection detection(NoMachineDevices(), timings,
                              [this](int level, const QString &text) { Log(level, text); });
    std::vector<CGSMTerminalInfo> found;
    detection.Start("EIM.ini", &recorder);
    ASSERT_TRUE(detection.WaitUntilEnded());
    holder.kill();
    holder.waitForFinished();
    EXPECT_EQ(recorder.opened, (std::vector<int>{1, 2, 3, 5}));
    EXPECT_EQ(recorder.detected, 2);
    std::map<int, QString> modems;
    for (const CGSMTerminalInfo &info : detection.DetectedTerminals())
        modems[info.ComPort] = info.SerialNo;
    EXPECT_EQ(modems, (std::map<int, QString>{{2, "356789012345678"}, {5, "352222222222222"}}));
    EXPECT_EQ(detection.SkippedPorts(), (std::map<int, int>{{3, 2}}));
    const QStringList log = Logged();
    EXPECT_TRUE(log.contains("COM port 4 (" + sims[3]->DevicePath()
                             + ") is in use by another program"))
        << log.join('\n').toStdString();
    EXPECT_TRUE(log.contains("COM port 3 skipped: it is another port of the modem on COM port 2 "
                             "(IMEI 356789012345678)"));
    EXPECT_TRUE(log.contains("COM port 1: \"Quectel\" answers AT but no SMS command; not used"));
    EXPECT_TRUE(log.contains("Error detecting modem. Error code is 4."));
    EXPECT_TRUE(sims[3]->CommandLines().isEmpty()) << "nothing is written to a busy device";
}

} // namespace
