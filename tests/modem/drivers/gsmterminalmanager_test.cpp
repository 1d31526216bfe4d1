// The terminal manager is where every send job of the program meets the modems: a job submitted
// to the external interface manager must leave the simulated modem, cut and addressed as the job
// asked, and an SMS the modem receives must reach the auto-response manager, whose reply goes
// back out through the same path. Cutting mistakes lose or garble text, so the limits are tabled.
#include "autoresponse/autoresponsemanager.h"
#include "core/resourcehandler.h"
#include "eim/eimanager.h"
#include "eim/interfaceregistry.h"
#include "modem/gsmterminalmanager.h"
#include "modem/jobtextparts.h"
#include "support/waituntil.h"
#include "terminalfixture.h"

#include <gtest/gtest.h>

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
// simulator's pseudo-terminal, and an auto-response manager in the resource handler.
class GSMTerminalManagerTest : public vexa::test::TerminalTest
{
protected:
    GSMTerminalManagerTest()
    {
        services.postReceived = GSMTerminalServices::Standard().postReceived;
        handler->SetAutoResponseManager(&responder);
    }
    ~GSMTerminalManagerTest() override
    {
        eim.CleanUp();
        handler->SetEIManager(nullptr);
        handler->SetAutoResponseManager(nullptr);
    }

    int StartManager(const QByteArray &terminals, const QByteArray &general = "SupportPDU=1\n")
    {
        QString error;
        if (!modem.Start(&error))
            ADD_FAILURE() << error.toStdString();
        folder.WriteFile("EIM.ini", "[General]\n" + general
                                        + "[ExtInterface]\nNumOfEI=1\n[EINames]\nEI1="
                                          "GSMTerminalManager\n[SerialPorts]\nCOM1="
                                        + modem.DevicePath().toUtf8() + "\n[GSMTerminals]\n"
                                        + terminals + "[GSMTerminal]\nCheckSignal=0\n");
        handler->SetEIManager(&eim);
        return eim.Init();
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
        kinds.Register(ExtInterfaceName::GSMTerminalManager,
                       [this] { return std::make_unique<CGSMTerminalManager>(services); });
        return kinds;
    }

    CResourceHandler *handler = CResourceHandler::GetInstance();
    CAutoResponseManager responder;
    CEIManager eim{Kinds()};
};

TEST_F(GSMTerminalManagerTest, JobsLeaveTheModemCutPerNumberAndReceivedSmsGetTheirReply)
{
    ASSERT_EQ(StartManager("NumOfTerminals=1\nComPort1=1\nIMSI1=240071234567890\n"), 0);
    const auto manager
        = std::dynamic_pointer_cast<CGSMTerminalManager>(eim.GetExtInterface("GSMTerminalManager"));
    ASSERT_TRUE(manager);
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
    ASSERT_EQ(StartManager("NumOfTerminals=1\nComPort1=1\n"), 0);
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

TEST_F(GSMTerminalManagerTest, InitFailuresGiveTheirCodes)
{
    struct Case
    {
        const char *what;
        QByteArray terminals;
        QByteArray general;
        int code;
    } cases[] = {
        {"no modem listed", "NumOfTerminals=0\n", "SupportPDU=1\n", 210},
        {"model without a driver", "NumOfTerminals=1\nComPort1=1\nModel1=Nokia\n", "SupportPDU=1\n",
         203},
        {"text mode has no driver here", "NumOfTerminals=1\nComPort1=1\n", "SupportPDU=0\n", 203},
        {"port that cannot open", "NumOfTerminals=1\nComPort1=9\n", "SupportPDU=1\n", 204},
    };
    for (const Case &c : cases) {
        CGSMTerminalManager manager(services);
        folder.WriteFile("EIM.ini", "[General]\n" + c.general
                                        + "[SerialPorts]\nCOM9=" + folder.Path().toUtf8()
                                        + "/none\n[GSMTerminals]\n" + c.terminals);
        EXPECT_EQ(manager.Init("EIM.ini"), c.code) << c.what;
        manager.CleanUp();
        EXPECT_EQ(manager.GetCount(), 0) << c.what;
    }
}

// Each modem's opening dialogue takes seconds of pauses; four modems opened one after the other
// kept the program from starting for four times as long. They open side by side: every modem has
// begun its dialogue before the first one has got past its first pause.
TEST_F(GSMTerminalManagerTest, SeveralModemsOpenSideBySide)
{
    services.timings.afterEchoOff = std::chrono::milliseconds(500);
    std::vector<std::unique_ptr<vexa::modemsim::ModemSimulator>> others;
    QByteArray ports;
    QByteArray terminals = "NumOfTerminals=4\n";
    ASSERT_TRUE(modem.Start());
    for (int k = 1; k <= 4; ++k) {
        if (k > 1) {
            others.push_back(std::make_unique<vexa::modemsim::ModemSimulator>());
            ASSERT_TRUE(others.back()->Start());
        }
        const auto &sim = k == 1 ? modem : *others.back();
        ports += QByteArray("COM") + QByteArray::number(k) + "=" + sim.DevicePath().toUtf8() + "\n";
        terminals += "ComPort" + QByteArray::number(k) + "=" + QByteArray::number(k) + "\n";
    }
    folder.WriteFile("EIM.ini", "[General]\nSupportPDU=1\n[SerialPorts]\n" + ports
                                    + "[GSMTerminals]\n" + terminals
                                    + "[GSMTerminal]\nCheckSignal=0\n");
    CGSMTerminalManager manager(services);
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
                                    + "COM9=" + folder.Path().toUtf8() + "/none\n[GSMTerminals]\n"
                                    + terminals.replace("ComPort3=3", "ComPort3=9")
                                    + "[GSMTerminal]\nCheckSignal=0\n");
    CGSMTerminalManager failing(services);
    EXPECT_EQ(failing.Init("EIM.ini"), 204);
    EXPECT_EQ(failing.GetCount(), 4);
    failing.CleanUp();
    EXPECT_EQ(failing.GetCount(), 0);
}

// A small address book: contacts 1 to 5 (4 without a mobile), group 10 holding 3 and 2; the
// field tag <<Name>> becomes "C" and the contact's ID.
class SmallDirectory : public IGatewayContacts
{
public:
    bool FindUserIDByMobile(long &, const QString &) override { return false; }
    bool IsSMSSubscribed(long) override { return true; }
    bool GetUseFirstName() override { return false; }
    bool GetFirstNameByUserID(long, QString &) override { return false; }
    bool GetNameByUserID(long, QString &) override { return false; }
    void ReplaceContactTags(QString &message, long userID) override
    {
        message.replace("<<Name>>", "C" + QString::number(userID));
    }
    QString GetDefaultAreaCode() override { return {}; }
    void GetGroupMobiles(long grpID, std::vector<QString> &mobiles) override
    {
        if (grpID == 10)
            mobiles = {Mobile(3), Mobile(2)};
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
    ASSERT_EQ(StartManager("NumOfTerminals=1\nComPort1=1\n"), 0);
    using C = CRecipient;
    const std::vector<CRecipient> recipients{C(C::Contact, 1), C(C::Contact, 2), C(C::Group, 10),
                                             C(C::Contact, 4), C(C::Contact, 5)};

    // A run of contacts goes in reverse; contact 2 also in the group gets one message; contact
    // 4 has no mobile.
    RECIPIENT_JOB plain;
    plain.Message = "Closed on Monday";
    plain.Recipients = recipients;
    eim.SubmitJob(Header(RecipientJobType), plain);
    const QStringList plainNumbers{SmallDirectory::Mobile(2), SmallDirectory::Mobile(1),
                                   SmallDirectory::Mobile(3), SmallDirectory::Mobile(5)};
    ASSERT_TRUE(vexa::test::WaitUntil([&] { return modem.SentMessages().size() == 4; }));

    // Personalised: the group listed twice reaches its members twice, in the listed order.
    RECIPIENT_JOB personal;
    personal.Message = "Hi <<Name>>";
    personal.Recipients = {C(C::Group, 10), C(C::Contact, 4), C(C::Group, 10)};
    eim.SubmitJob(Header(PersonalisedJobType), personal);
    ASSERT_TRUE(vexa::test::WaitUntil([&] { return modem.SentMessages().size() == 8; }));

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
    EXPECT_EQ(texts.mid(4), (QStringList{"Hi C3", "Hi C2", "Hi C3", "Hi C2"}));
}

} // namespace
