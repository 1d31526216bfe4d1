// The rules of a received SMS run from a durable mark: an SMS the modem recorded but whose rules
// a kill kept from running is answered at the next start, once, and never while the interfaces
// that carry the answer are not started.
#include "arsfixture.h"
#include "autoresponse/rulespending.h"
#include "platform/serialisedwrite.h"
#include "support/backend.h"
#include "support/permitlapse.h"
#include "support/waituntil.h"

#include <QSqlQuery>
#include <atomic>

using namespace vexa::test;

namespace {

int Marks()
{
    std::vector<CRulesPending::Entry> left;
    EXPECT_TRUE(CRulesPending::Load(left));
    return int(left.size());
}

// A recording interface's answer to a job, which it stores in the table [Queued] in the caller's
// transaction, as the send queue does.
int QueueInTable()
{
    const QString main = QString::fromLatin1(vexa::platform::Database::MainSource);
    return vexa::platform::SerialisedWrite::Run(main, "Queued",
                                                [&] {
                                                    return vexa::platform::Database::Exec(
                                                        main, "INSERT INTO \"Queued\" VALUES "
                                                              "('+6591110001')");
                                                })
               ? 0
               : CEIManager::InterfaceNotFound;
}

int Queued()
{
    int count = -1;
    vexa::platform::Database::Select(vexa::platform::Database::MainSource,
                                     "SELECT COUNT(*) FROM \"Queued\"", {},
                                     [&count](const QSqlQuery &row) {
                                         count = row.value(0).toInt();
                                         return false;
                                     });
    return count;
}

} // namespace

TEST_F(AutoResponseTest, MarkedSmsRunOnceWhenTheInterfacesHaveStarted)
{
    ASSERT_TRUE(CRulesPending::EnsureTable());
    // What a killed program left: two SMS recorded, their rules not run.
    ASSERT_TRUE(CRulesPending::Add(7, {"hello", clock.Now(), -1, "+6591110001"}));
    ASSERT_TRUE(CRulesPending::Add(9, {"", clock.Now(), -1, "+6591110002"}));

    StartManager(); // the interfaces start after the engines
    ars->SetFitNoRulesActive(1);
    ars->SetFitNoRulesMessage("Thanks");
    ars->SetEmptySMSActive(1);
    ars->SetEmptySMSMessage("Empty?");
    // A new SMS recorded while the interfaces start waits behind them.
    ars->PostRecordedSms({"late", clock.Now(), -1, "+6591110003"}, 11);
    ASSERT_TRUE(CRulesPending::Add(11, {"late", clock.Now(), -1, "+6591110003"}));
    EXPECT_TRUE(TakeJobs().empty());
    EXPECT_EQ(Marks(), 3);

    StartInterfaces();
    ASSERT_TRUE(WaitUntil([&] { return TakeJobs().size() >= 3 && Marks() == 0; }));
    QStringList answered;
    for (const ReceivedJob &job : TakeJobs())
        answered << job.body.Numbers.join(',') + ':' + job.body.Message;
    EXPECT_EQ(answered,
              (QStringList{"+6591110001:Thanks", "+6591110002:Empty?", "+6591110003:Thanks"}));

    // The next start finds nothing left to run.
    StartManager();
    ars->PostRecordedSms({"marker", clock.Now(), -1, "+6591110009"}, 0);
    ASSERT_TRUE(WaitUntil([&] { return TakeJobs().size() >= 4; }));
    EXPECT_EQ(TakeJobs().size(), 4u);
}

// A reply is stored in the send queue in the transaction that ends its SMS's rules: when that
// end cannot be written, the reply's queue entry is undone with it, so the rules run again at
// the next start and the sender is answered once, never twice.
TEST_F(AutoResponseTest, RepliesAreQueuedOnlyWithTheEndOfTheirRules)
{
    ASSERT_TRUE(CRulesPending::EnsureTable());
    Sql("CREATE TABLE \"Queued\" (\"PhoneNum\" TEXT)");
    Sql("CREATE TRIGGER \"KeepMarks\" BEFORE DELETE ON \"RulesPending\" "
        "BEGIN SELECT RAISE(ABORT, 'the disk is full'); END");
    StartManager();
    StartInterfaces();
    // The modem interface stores each job in the caller's transaction, as the send queue does.
    kinds.Built(0)->onSubmit = QueueInTable;
    ars->SetFitNoRulesActive(1);
    ars->SetFitNoRulesMessage("Thanks");
    ASSERT_TRUE(CRulesPending::Add(5, {"hello", clock.Now(), -1, "+6591110001"}));
    ars->PostRecordedSms({"hello", clock.Now(), -1, "+6591110001"}, 5);
    ASSERT_TRUE(
        WaitUntil([&] { return DebugLog().contains("its rules run again at the next start"); }));
    EXPECT_EQ(Queued(), 0) << "the reply went with the end of its rules";
    EXPECT_EQ(Marks(), 1);

    // The disk has room again; the next start answers the SMS, once.
    Sql("DROP TRIGGER \"KeepMarks\"");
    StartManager();
    ASSERT_TRUE(WaitUntil([&] { return Marks() == 0; }));
    EXPECT_EQ(Queued(), 1);
}

namespace {

// The rules of a recorded SMS on each backend, with the replies its rules queue kept in the table
// [Queued] in the rules' own write, as the send queue keeps them.
class LapsedPermitFixture : public AutoResponseTest
{
protected:
    void SetUp() override
    {
        RestartAddressBook();
        ASSERT_TRUE(CRulesPending::EnsureTable());
        Sql("CREATE TABLE \"Queued\" (\"PhoneNum\" VARCHAR(20))");
    }
    void PostRecorded(long mark)
    {
        const SMS_RCV_ITEM item{"hello", clock.Now(), -1, "+6591110001"};
        ASSERT_TRUE(CRulesPending::Add(mark, item));
        ars->PostRecordedSms(item, mark);
    }
};
using LapsedPermitTest = OnEachBackend<LapsedPermitFixture>;
VEXA_INSTANTIATE_ON_BACKENDS(LapsedPermitTest);

} // namespace

// The permit to send lapses while an SMS's rules run (the database lock's checks went unanswered):
// its second reply is refused. The SMS's rules must not end so: their write is undone, with the
// reply queued before the lapse, and they run again once the permit is renewed, also after a stop
// and a start in between. Each reply goes once; those of an SMS answered before stay as they were.
TEST_P(LapsedPermitTest, ARuleWhosePermitLapsesMidwayRunsOnceWhenItIsRenewed)
{
    PermitLapse permit;
    StartManager();
    StartInterfaces();
    Add(MakeRule("Two replies", {}, {Reply("first"), Reply("second")}));
    std::atomic<int> submitted{0};
    kinds.Built(0)->onSubmit = [&submitted] {
        if (++submitted == 3) // the first reply to the second SMS
            PermitLapse::Lapse();
        return QueueInTable();
    };

    PostRecorded(4);
    ASSERT_TRUE(WaitUntil([&] { return Marks() == 0 && Queued() == 2; }));
    PostRecorded(5);
    ASSERT_TRUE(WaitUntil([&] {
        return Marks() == 0
               || DebugLog().contains("its rules run again once this program may send");
    }));
    EXPECT_EQ(Marks(), 1);
    EXPECT_EQ(Queued(), 2) << "the reply queued before the lapse went with the rules' write";

    StartManager(); // a stop and a start, the permit still lapsed
    permit.Renew();
    ASSERT_TRUE(WaitUntil([&] { return Marks() == 0 && Queued() == 4; })) << Queued();
    EXPECT_EQ(submitted, 5);
}

// While this program may not send, the replies to an SMS recorded without a mark (a rule's and
// the no-rule reply) and the caller reply to a voice call are refused. Such an SMS's rules do not
// run again, so the replies themselves wait and go out once each, in order, when the permit is
// renewed; the rules' other actions (a vote) are done once, and a restart sends nothing again.
TEST_P(LapsedPermitTest, RepliesRefusedWhileThePermitHasLapsedGoOutOnceWhenItIsRenewed)
{
    PermitLapse permit;
    StartManager();
    StartInterfaces();
    CCampaignInfo poll;
    poll.CampaignName = "Poll";
    poll.Options = {"RED", "GREEN"};
    ASSERT_EQ(ars->AddCampaign(poll), 0);
    Add(MakeRule("Vote", {Pattern(1, "vote")}, {Entry(9, {"Poll"}), Reply("Thanks for voting")}));
    ars->SetFitNoRulesActive(1);
    ars->SetFitNoRulesMessage("Thanks");

    permit.Lapse();
    ars->SendReply("+6591110003", "Sorry we missed your call", 0); // as a modem's decoder does
    ars->PostReceivedSms(Sms("+6591110001", "vote red"));
    ars->PostReceivedSms(Sms("+6591110002", "hello"));
    ASSERT_TRUE(WaitUntil([&] { return DebugLog().count("not taken (code 224)") == 3; }));
    EXPECT_TRUE(TakeJobs().empty());

    permit.Renew();
    ASSERT_TRUE(WaitUntil([&] { return TakeJobs().size() >= 3; }));
    QStringList answered;
    for (const ReceivedJob &job : TakeJobs())
        answered << job.body.Numbers.join(',') + ':' + job.body.Message;
    EXPECT_EQ(answered, (QStringList{"+6591110003:Sorry we missed your call",
                                     "+6591110001:Thanks for voting", "+6591110002:Thanks"}));
    EXPECT_TRUE(DebugLog().contains(
        "Reply to +6591110001 held until this program may send: \"Thanks for voting\""));
    std::vector<CCampaignResult> votes;
    ASSERT_EQ(ars->GetCampaignResults(poll.CampaignID, votes), 0);
    EXPECT_EQ(votes.size(), 1u) << "the vote is not counted again";

    StartManager();
    ars->PostReceivedSms(Sms("+6591110009", "marker"));
    ASSERT_TRUE(WaitUntil([&] { return TakeJobs().size() >= 4; }));
    EXPECT_EQ(TakeJobs().size(), 4u) << "none went again";
    ASSERT_EQ(ars->GetCampaignResults(poll.CampaignID, votes), 0);
    EXPECT_EQ(votes.size(), 1u);
}

// A reply still waiting for the permit when the program stops (another program took the database
// over) is not lost in silence: the log keeps its number and text.
TEST_F(AutoResponseTest, AReplyStillWaitingWhenTheProgramStopsIsLoggedWithItsNumberAndText)
{
    PermitLapse permit;
    StartManager();
    StartInterfaces();
    permit.Lapse();
    ars->SendReply("+6591110003", "Sorry we missed your call", 0);
    permit.End();
    ars->Stop();
    EXPECT_TRUE(TakeJobs().empty());
    EXPECT_TRUE(DebugLog().contains(
        "Reply to +6591110003 not sent: the program stopped before it could send it: \"Sorry we "
        "missed your call\""))
        << DebugLog().toStdString();
    ars.reset();
}
