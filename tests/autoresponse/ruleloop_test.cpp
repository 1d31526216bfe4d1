// The rule loop is what customers see: every received SMS must get exactly the replies its
// matching rules (or the fixed replies) call for, through the right interface, and nothing else.
#include "arsfixture.h"
#include "core/resourcehandler.h"
#include "platform/inifile.h"
#include "support/waituntil.h"

using namespace vexa::test;

namespace {

QStringList Texts(const std::vector<ReceivedJob> &jobs)
{
    QStringList texts;
    for (const ReceivedJob &job : jobs)
        texts << job.body.Message;
    return texts;
}

class RuleLoopTest : public AutoResponseTest
{
protected:
    void SetUp() override
    {
        StartInterfaces();
        StartManager();
    }
    // A rule that answers "marker" to the text "marker": posted last, its reply shows that
    // everything posted before has been worked through.
    void AddMarkerRule() { Add(MakeRule("Marker", {Pattern(1, "marker;")}, {Reply("marker")})); }
};

TEST_F(RuleLoopTest, EveryMatchingRuleRunsItsActionsInOrder)
{
    ars->SetFitNoRulesActive(1);
    ars->SetFitNoRulesMessage("Sorry?");
    Add(MakeRule("Greeting", {Pattern(1, "hi;hello")}, {Reply("Hello 1"), Reply("Hello 2")}));
    Add(MakeRule("Suspended", {}, {Reply("never")}));
    CRule suspended;
    ars->GetRule(2, suspended);
    suspended.Status = CRule::Suspend;
    ASSERT_EQ(ars->UpdateRule(suspended), 0);
    Add(MakeRule("Menu", {Pattern(2, "menu"), Pattern(3, "hungry")}, {Reply("Menu")}));

    const auto jobs = PostAndWait("91234567", "Hello, what is on the menu", 3);
    EXPECT_EQ(Texts(jobs), QStringList({"Hello 1", "Hello 2", "Menu"}));
    EXPECT_TRUE(DebugLog().contains("Sender condition matched for rule name: Greeting!"));
    EXPECT_TRUE(DebugLog().contains("Msg Pattern condition matched for rule name: Menu!"));
    EXPECT_FALSE(DebugLog().contains("rule name: Suspended!"));

    // Only the suspended rule would fit: the no-rule reply goes out instead.
    EXPECT_EQ(Texts(PostAndWait("91234567", "What time do you open", 4)).last(), "Sorry?");
}

TEST_F(RuleLoopTest, RepliesCarryTheAutoResponseJobFields)
{
    CResourceHandler::GetInstance()->SetIgnoreDNCARS(1);
    Add(MakeRule("Reply", {}, {Reply("Thanks", 1, "SHOP")}));
    const auto jobs = PostAndWait("+6591234567", "order 12", 1);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].interface, "GSMTerminalManager");
    EXPECT_EQ(jobs[0].header.JobType, SMSJobType);
    EXPECT_EQ(jobs[0].header.Origin, AutoResponseOrigin);
    EXPECT_EQ(jobs[0].header.IgnoreDNC, 1);
    EXPECT_EQ(jobs[0].header.SenderID, "SHOP");
    EXPECT_EQ(jobs[0].header.SubmitTime, clock.Now());
    EXPECT_EQ(jobs[0].body.Numbers, QStringList{"+6591234567"});
    EXPECT_EQ(jobs[0].body.DCS, 1);
    EXPECT_EQ(jobs[0].body.Priority, HighPriority);
    EXPECT_EQ(jobs[0].body.JobID, 0);
    EXPECT_TRUE(jobs[0].body.Requester.isEmpty());
}

TEST_F(RuleLoopTest, EmptyTextsGetTheEmptySmsReplyAloneWhenItIsOn)
{
    Add(MakeRule("Catch all", {}, {Reply("caught")}));
    Add(MakeRule("Needs a word", {Pattern(3, "win")}, {Reply("won")}));
    ars->SetFitNoRulesActive(1);
    ars->SetEmptySMSActive(1);
    ars->SetEmptySMSMessage("Empty?");
    ars->SetEmptySMSMsgType(2);
    auto jobs = PostAndWait("91234567", "", 1);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].body.Message, "Empty?");
    EXPECT_EQ(jobs[0].body.DCS, 2);

    // Off: the rules see the empty text; only the rule without patterns fits it.
    ars->SetEmptySMSActive(0);
    jobs = PostAndWait("91234567", "", 2);
    EXPECT_EQ(Texts(jobs), QStringList({"Empty?", "caught"}));
    // A text of blanks is not empty.
    ars->SetEmptySMSActive(1);
    EXPECT_EQ(Texts(PostAndWait("91234567", " ", 3)).last(), "caught");
}

TEST_F(RuleLoopTest, TheNoRuleReplyGoesOutEvenEmptyAndByItsType)
{
    AddMarkerRule();
    ars->SetFitNoRulesActive(1);
    ars->SetFitNoRulesMessage("");
    auto jobs = PostAndWait("91234567", "unknown", 1);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].body.Message, "");
    EXPECT_EQ(jobs[0].body.Numbers, QStringList{"91234567"});

    // Types 3 and 4 go to the HTTP gateway in every mode; 0 to 2 to the server link in agent mode.
    CResourceHandler::GetInstance()->SetMode(CResourceHandler::Agent);
    ars->SetFitNoRulesMsgType(4);
    jobs = PostAndWait("91234567", "unknown", 2);
    EXPECT_EQ(jobs[1].interface, "HTTPSMS");
    ars->SetFitNoRulesMsgType(0);
    jobs = PostAndWait("91234567", "unknown", 3);
    EXPECT_EQ(jobs[2].interface, "VexaAgent");
    CResourceHandler::GetInstance()->SetMode(CResourceHandler::Standalone);
    ars->SetFitNoRulesMsgType(3);
    jobs = PostAndWait("91234567", "unknown", 4);
    EXPECT_EQ(jobs[3].interface, "HTTPSMS");
}

TEST_F(RuleLoopTest, SmsPostedTogetherAreAnsweredInPostingOrder)
{
    Add(MakeRule("Echo", {}, {Reply("echo")}));
    for (int i = 0; i < 20; ++i) {
        SMS_RCV_ITEM item;
        item.Sender = QString::number(90000000 + i);
        item.Message = "hi";
        ars->PostReceivedSms(item);
    }
    const auto jobs = PostAndWait("99999999", "last", 21);
    ASSERT_EQ(jobs.size(), 21u);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(jobs[size_t(i)].body.Numbers, QStringList{QString::number(90000000 + i)});
}

// A voice call reaches the rules as an item from "Incoming Call"; networks also show senders by
// name. Such an item is worked through like any SMS, but no reply is addressed to it: it would
// leave as a failed SMS to a "number" no network knows. The caller reply of a voice call goes to
// the caller's number.
TEST_F(RuleLoopTest, NothingAnswersASenderThatIsNotAPhoneNumber)
{
    Add(MakeRule("Anyone", {}, {Reply("We will call back")}));
    ars->SetFitNoRulesActive(1);
    ars->SetEmptySMSActive(1);
    for (const char *sender : {"Incoming Call", "MyBank", "+", "+65 9123"}) {
        SMS_RCV_ITEM item;
        item.Sender = sender;
        item.Message = sender == QStringLiteral("MyBank") ? "" : "Incoming call from 91234567";
        ars->PostReceivedSms(item);
    }
    const auto jobs = PostAndWait("+6591234567", "hello", 1);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].body.Numbers, QStringList{"+6591234567"});
    EXPECT_EQ(DebugLog().count("Triggering Auto reply action!"), 4) << "the rule still ran";
    EXPECT_TRUE(
        DebugLog().contains("NOTE: Reply to \"Incoming Call\" not sent: not a phone number"));
    EXPECT_TRUE(DebugLog().contains("NOTE: Reply to \"MyBank\" not sent: not a phone number"));

    ars->SendReply("91234567", "Sorry we missed your call", 0);
    const auto caller = TakeJobs();
    ASSERT_EQ(caller.size(), 2u);
    EXPECT_EQ(caller[1].body.Numbers, QStringList{"91234567"});
}

// A rule whose action kind is active but has no class in this program cannot do what it says:
// the log shows it each time the rule runs.
TEST_F(AutoResponseTest, AnActionWhoseKindHasNoClassIsLoggedWhenItsRuleRuns)
{
    StartInterfaces();
    StartManager();
    Sql("INSERT INTO \"ActionDetail\" (\"ActionID\", \"ActionName\", \"RequiredParam\", "
        "\"IsActive\") VALUES (99, 'Teleport Sender', 0, 1)");
    StartManager(); // the kinds are read at start-up
    CAction teleport;
    teleport.ActionID = 99;
    CRule rule = MakeRule("Beam", {}, {teleport, Reply("done")});
    ASSERT_EQ(ars->AddRule(rule), 0);
    const auto jobs = PostAndWait("91234567", "beam me up", 1);
    EXPECT_EQ(jobs[0].body.Message, "done") << "the rule's other actions still run";
    EXPECT_TRUE(DebugLog().contains(
        "ATTENTION: Rule \"Beam\": action \"Teleport Sender\" skipped: this program has no class "
        "for it"));
}

TEST_F(RuleLoopTest, StopEndsTheLoopAndLogsIt)
{
    ars->Stop();
    EXPECT_TRUE(DebugLog().contains("NOTE: Auto Response Loop Thread exited"));
    ars.reset();
}

class StartUpTest : public AutoResponseTest
{
};

TEST_F(StartUpTest, RepliesVanishWhileTheInterfacesAreNotStarted)
{
    StartManager();
    CRule rule = MakeRule("Reply", {}, {Reply("lost")});
    ASSERT_EQ(ars->AddRule(rule), 0);
    SMS_RCV_ITEM item;
    item.Sender = "91234567";
    item.Message = "hi";
    ars->PostReceivedSms(item);
    // The rule still runs: its log line shows the SMS was worked through.
    EXPECT_TRUE(WaitUntil([&] { return DebugLog().contains("Triggering Auto reply action!"); }));
    EXPECT_TRUE(TakeJobs().empty());
}

TEST_F(StartUpTest, SettingsStartFromTheirDefaultsAndEachSetterWritesItsKey)
{
    StartManager();
    EXPECT_EQ(ars->GetEmptySMSActive(), 0);
    EXPECT_EQ(ars->GetFitNoRulesMsgType(), 0);
    EXPECT_EQ(ars->GetReplyCallerMessage(), "");
    EXPECT_EQ(ars->GetXScale(), "1");
    EXPECT_EQ(ars->GetYScale(), "1");

    ars->SetReplyCallerActive(1);
    ars->SetReplyCallerMsgType(3);
    ars->SetReplyCallerMessage("Sorry, we missed your call");
    ars->SetEmptySMSActive(7);
    ars->SetXScale("1.25");
    const QString ini = folder.File("ARS.ini");
    using vexa::platform::IniFile;
    EXPECT_EQ(IniFile::Read(ini, "ReplyCaller", "MsgType"), "3");
    EXPECT_EQ(IniFile::Read(ini, "EmptySMS", "Active"), "7");
    EXPECT_EQ(IniFile::Read(ini, "Scale", "XScale"), "1.25");

    CAutoResponseManager reread;
    reread.LoadSettings();
    EXPECT_EQ(reread.GetReplyCallerActive(), 1);
    EXPECT_EQ(reread.GetReplyCallerMsgType(), 3);
    EXPECT_EQ(reread.GetReplyCallerMessage(), "Sorry, we missed your call");
    EXPECT_EQ(reread.GetXScale(), "1.25");

    // The caller reply goes out through the same job as the others, on the caller's thread.
    StartInterfaces();
    ars->SendReply("91234567", ars->GetReplyCallerMessage(), ars->GetReplyCallerMsgType());
    const auto jobs = TakeJobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].interface, "HTTPSMS");
}

TEST_F(StartUpTest, AnUnusableDatabaseStopsStartUpWith402)
{
    BreakMainDataSource();
    ars = std::make_unique<CAutoResponseManager>();
    EXPECT_EQ(ars->Init(), 402);
    EXPECT_FALSE(notices.Texts().isEmpty());
}

} // namespace
