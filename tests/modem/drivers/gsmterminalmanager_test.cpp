// The terminal manager is where every send job of the program meets the modems: a job submitted
// to the external interface manager must leave the simulated modem, cut and addressed as the job
// asked, and an SMS the modem receives must reach the auto-response manager, whose reply goes
// back out through the same path. Cutting mistakes lose or garble text, so the limits are tabled.
#include "autoresponse/autoresponsemanager.h"
#include "core/resourcehandler.h"
#include "eim/eimanager.h"
#include "eim/interfaceregistry.h"
#include "eim/sendqueue.h"
#include "modem/gsmterminalmanager.h"
#include "modem/jobtextparts.h"
#include "modem/wcpdugsmterminal.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "support/tempdatafolder.h"
#include "support/waituntil.h"
#include "terminalfixture.h"

#include <QSqlQuery>
#include <gtest/gtest.h>
#include <map>

using namespace std::chrono_literals;

namespace {

using vexa::modem::CutJobText;

TEST(JobTextParts, CutsOnlyWhatDoesNotFitAndNeverLeavesAnEmptyPart)
{
    const QString h1of2 = "Msg 1/2:\r\n";
    const QString h2of2 = "Msg 2/2:\r\n";
    struct Case
    {
        const char *what;
        QString text;
        int dcs;
        bool concat;
        QStringList parts;
    } cases[] = {
        {"161 plain, concatenation off",
         QString(161, 'a'),
         0,
         false,
         {h1of2 + QString(148, 'a'), h2of2 + QString(13, 'a')}},
        {"161 plain, concatenation on", QString(161, 'a'), 0, true, {QString(161, 'a')}},
        {"160 plain fits", QString(160, 'a'), 0, false, {QString(160, 'a')}},
        {"296 plain: two full parts",
         QString(296, 'a'),
         0,
         false,
         {h1of2 + QString(148, 'a'), h2of2 + QString(148, 'a')}},
        {"70 UCS2 fits", QString(70, u'é'), 2, false, {QString(70, u'é')}},
        {"71 UCS2",
         QString(71, u'é'),
         2,
         false,
         {h1of2 + QString(50, u'é'), h2of2 + QString(21, u'é')}},
        {"141 8-bit",
         QString(141, 'b'),
         1,
         false,
         {h1of2 + QString(120, 'b'), h2of2 + QString(21, 'b')}},
        {"empty text", QString(), 0, false, {QString()}},
        // Counted in septets: the euro sign takes two and stays with its escape.
        {"158 letters and a euro fit whole",
         QString(158, 'a') + u"€",
         0,
         false,
         {QString(158, 'a') + u"€"}},
        {"159 letters and a euro: 161 septets",
         QString(159, 'a') + u"€",
         0,
         false,
         {h1of2 + QString(148, 'a'), h2of2 + QString(11, 'a') + u"€"}},
        {"the euro is not cut from its escape",
         QString(147, 'a') + u"€" + QString(20, 'b'),
         0,
         false,
         {h1of2 + QString(147, 'a'), h2of2 + u"€" + QString(20, 'b')}},
        {"a letter outside the alphabet: UCS2's limits",
         u"ë"_qs + QString(70, 'a'),
         0,
         false,
         {h1of2 + u"ë"_qs + QString(49, 'a'), h2of2 + QString(21, 'a')}},
        {"a surrogate pair is never cut",
         QString(49, 'a') + u"😀"_qs + QString(30, 'b'),
         2,
         false,
         {h1of2 + QString(49, 'a'), h2of2 + u"😀"_qs + QString(30, 'b')}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CutJobText(c.text, c.dcs, c.concat), c.parts) << c.what;
}

// The program's own interface manager with the terminal manager as its only interface, on the
// simulators' pseudo-terminals (COM1 and COM2), and an auto-response manager in the resource
// handler. The detection finds the modems the test lists.
class GSMTerminalManagerTest : public vexa::test::TerminalTest
{
protected:
    GSMTerminalManagerTest()
    {
        services.postReceived = [this](const SMS_RCV_ITEM &item) {
            responder.PostReceivedSms(item);
        };
        handler->SetAutoResponseManager(&responder);
    }
    ~GSMTerminalManagerTest() override
    {
        eim.CleanUp();
        handler->SetEIManager(nullptr);
        handler->SetAutoResponseManager(nullptr);
        vexa::platform::Database::CloseThreadConnections();
    }

    static constexpr const char *FirstIMSI = "240071234567890";
    static constexpr const char *SecondIMSI = "240079876543210";

    int StartManager(std::vector<CGSMTerminalInfo> modems,
                     const QByteArray &general = "SupportPDU=1\n")
    {
        QString error;
        for (vexa::modemsim::ModemSimulator *sim : {&modem, &secondModem})
            if (!sim->Start(&error))
                ADD_FAILURE() << error.toStdString();
        folder.WriteFile("EIM.ini", "[General]\n" + general
                                        + "[ExtInterface]\nNumOfEI=1\n[EINames]\nEI1="
                                          "GSMTerminalManager\n[SerialPorts]\nCOM1="
                                        + modem.DevicePath().toUtf8()
                                        + "\nCOM2=" + secondModem.DevicePath().toUtf8()
                                        + "\n[GSMTerminal]\nCheckSignal=0\n");
        detector->modems = std::move(modems);
        handler->SetEIManager(&eim);
        return eim.Init();
    }
    int StartOneModem() { return StartManager({vexa::test::FixedDetector::Modem(1, FirstIMSI)}); }
    int StartTwoModems()
    {
        return StartManager({vexa::test::FixedDetector::Modem(1, FirstIMSI),
                             vexa::test::FixedDetector::Modem(2, SecondIMSI)});
    }

    std::shared_ptr<CGSMTerminalManager> Manager()
    {
        return std::dynamic_pointer_cast<CGSMTerminalManager>(
            eim.GetExtInterface("GSMTerminalManager"));
    }

    static JOB_HEADER Header(int type)
    {
        JOB_HEADER header;
        header.InterfaceName = "GSMTerminalManager";
        header.JobType = type;
        return header;
    }

    CInterfaceRegistry Kinds()
    {
        CInterfaceRegistry kinds;
        kinds.Register(ExtInterfaceName::GSMTerminalManager, [this] {
            return std::make_unique<CGSMTerminalManager>(services, detector);
        });
        return kinds;
    }

    CResourceHandler *handler = CResourceHandler::GetInstance();
    vexa::modemsim::ModemSimulator secondModem{[] {
        vexa::modemsim::ModemOptions options;
        options.imsi = SecondIMSI;
        options.imei = "351234567890999";
        return options;
    }()};
    std::shared_ptr<vexa::test::FixedDetector> detector
        = std::make_shared<vexa::test::FixedDetector>();
    CAutoResponseManager responder;
    CEIManager eim{Kinds()};
};

TEST_F(GSMTerminalManagerTest, JobsLeaveTheModemCutPerNumberAndReceivedSmsGetTheirReply)
{
    ASSERT_EQ(StartOneModem(), 0);
    const auto manager = Manager();
    ASSERT_TRUE(manager);
    EXPECT_EQ(detector->runs, 1);
    EXPECT_EQ(manager->GetCount(), 1);
    EXPECT_EQ(manager->GetTerminalStatus(0), 1);
    EXPECT_EQ(manager->GetTerminalQueueCount(1), -1);

    // Concatenation off in EIM.ini: a 161-character text goes as two headed parts per number,
    // and the same number listed twice gets it twice.
    SMS_JOB job;
    job.Message = QString(161, 'x');
    job.Numbers = QStringList{"+6591110001", "+6591110002", "+6591110001"};
    JOB_HEADER header = Header(SMSJobType);
    header.SenderID = "ACME"; // a modem cannot show it: noted once, the job still goes
    eim.SubmitJob(header, job);
    EXPECT_EQ(Logged().filter("Sender ID \"ACME\"").size(), 1);
    ASSERT_TRUE(vexa::test::WaitUntil([&] { return modem.SentMessages().size() >= 6; }));
    const QList<vexa::modemsim::SentSms> sent = modem.SentMessages();
    ASSERT_EQ(sent.size(), 6);
    const QString first = "Msg 1/2:\r\n" + QString(148, 'x');
    const QString second = "Msg 2/2:\r\n" + QString(13, 'x');
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(sent[i].number, job.Numbers[i / 2]) << i;
        EXPECT_EQ(sent[i].text, i % 2 ? second : first) << i;
    }

    // A received SMS reaches the auto-response inbox; with no rule fitting, its fixed reply goes
    // back out through the manager and the modem. The test plays the response loop.
    responder.SetFitNoRulesActive(1);
    responder.SetFitNoRulesMessage("Thanks, we will call you back.");
    vexa::modemsim::IncomingSms question;
    question.sender = "+6598887777";
    question.text = "When are you open?";
    ASSERT_TRUE(modem.InjectSms(question));
    EXPECT_TRUE(vexa::test::WaitUntil([&] {
        responder.FetchReceivedSMS();
        responder.ProcessReceivedSMS();
        return modem.SentMessages().size() == 7;
    }));
    const QList<vexa::modemsim::SentSms> all = modem.SentMessages();
    ASSERT_EQ(all.size(), 7);
    EXPECT_EQ(all.back().number, "+6598887777");
    EXPECT_EQ(all.back().text, "Thanks, we will call you back.");

    // Once the last confirmation is in, nothing waits on the one modem.
    std::vector<int> perTerminal;
    EXPECT_TRUE(vexa::test::WaitUntil([&] {
        perTerminal.clear();
        return manager->GetPendingCount(perTerminal) == 0;
    }));
    EXPECT_EQ(perTerminal, std::vector<int>{0});
}

// A high-priority job (the auto-response replies) overtakes the queued ones, so it must land in the
// modem's high-priority outbox.
TEST_F(GSMTerminalManagerTest, HighPriorityJobOvertakesQueuedOnes)
{
    ASSERT_EQ(StartOneModem(), 0);
    eim.PauseTerminal(0);
    SMS_JOB normal;
    normal.Message = "newsletter";
    normal.Numbers = QStringList{"+6591110001", "+6591110002"};
    eim.SubmitJob(Header(SMSJobType), normal);
    SMS_JOB urgent = normal;
    urgent.Message = "urgent";
    urgent.Priority = HighPriority;
    urgent.Numbers = QStringList{"+6591110003"};
    eim.SubmitJob(Header(SMSJobType), urgent);
    eim.ResumeTerminal(0);
    ASSERT_TRUE(vexa::test::WaitUntil([&] { return modem.SentMessages().size() == 3; }));
    EXPECT_EQ(modem.SentMessages().front().text, "urgent");
}

// Which driver a modem gets decides how it is spoken to: a wrong family sends to a modem that
// cannot read it. Every model the probe recognises maps to its family in PDU and text mode
// (createterminal_test.cpp checks the driver class each family builds).
TEST(CreateTerminal, EachModelTakesItsFamilysDriver)
{
    using F = DriverFamily;
    struct Case
    {
        const char *model;
        std::optional<F> pdu, text;
    } cases[] = {
        {"WAVECOM MODEM", F::WavecomPDU, F::TextMode},
        {"wavecom modem", F::WavecomPDU, F::TextMode},
        {"iWOW", F::IWow3800, F::TextModeIWow},
        {"WAVECOM WIRELESS CPU", F::IWow3800, F::TextModeIWow},
        {"Sierra Wireless", F::IWow3800, F::TextModeIWow},
        {"USB MODEM Inc.", F::WavecomPDU, F::TextMode},
        {"Undefined", F::Telton, F::TextMode},
        {"Nokia", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.model);
        EXPECT_EQ(CGSMTerminalManager::DriverFamilyOf(c.model, true), c.pdu);
        EXPECT_EQ(CGSMTerminalManager::DriverFamilyOf(c.model, false), c.text);
    }
    CGSMTerminalManager manager(
        GSMTerminalServices::Standard(),
        std::make_shared<vexa::test::FixedDetector>(std::vector<CGSMTerminalInfo>{}, true));
    vexa::test::TempDataFolder folder;
    folder.WriteFile("EIM.ini", "[General]\nSupportPDU=1\n");
    ASSERT_EQ(manager.Init("EIM.ini"), CGSMTerminalManager::NoModemDetected);
    EXPECT_NE(dynamic_cast<CWcPDUGSMTerminal *>(manager.CreateTerminal("WAVECOM MODEM").get()),
              nullptr);
    EXPECT_NE(dynamic_cast<CWcPDUGSMTerminal *>(manager.CreateTerminal("usb modem inc.").get()),
              nullptr);
    EXPECT_EQ(manager.CreateTerminal("Nokia"), nullptr);
}

TEST_F(GSMTerminalManagerTest, InitFailuresGiveTheirCodes)
{
    using vexa::test::FixedDetector;
    QString error;
    ASSERT_TRUE(modem.Start(&error)) << error.toStdString();
    const CGSMTerminalInfo onCom1 = FixedDetector::Modem(1, FirstIMSI);
    struct Case
    {
        const char *what;
        std::vector<CGSMTerminalInfo> found;
        bool completes;
        QByteArray general;
        bool databaseReachable;
        int code;
        int drivers; // left for CleanUp
    } cases[] = {
        {"the detection was cancelled", {onCom1}, false, "SupportPDU=1\n", true, 209, 0},
        {"no modem found", {}, true, "SupportPDU=1\n", true, 210, 0},
        {"a model without a driver",
         {FixedDetector::Modem(1, FirstIMSI, "Nokia")},
         true,
         "SupportPDU=1\n",
         true,
         203,
         0},
        {"a port that cannot open",
         {FixedDetector::Modem(9, FirstIMSI)},
         true,
         "SupportPDU=1\n",
         true,
         204,
         1},
        {"the balance-load tables cannot be opened",
         {onCom1},
         true,
         "SupportPDU=1\n",
         false,
         221,
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        folder.WriteFile("EIM.ini", "[General]\n" + c.general
                                        + "[SerialPorts]\nCOM1=" + modem.DevicePath().toUtf8()
                                        + "\nCOM9=" + folder.Path().toUtf8()
                                        + "/none\n[GSMTerminal]\n" + "CheckSignal=0\n");
        folder.WriteFile("General.ini", c.databaseReachable
                                            ? QByteArray()
                                            : "[Database]\nVexaMainDatabase="
                                                  + folder.File("missing/VexaMain.db").toUtf8()
                                                  + "\n");
        vexa::platform::Database::CloseThreadConnections();
        vexa::platform::Database::ReloadConfig();
        CGSMTerminalManager manager(services,
                                    std::make_shared<FixedDetector>(c.found, c.completes));
        EXPECT_EQ(manager.Init("EIM.ini"), c.code);
        EXPECT_EQ(manager.GetCount(), c.drivers);
        manager.CleanUp();
        EXPECT_EQ(manager.GetCount(), 0);
    }
}

// Each modem's opening dialogue takes seconds of pauses; four modems opened one after the other
// kept the program from starting for four times as long. They open side by side: every modem has
// begun its dialogue before the first one has got past its first pause.
TEST_F(GSMTerminalManagerTest, SeveralModemsOpenSideBySide)
{
    using vexa::test::FixedDetector;
    services.timings.afterEchoOff = std::chrono::milliseconds(500);
    std::vector<std::unique_ptr<vexa::modemsim::ModemSimulator>> others;
    QByteArray ports;
    std::vector<CGSMTerminalInfo> found;
    ASSERT_TRUE(modem.Start());
    for (int k = 1; k <= 4; ++k) {
        if (k > 1) {
            others.push_back(std::make_unique<vexa::modemsim::ModemSimulator>());
            ASSERT_TRUE(others.back()->Start());
        }
        const auto &sim = k == 1 ? modem : *others.back();
        ports += QByteArray("COM") + QByteArray::number(k) + "=" + sim.DevicePath().toUtf8() + "\n";
        found.push_back(FixedDetector::Modem(k, "24007000000000" + QString::number(k)));
    }
    folder.WriteFile("EIM.ini", "[General]\nSupportPDU=1\n[SerialPorts]\n" + ports
                                    + "[GSMTerminal]\nCheckSignal=0\n");
    CGSMTerminalManager manager(services, std::make_shared<FixedDetector>(found));
    ASSERT_EQ(manager.Init("EIM.ini"), 0);
    EXPECT_EQ(manager.GetCount(), 4);

    // When each modem heard its first command of the dialogue, and when the first modem heard
    // the command after the first pause.
    const auto heard = [](const vexa::modemsim::ModemSimulator &sim, const QByteArray &command) {
        for (const auto &entry : sim.Transcript())
            if (!entry.fromModem && entry.bytes.contains(command))
                return entry.at;
        return std::chrono::steady_clock::time_point::max();
    };
    const auto firstPauseOver = heard(modem, "AT+CMGF=0");
    ASSERT_NE(firstPauseOver, std::chrono::steady_clock::time_point::max());
    EXPECT_LT(heard(modem, "ATE0"), firstPauseOver);
    for (const auto &sim : others) {
        EXPECT_LT(heard(*sim, "ATE0"), firstPauseOver);
        EXPECT_TRUE(sim->CommandLines().contains("AT+CMGL=0"));
    }
    manager.CleanUp();

    // One port of four that cannot open: its code, and the others are closed by CleanUp.
    folder.WriteFile("EIM.ini", "[General]\nSupportPDU=1\n[SerialPorts]\n" + ports
                                    + "COM9=" + folder.Path().toUtf8()
                                    + "/none\n[GSMTerminal]\nCheckSignal=0\n");
    found[2].ComPort = 9;
    CGSMTerminalManager failing(services, std::make_shared<FixedDetector>(found));
    EXPECT_EQ(failing.Init("EIM.ini"), 204);
    EXPECT_EQ(failing.GetCount(), 4);
    failing.CleanUp();
    EXPECT_EQ(failing.GetCount(), 0);
}

// A small address book: contacts 1 to 5 (4 without a mobile), group 10 holding 3 and 2, group 11
// holding 5 and a member without a mobile; the field tag <<Name>> becomes "C" and the contact's
// ID. Greetings use first names: contact 3's is "Ann", contact 2 has none and a long name.
class SmallDirectory : public IGatewayContacts
{
public:
    bool FindUserIDByMobile(long &, const QString &) override { return false; }
    bool IsSMSSubscribed(long) override { return true; }
    bool GetUseFirstName() override { return true; }
    bool GetFirstNameByUserID(long userID, QString &firstName) override
    {
        firstName = userID == 3 ? "Ann" : QString();
        return true;
    }
    bool GetNameByUserID(long userID, QString &name) override
    {
        name = userID == 2 ? QString("Bartholomew Longname-Smith")
                           : QString("Contact %1").arg(userID);
        return true;
    }
    void ReplaceContactTags(QString &message, long userID) override
    {
        message.replace("<<Name>>", "C" + QString::number(userID));
    }
    QString GetDefaultAreaCode() override { return {}; }
    void GetGroupMobiles(long grpID, std::vector<QString> &mobiles) override
    {
        if (grpID == 10)
            mobiles = {Mobile(3), Mobile(2)};
        if (grpID == 11)
            mobiles = {Mobile(5), QString()};
    }
    void GetGroupMemberIDs(long grpID, std::vector<long> &userIDs) override
    {
        if (grpID == 10)
            userIDs = {3, 2};
    }
    bool GetMobileByUserID(long userID, QString &mobile) override
    {
        mobile = Mobile(userID);
        return true;
    }
    static QString Mobile(long userID)
    {
        return userID == 4 ? QString() : "+659000000" + QString::number(userID);
    }
};

TEST_F(GSMTerminalManagerTest, RecipientJobsReachEachNumberOnceAndPersonalisedOnesEachContact)
{
    services.contacts = std::make_shared<SmallDirectory>();
    services.msgTag = [](int id) { return id == 1 ? QString("[NAME]") : QString(); };
    ASSERT_EQ(StartOneModem(), 0);
    using C = CRecipient;
    const std::vector<CRecipient> recipients{C(C::Contact, 1), C(C::Contact, 2), C(C::Group, 10),
                                             C(C::Contact, 4), C(C::Contact, 5), C(C::Group, 11)};

    // A run of contacts goes in reverse; contact 2 also in the group gets one message; contact
    // 4 and a member of group 11 have no mobile: never queued, a failed row each.
    RECIPIENT_JOB plain;
    plain.Message = "Closed on Monday";
    plain.Recipients = recipients;
    eim.SubmitJob(Header(RecipientJobType), plain);
    const QStringList plainNumbers{SmallDirectory::Mobile(2), SmallDirectory::Mobile(1),
                                   SmallDirectory::Mobile(3), SmallDirectory::Mobile(5)};
    ASSERT_TRUE(vexa::test::WaitUntil([&] { return modem.SentMessages().size() == 4; }));
    const auto failedWithoutNumber = [&] {
        const auto rows = OutgoingRows();
        return std::count(rows.begin(), rows.end(), std::pair(QString(), 0));
    };
    EXPECT_EQ(failedWithoutNumber(), 2);

    // Personalised: the group listed twice reaches its members twice, in the listed order, each
    // greeted by first name, else by name cut at its first blank to fit 18 characters; contact 4
    // leaves a failed row.
    RECIPIENT_JOB personal;
    personal.Message = "Hi [NAME] <<Name>>";
    personal.Recipients = {C(C::Group, 10), C(C::Contact, 4), C(C::Group, 10)};
    eim.SubmitJob(Header(PersonalisedJobType), personal);
    ASSERT_TRUE(vexa::test::WaitUntil([&] { return modem.SentMessages().size() == 8; }));
    EXPECT_EQ(failedWithoutNumber(), 3);

    QStringList numbers;
    QStringList texts;
    for (const vexa::modemsim::SentSms &sms : modem.SentMessages()) {
        numbers << sms.number;
        texts << sms.text;
    }
    EXPECT_EQ(numbers.mid(0, 4), plainNumbers);
    EXPECT_EQ(texts.mid(0, 4), QStringList(4, "Closed on Monday"));
    EXPECT_EQ(numbers.mid(4), (QStringList{SmallDirectory::Mobile(3), SmallDirectory::Mobile(2),
                                           SmallDirectory::Mobile(3), SmallDirectory::Mobile(2)}));
    EXPECT_EQ(texts.mid(4),
              (QStringList{"Hi Ann C3", "Hi Bartholomew C2", "Hi Ann C3", "Hi Bartholomew C2"}));
    EXPECT_FALSE(modem.CommandLines().contains("AT+CMGS=")) << "nothing goes to an empty number";
}

// Two modems share every job: seven numbers, both SIMs without a scheme, give four to the first
// and three to the second, each copy with the job's other fields; each sent part is counted
// against its SIM in [SIMInfo].
TEST_F(GSMTerminalManagerTest, TwoModemsShareAJobAndCountWhatTheirSimsSent)
{
    services.addSentCount = GSMTerminalServices::Standard().addSentCount;
    ASSERT_EQ(StartTwoModems(), 0);
    eim.PauseTerminal(0);
    eim.PauseTerminal(1);
    SMS_JOB job;
    job.Message = "Sale starts today";
    for (int i = 1; i <= 7; ++i)
        job.Numbers << QString("+659111000%1").arg(i);
    JOB_HEADER header = Header(SMSJobType);
    header.IgnoreDNC = 1;
    header.Origin = ExternalTableOrigin;
    eim.SubmitJob(header, job);

    const auto manager = Manager();
    ASSERT_TRUE(manager);
    std::vector<QString> first, second;
    manager->GetTerminalTraffic(first, 0);
    manager->GetTerminalTraffic(second, 1);
    EXPECT_EQ(first, std::vector<QString>(job.Numbers.begin(), job.Numbers.begin() + 4));
    EXPECT_EQ(second, std::vector<QString>(job.Numbers.begin() + 4, job.Numbers.end()));
    // The items queued on the modems are copies of the job's, with their share of the numbers.
    for (int index : {0, 1}) {
        const std::vector<SMS_ITEM> queued = manager->GetTerminalQueue(index);
        ASSERT_EQ(queued.size(), 1u);
        EXPECT_EQ(queued[0].IgnoreDNC, 1);
        EXPECT_EQ(queued[0].Origin, ExternalTableOrigin);
        EXPECT_EQ(queued[0].SenderID, QString());
        EXPECT_EQ(queued[0].Message, job.Message);
    }
    eim.ResumeTerminal(0);
    eim.ResumeTerminal(1);
    ASSERT_TRUE(vexa::test::WaitUntil([&] {
        return modem.SentMessages().size() == 4 && secondModem.SentMessages().size() == 3;
    }));
    ASSERT_TRUE(vexa::test::WaitUntil([&] { return OutgoingRows().size() == 7; }));

    eim.CleanUp(); // the counts not yet saved are saved now
    std::map<QString, int> counted;
    vexa::platform::Database::Select(vexa::platform::Database::MainSource,
                                     "SELECT \"IMSI\", \"MsgCount\" FROM \"SIMInfo\"", {},
                                     [&](const QSqlQuery &row) {
                                         counted[row.value(0).toString()] += row.value(1).toInt();
                                         return true;
                                     });
    EXPECT_EQ(counted, (std::map<QString, int>{{FirstIMSI, 4}, {SecondIMSI, 3}}));
}

// Jobs of one number each (reminders, auto-replies) go to the modem with the least waiting, and
// not to a paused one while another sends.
TEST_F(GSMTerminalManagerTest, SingleNumberJobsGoToTheLeastBusyRunningModem)
{
    ASSERT_EQ(StartTwoModems(), 0);
    const auto manager = Manager();
    ASSERT_TRUE(manager);
    eim.PauseTerminal(0);
    eim.PauseTerminal(1);
    SMS_JOB job;
    job.Message = "Your appointment is tomorrow";
    const auto submit = [&](const QString &number) {
        job.Numbers = QStringList{number};
        ASSERT_EQ(eim.SubmitJob(Header(SMSJobType), job), 0);
    };
    for (const char *number : {"+6591110001", "+6591110002", "+6591110003"})
        submit(number);
    // Both paused: the queues decide alone.
    EXPECT_EQ(manager->GetTerminalQueueCount(0), 2);
    EXPECT_EQ(manager->GetTerminalQueueCount(1), 1);

    eim.ResumeTerminal(1);
    submit("+6591110004");
    submit("+6591110005");
    ASSERT_TRUE(vexa::test::WaitUntil([&] { return secondModem.SentMessages().size() == 3; }));
    EXPECT_EQ(modem.SentMessages().size(), 0u);
    EXPECT_EQ(manager->GetTerminalQueueCount(0), 2) << "the paused modem was given nothing more";
    eim.ResumeTerminal(0);
    ASSERT_TRUE(vexa::test::WaitUntil([&] { return modem.SentMessages().size() == 2; }));
}

// When every SIM serves a number range, a number outside all of them cannot go anywhere: it
// leaves a failed row and a log line instead of vanishing.
TEST_F(GSMTerminalManagerTest, ANumberOutsideEveryRangeFailsWithARow)
{
    ASSERT_EQ(StartTwoModems(), 0);
    const auto manager = Manager();
    ASSERT_TRUE(manager);
    for (const auto &[imsi, range] :
         {std::pair(FirstIMSI, "1000-1999"), std::pair(SecondIMSI, "2000-2999")}) {
        CPerMonthQuotaTerminal setting;
        setting.IMSI = imsi;
        setting.Scheme = CPerMonthQuotaTerminal::NumberRangeScheme;
        setting.NumberRange = range;
        ASSERT_EQ(eim.UpdateBalanceLoad(setting), 0);
    }
    SMS_JOB job;
    job.Message = "Ranges";
    job.Numbers = QStringList{"+65911111500", "+65911112500", "+65911113500"};
    eim.SubmitJob(Header(SMSJobType), job);
    ASSERT_TRUE(vexa::test::WaitUntil([&] {
        return modem.SentMessages().size() == 1 && secondModem.SentMessages().size() == 1;
    }));
    EXPECT_EQ(modem.SentMessages()[0].number, "+65911111500");
    EXPECT_EQ(secondModem.SentMessages()[0].number, "+65911112500");
    const auto rows = OutgoingRows();
    EXPECT_EQ(std::count(rows.begin(), rows.end(), std::pair(QString("+65911113500"), 0)), 1);
    EXPECT_EQ(
        Logged().filter("SMS to +65911113500 not sent: it lies outside the number range").size(),
        1);
}

} // namespace

namespace {

// Two modems with the process clock in the test's hands, so the tries of a refused part (30 s,
// 2 min, 10 min on) come when the test moves it.
class RefusingSimTest : public GSMTerminalManagerTest
{
protected:
    RefusingSimTest() { services.sendElsewhere = GSMTerminalServices::Standard().sendElsewhere; }
    // The modems read the clock: they close before it goes.
    ~RefusingSimTest() override { eim.CleanUp(); }

    // A text of two concatenated parts to one number, given to the first SIM (the second modem
    // paused while it is dealt), whose modem takes part 1 and refuses every send after it.
    void SendTheTextFromTheFirstSim()
    {
        ASSERT_EQ(StartManager({vexa::test::FixedDetector::Modem(1, FirstIMSI),
                                vexa::test::FixedDetector::Modem(2, SecondIMSI)},
                               "SupportPDU=1\nSupportConcat=1\n"),
                  0);
        modem.SetSendRefusal("+CMS ERROR: 38", -1, 1);
        eim.PauseTerminal(1);
        SMS_JOB job;
        job.Message = Text;
        job.Numbers = QStringList{Number};
        ASSERT_EQ(eim.SubmitJob(Header(SMSJobType), job), 0);
        eim.ResumeTerminal(1);
    }
    // The send queue in its table, as the program keeps it: each entry settled with its rows in
    // one write, so a restart of the manager goes on from what the table holds.
    void KeepQueueInTable()
    {
        services.durableQueue = true;
        services.commitSends = [this](const std::vector<GSM_TRANSACTION> &rows,
                                      const std::function<vexa::platform::SqlResult()> &extra) {
            std::vector<GSM_TRANSACTION> kept;
            const vexa::platform::SqlResult done = CSendQueue::Write([&] {
                kept.clear();
                vexa::platform::SqlResult step{true, {}, 0, false};
                for (const GSM_TRANSACTION &row : rows) {
                    if (row.claim && (!(step = row.claim()) || step.rowsAffected == 0)) {
                        if (!step)
                            return step;
                        continue; // recorded by another run
                    }
                    if (row.alongside && !(step = row.alongside()))
                        return step;
                    kept.push_back(row);
                }
                return extra ? extra() : step;
            });
            if (done)
                for (const GSM_TRANSACTION &row : kept)
                    services.addTransaction(row);
            return bool(done);
        };
    }
    // Moves the clock past each next try until the SIM has refused part 2 that often (its row
    // is written once the next try is set).
    void LetTry(const QString &imsi, int refusals)
    {
        for (int seen = 1; seen <= refusals; ++seen) {
            ASSERT_TRUE(vexa::test::WaitUntil(
                [&] { return RowsShown().filter(imsi + "|0|part 2|").size() >= seen; }))
                << Logged().join('\n').toStdString();
            clock.AdvanceSecs(600);
        }
    }
    // "IMSI|success|text|reason" of the number's rows, oldest first; the parts by name.
    QStringList RowsShown() const
    {
        QStringList shown;
        for (const GSM_TRANSACTION &row : Rows())
            if (row.PhoneNum == Number)
                shown << QStringList{row.IMSI, QString::number(row.Success),
                                     row.Message == Text             ? "whole text"
                                     : row.Message == Text.left(153) ? "part 1"
                                     : row.Message == Text.mid(153)  ? "part 2"
                                                                     : row.Message,
                                     row.Reason}
                             .join('|');
        return shown;
    }

    // The rows of the text once the first SIM's tries of part 2 (the first and its 3 retries)
    // are spent and the whole text went from the other SIM.
    static QStringList SentWholeFromTheOtherSim()
    {
        QStringList rows{QString(FirstIMSI) + "|1|part 1|"};
        for (int i = 0; i < 4; ++i)
            rows << QString(FirstIMSI) + "|0|part 2|" + Refusal;
        rows << QString(FirstIMSI) + "|0|whole text|not finished: SIM " + FirstIMSI
                    + ", which sent its first part, still refused part 2 after 4 tries; the "
                      "whole message is sent again from another SIM";
        rows << QString(SecondIMSI) + "|1|part 1|" << QString(SecondIMSI) + "|1|part 2|";
        return rows;
    }

    static inline const QString Number = QStringLiteral("+4580000003");
    static inline const QString Text = QString(153, 'a') + QString(27, 'b');
    static constexpr const char *Refusal = "+CMS ERROR: 38 (network out of order)";
    vexa::platform::FixedClock clock{QDateTime(QDate(2026, 3, 2), QTime(10, 0))};
    vexa::platform::ScopedClock useClock{&clock};
};

} // namespace

// A long text whose first SIM sent part 1 and then refuses every send: once that SIM's tries are
// spent, the whole text goes once as a new message from the other SIM (a phone joins the parts of
// one message only from one sender), and a failed row of the whole text on the first SIM says
// why. Before, the text was failed and the SIM that works never sent it.
TEST_F(RefusingSimTest, ATextItsFirstSimStillRefusesGoesWholeOnceFromTheOther)
{
    ASSERT_NO_FATAL_FAILURE(SendTheTextFromTheFirstSim());
    ASSERT_NO_FATAL_FAILURE(LetTry(FirstIMSI, 4)); // the first try and its 3 retries
    ASSERT_TRUE(vexa::test::WaitUntil([&] { return secondModem.SentMessages().size() == 2; }))
        << RowsShown().join('\n').toStdString();

    const QStringList expected = SentWholeFromTheOtherSim();
    ASSERT_TRUE(vexa::test::WaitUntil([&] { return RowsShown().size() == expected.size(); }));
    EXPECT_EQ(RowsShown().join('\n').toStdString(), expected.join('\n').toStdString());
    const auto again = secondModem.SentMessages();
    EXPECT_EQ(again[0].concatSequence, 1);
    EXPECT_EQ(again[1].concatSequence, 2);
    EXPECT_EQ(again[0].concatReference, again[1].concatReference);
    EXPECT_EQ(again[0].text + again[1].text, Text);
    clock.AdvanceSecs(3600);
    EXPECT_FALSE(vexa::test::WaitUntil([&] { return modem.SentMessages().size() > 5; }, 300ms))
        << "the first SIM tries no more";
}

// The program stops while part 2 waits for its next try: after the start the part goes on with
// the tries it had, so the whole text goes from the other SIM after as many refusals as without
// the stop, and the row that says so counts them all.
TEST_F(RefusingSimTest, APartRefusedBeforeAStopKeepsItsTriesAndTheirCount)
{
    KeepQueueInTable();
    ASSERT_NO_FATAL_FAILURE(SendTheTextFromTheFirstSim());
    ASSERT_TRUE(vexa::test::WaitUntil([&] {
        return RowsShown().filter(QString(FirstIMSI) + "|0|part 2|").size() == 1;
    })) << Logged().join('\n').toStdString();
    eim.CleanUp();
    ASSERT_EQ(eim.Init(), 0);
    ASSERT_NO_FATAL_FAILURE(LetTry(FirstIMSI, 4));
    ASSERT_TRUE(vexa::test::WaitUntil([&] { return secondModem.SentMessages().size() == 2; }))
        << RowsShown().join('\n').toStdString();

    const QStringList expected = SentWholeFromTheOtherSim();
    ASSERT_TRUE(vexa::test::WaitUntil([&] { return RowsShown().size() >= expected.size(); }));
    EXPECT_EQ(RowsShown().join('\n').toStdString(), expected.join('\n').toStdString());
}

// Started again once only: the other SIM refusing the rest too fails the text there, and the
// first SIM does not take it back.
TEST_F(RefusingSimTest, ATextStartedAgainIsNotHandedBackWhenTheOtherSimRefusesToo)
{
    secondModem.SetSendRefusal("+CMS ERROR: 38", -1, 1);
    ASSERT_NO_FATAL_FAILURE(SendTheTextFromTheFirstSim());
    ASSERT_NO_FATAL_FAILURE(LetTry(FirstIMSI, 4));
    ASSERT_NO_FATAL_FAILURE(LetTry(SecondIMSI, 4));
    clock.AdvanceSecs(3600);
    EXPECT_FALSE(vexa::test::WaitUntil(
        [&] { return modem.SentMessages().size() > 5 || secondModem.SentMessages().size() > 5; },
        300ms));
    EXPECT_EQ(RowsShown().filter("not finished").size(), 1);
    EXPECT_EQ(Logged()
                  .filter("SMS part 2/2 to " + Number + " failed: still refused after 4 tries")
                  .size(),
              2);
}
