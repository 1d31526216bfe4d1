// The USB modems sold today come from many makers, and each speaks the standard SMS commands. A
// modem refused for its maker's name leaves a shop with "No modem detected": every maker below
// must be found, get its family, send a 7-bit, a Unicode and a two-part SMS and receive one; a
// device that answers AT but no SMS command must be left alone, and said so in the log.
#include "modem/gsmterminalmanager.h"
#include "modem/modemdetection.h"
#include "support/waituntil.h"
#include "terminalfixture.h"

#include <thread>

using namespace std::chrono_literals;
using vexa::test::WaitUntil;

namespace {

struct MakerCase
{
    QByteArray maker;
    QString family;
    bool pduMode = true; // false: the modem refuses AT+CMGF=0
};

const MakerCase Makers[] = {
    {"WAVECOM MODEM", "WcPDU"},
    {"iWOW", "iWOW3800"},
    {"Undefined", "Telton"},
    {"WAVECOM WIRELESS CPU", "iWOW3800"},
    {"Sierra Wireless", "iWOW3800"},
    {"huawei", "Standard"},
    {"ZTE CORPORATION", "Standard"},
    {"Quectel", "Standard"},
    {"SIMCOM_Ltd", "Standard"},
    {"Telit", "Standard"},
    {"u-blox", "Standard"},
    {"Fibocom", "Standard"},
    {"Fibocom", "WcText", false}, // one that takes text mode only
};

class StandardModemsTest : public vexa::test::TerminalTest
{
protected:
    ~StandardModemsTest() override
    {
        for (auto &terminal : m_terminals)
            terminal->ClosePort();
    }

    std::vector<std::unique_ptr<vexa::modemsim::ModemSimulator>> m_sims;
    std::vector<std::unique_ptr<CGSMTerminal>> m_terminals;
};

TEST_F(StandardModemsTest, EveryMakerIsFoundGetsItsFamilySendsAndReceives)
{
    QByteArray ports;
    const auto add = [&](vexa::modemsim::ModemOptions options) {
        m_sims.push_back(std::make_unique<vexa::modemsim::ModemSimulator>(options));
        QString error;
        ASSERT_TRUE(m_sims.back()->Start(&error)) << error.toStdString();
        ports += "COM" + QByteArray::number(qsizetype(m_sims.size())) + "="
                 + m_sims.back()->DevicePath().toUtf8() + "\n";
    };
    for (const MakerCase &c : Makers) {
        vexa::modemsim::ModemOptions options;
        options.manufacturer = c.maker;
        options.model = c.maker + " LTE";
        options.pduMode = c.pduMode;
        options.blankLineBeforeCmtPdu = c.maker == "iWOW"; // as iWOW modems print a PDU
        options.imsi = "2400700000000" + QByteArray::number(qsizetype(m_sims.size())).rightJustified(2, '0');
        add(options);
    }
    vexa::modemsim::ModemOptions noSms;
    noSms.manufacturer = "Quectel";
    noSms.smsCommands = false;
    add(noSms);
    const int noSmsPort = int(m_sims.size());
    folder.WriteFile("EIM.ini", "[General]\nSupportPDU=1\n[SerialPorts]\n" + ports
                                    + "[GSMTerminal]\nBaud=115200\nCheckSignal=0\n");

    ProbeTimings probe;
    probe.period = 10ms;
    probe.afterOpen = 20ms;
    probe.afterEchoOff = 30ms;
    for (int *wait : {&probe.manufacturerWait, &probe.serialNumberWait, &probe.imsiWait,
                      &probe.modelNameWait, &probe.smsModeWait})
        *wait = 300;
    CModemDetection detection({[] { return QStringList(); }, QString()}, probe, services.log);
    std::vector<CGSMTerminalInfo> found;
    ASSERT_TRUE(detection.Detect("EIM.ini", found));
    ASSERT_EQ(found.size(), std::size(Makers));
    std::sort(found.begin(), found.end(),
              [](const auto &a, const auto &b) { return a.ComPort < b.ComPort; });
    EXPECT_TRUE(Logged().contains(QString("COM port %1: \"Quectel\" answers AT but no SMS command; "
                                          "not used")
                                      .arg(noSmsPort)));
    EXPECT_TRUE(m_sims.back()->SentMessages().isEmpty());

    // Each modem is opened with the driver of its family, all side by side.
    CGSMTerminalManager manager(services, std::make_shared<vexa::test::FixedDetector>());
    for (size_t k = 0; k < found.size(); ++k) {
        SCOPED_TRACE(Makers[k].maker.toStdString());
        EXPECT_EQ(found[k].Maker, QString::fromLatin1(Makers[k].maker));
        EXPECT_EQ(found[k].ModelName, QString::fromLatin1(Makers[k].maker + " LTE"));
        m_terminals.push_back(manager.CreateTerminal(found[k]));
        ASSERT_TRUE(m_terminals.back());
        EXPECT_EQ(m_terminals.back()->GetFamily(), Makers[k].family);
    }
    {
        std::vector<std::jthread> openers;
        for (size_t k = 0; k < found.size(); ++k)
            openers.emplace_back([&, k] {
                EXPECT_EQ(m_terminals[k]->Init("EIM.ini", int(k), found[k].ComPort, found[k].IMSI,
                                               found[k].Model),
                          0);
            });
    }

    // A 7-bit, a Unicode and a two-part SMS each, to a number of the modem's own; one received.
    const QString unicode = QString::fromUtf8("Grüße 日本");
    const QString twoParts = QString(200, 'p');
    for (size_t k = 0; k < found.size(); ++k) {
        const QString number = QString("+459100%1").arg(k, 4, 10, QChar('0'));
        m_terminals[k]->PutOutBox(Item("Hello 7-bit", {number}));
        if (Makers[k].pduMode) {
            m_terminals[k]->PutOutBox(Item(unicode, {number}, 2));
            m_terminals[k]->PutOutBox(Item(twoParts, {number}));
        }
        vexa::modemsim::IncomingSms sms;
        sms.sender = QString("+459200%1").arg(k, 4, 10, QChar('0'));
        sms.text = "Reply from " + QString::fromLatin1(Makers[k].maker);
        ASSERT_TRUE(m_sims[k]->InjectSms(sms));
    }
    for (size_t k = 0; k < found.size(); ++k) {
        SCOPED_TRACE(Makers[k].maker.toStdString());
        const auto &sim = *m_sims[k];
        const int expected = Makers[k].pduMode ? 4 : 1; // the long text goes as two parts
        EXPECT_TRUE(WaitUntil([&] { return sim.SentMessages().size() >= expected; }, 60s));
        const QList<vexa::modemsim::SentSms> sent = sim.SentMessages();
        ASSERT_EQ(sent.size(), expected);
        EXPECT_EQ(sent[0].text, "Hello 7-bit");
        if (Makers[k].pduMode) {
            EXPECT_EQ(sent[1].text, unicode);
            EXPECT_EQ(sent[1].coding, vexa::modemsim::Coding::Ucs2);
            EXPECT_EQ(sent[2].concatTotal, 2);
            EXPECT_EQ(sent[2].text + sent[3].text, twoParts);
        }
        const QString sender = QString("+459200%1").arg(k, 4, 10, QChar('0'));
        EXPECT_TRUE(WaitUntil([&] {
            const auto posted = Posted();
            return std::any_of(posted.begin(), posted.end(), [&](const SMS_RCV_ITEM &item) {
                return item.Sender == sender
                       && item.Message == "Reply from " + QString::fromLatin1(Makers[k].maker);
            });
        }));
    }
}

} // namespace
