// The reply and forward actions put together the jobs that leave for customers and staff: a
// forward that loses the sender's name or number, reaches the wrong groups, or leaves by the wrong
// interface sends a message nobody can act on, and a reply must go even when its text is empty.
#include "arsfixture.h"
#include "autoresponse/actionautoreply.h"
#include "autoresponse/actionfwdrecipients.h"
#include "core/resourcehandler.h"
#include "scheduling/scheduler.h"

using namespace vexa::test;

namespace {

// Sixty characters is over the 50-character cut, so its case expects LongName.left(50).
const QString LongName = QString(60, u'X');

// The reply-action fixture with the scheduler's template editor, whose [MsgTag] rows give the
// tag texts ("{SenderName}", "{SenderMobile}").
class ForwardTest : public AutoResponseTest
{
protected:
    ForwardTest()
    {
        // The scheduler is set on the handler before the contacts are added, and all cases below
        // run with it in place.
        EXPECT_EQ(scheduler.Init(), 0);
        CResourceHandler::GetInstance()->SetScheduler(&scheduler);
        AddContact("Ann Lee", "+6591234567");
        AddContact(LongName, "+6598765432");
        AddContact(QString(50, u'Y'), "+6597654321");
    }
    ~ForwardTest() override
    {
        // The handler's pointer is cleared before CleanUp, so the singleton never points at a
        // cleaned-up or destroyed member.
        CResourceHandler::GetInstance()->SetScheduler(nullptr);
        scheduler.CleanUp();
    }

    CScheduler scheduler;
};

TEST_F(ForwardTest, JobsOfTheReplyAndForwardActions)
{
    struct Case
    {
        const char *name;
        int mode;
        // The fields of params differ by action. For a forward: header, sender ID, first group
        // list, second list, message type. For a reply: text, then at index 2 the sender ID.
        bool forward; // else the auto reply
        QStringList params;
        QString sender, text;
        QString interface;
        QString message;
        std::vector<CRecipient> recipients;
    };
    // Each id before a ";" in the first list gives kind 0, and each in the second list gives kind
    // 1. So "5;7;" and "12;" give {0,5}, {0,7} and {1,12}.
    const std::vector<CRecipient> fiveSevenTwelve{{0, 5}, {0, 7}, {1, 12}};
    const std::vector<Case> cases{
        {"an auto reply with no text still goes",
         CResourceHandler::Standalone,
         false,
         {"", "0", "Shop"},
         "+6591234567",
         "hi",
         "GSMTerminalManager",
         "",
         {}},
        {"a forward with a header",
         CResourceHandler::Standalone,
         true,
         {"From {SenderName} ({SenderMobile}):", "Desk", "5;7;", "12;", "0"},
         "+6591234567",
         "Need help",
         "GSMTerminalManager",
         "From Ann Lee (+6591234567):\r\nNeed help",
         fiveSevenTwelve},
        {"a forward without a header has no line break",
         CResourceHandler::Standalone,
         true,
         {"", "Desk", "5;7;", "12;", "0"},
         "+6591234567",
         "Need help",
         "GSMTerminalManager",
         "Need help",
         fiveSevenTwelve},
        {"the tags in the message itself are filled too",
         CResourceHandler::Standalone,
         true,
         {"", "", "5;", "", "0"},
         "+6591234567",
         "I am {SenderName}",
         "GSMTerminalManager",
         "I am Ann Lee",
         {{0, 5}}},
        {"a name over 50 characters is cut to 50",
         CResourceHandler::Standalone,
         true,
         {"{SenderName}", "", "5;", "", "0"},
         "+6598765432",
         "x",
         "GSMTerminalManager",
         LongName.left(50) + "\r\nx",
         {{0, 5}}},
        {"a name of 50 characters stays whole",
         CResourceHandler::Standalone,
         true,
         {"{SenderName}", "", "5;", "", "0"},
         "+6597654321",
         "x",
         "GSMTerminalManager",
         QString(50, u'Y') + "\r\nx",
         {{0, 5}}},
        {"a stranger leaves the name tag, the number tag is filled",
         CResourceHandler::Standalone,
         true,
         {"{SenderName} {SenderMobile}", "", "5;", "", "0"},
         "+6590000000",
         "x",
         "GSMTerminalManager",
         "{SenderName} +6590000000\r\nx",
         {{0, 5}}},
        {"a group list without its last ; gives the groups before it",
         CResourceHandler::Standalone,
         true,
         {"", "", "5;7", "", "0"},
         "+6591234567",
         "x",
         "GSMTerminalManager",
         "x",
         {{0, 5}}},
        {"no lists give a job without recipients",
         CResourceHandler::Standalone,
         true,
         {"", "", "", "", "0"},
         "+6591234567",
         "x",
         "GSMTerminalManager",
         "x",
         {}},
        {"message type 3 leaves by the HTTP gateway",
         CResourceHandler::Standalone,
         true,
         {"", "Desk", "5;", "", "3"},
         "+6591234567",
         "x",
         "HTTPSMS",
         "x",
         {{0, 5}}},
        {"on an agent PC a modem type leaves through the server",
         CResourceHandler::Agent,
         true,
         {"", "Desk", "5;", "", "2"},
         "+6591234567",
         "x",
         "VexaAgent",
         "x",
         {{0, 5}}},
    };
    // Interfaces are started before the loop; without them, the actions queue nothing (see
    // NothingLeavesWhileTheInterfacesHaveNotStarted).
    StartInterfaces();
    CResourceHandler *handler = CResourceHandler::GetInstance();
    // The ignore-DNC setting is copied into each job header, which the IgnoreDNC check below
    // expects.
    handler->SetIgnoreDNCARS(1);
    CActionAutoReply reply;
    CActionFwdRecipients forward;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        handler->SetMode(c.mode);
        SMS_RCV_ITEM item = Sms(c.sender, c.text);
        // The forward runs as action ID 2 and the reply as action ID 1.
        if (c.forward)
            forward.Execute(Entry(2, c.params), item, c.sender);
        else
            reply.Execute(Entry(1, c.params), item, c.sender);
        // TakeJobs returns the jobs taken so far, so each case must add exactly one job, and that
        // job is the last.
        const size_t before = m_taken.size();
        const std::vector<ReceivedJob> jobs = TakeJobs();
        ASSERT_EQ(jobs.size(), before + 1);
        const ReceivedJob &job = jobs.back();
        EXPECT_EQ(job.interface, c.interface);
        EXPECT_EQ(job.header.JobType, c.forward ? RecipientJobType : SMSJobType);
        EXPECT_EQ(job.header.Origin, AutoResponseOrigin);
        EXPECT_EQ(job.header.IgnoreDNC, 1);
        EXPECT_EQ(job.header.SubmitTime, clock.Now());
        // For a forward the sender ID comes from params[1], for a reply from params[2].
        EXPECT_EQ(job.header.SenderID, c.params.value(c.forward ? 1 : 2));
        if (c.forward) {
            EXPECT_EQ(job.recipientJob.Message, c.message);
            EXPECT_EQ(job.recipientJob.Recipients, c.recipients);
            // The fifth parameter also picks the interface: "3" leaves by HTTPSMS, and in Agent
            // mode "2" leaves by VexaAgent.
            EXPECT_EQ(job.recipientJob.DCS, c.params.value(4).toInt());
            EXPECT_EQ(job.recipientJob.Priority, HighPriority);
        } else {
            EXPECT_EQ(job.body.Message, c.message);
            EXPECT_EQ(job.body.Numbers, QStringList{c.sender});
            EXPECT_EQ(job.body.Priority, HighPriority);
        }
    }
    // The handler is a singleton, so the Agent mode set by the last case is put back.
    handler->SetMode(CResourceHandler::Standalone);
}

TEST_F(ForwardTest, NothingLeavesWhileTheInterfacesHaveNotStarted)
{
    SMS_RCV_ITEM item = Sms("+6591234567", "Need help");
    // Both actions run before StartInterfaces. After the start, no job shows up, and the forward
    // to its one group is logged as not sent.
    CActionFwdRecipients().Execute(Entry(2, {"", "", "5;", "", "0"}), item, "+6591234567");
    CActionAutoReply().Execute(Entry(1, {"Thanks", "0", ""}), item, "+6591234567");
    StartInterfaces();
    EXPECT_TRUE(TakeJobs().empty());
    EXPECT_TRUE(DebugLog().contains("Forward to 1 recipients not sent: the external interface "
                                    "manager has not started"));
}

TEST_F(ForwardTest, AMatchedRuleForwardsThroughTheLoop)
{
    StartInterfaces();
    StartManager();
    // Pattern 1 "help" matches "help me". The header tag is filled with Ann Lee's name and joined
    // to the message by "\r\n".
    Add(MakeRule("Help desk", {Pattern(1, "help")},
                 {Entry(2, {"Help {SenderName}", "Desk", "4;", "9;", "0"})}));
    const auto jobs = PostAndWait("+6591234567", "help me", 1);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].recipientJob.Message, "Help Ann Lee\r\nhelp me");
    EXPECT_EQ(jobs[0].recipientJob.Recipients, (std::vector<CRecipient>{{0, 4}, {1, 9}}));
}

TEST(BuildRecipients, ReadsTheListsAsTheSenderListsAreRead)
{
    // The preset {0,99} is missing from the result, so BuildRecipients replaces the contents
    // rather than adding to them.
    std::vector<CRecipient> recipients{{0, 99}};
    CActionFwdRecipients::BuildRecipients("5;7;", "12;", recipients);
    EXPECT_EQ(recipients, (std::vector<CRecipient>{{0, 5}, {0, 7}, {1, 12}}));
    // "5;7" keeps only 5, because 7 has no closing ";". ";;3" gives nothing: the empty entries add
    // nothing, and 3 has no closing ";".
    CActionFwdRecipients::BuildRecipients("5;7", ";;3", recipients);
    EXPECT_EQ(recipients, (std::vector<CRecipient>{{0, 5}}));
}

} // namespace
