// Replies to appointment reminders and voucher claims change what a clinic or shop acts on: a
// reply must be recorded against the appointments it names and no other, and a claim by SMS must
// reach the customer under the shop's sender ID.
#include "arsfixture.h"
#include "autoresponse/actionapptconfirm.h"
#include "autoresponse/actionclaimvoucher.h"
#include "core/resourcehandler.h"
#include "scheduling/apptbkmanager.h"
#include "support/waituntil.h"
#include "tools/toolsmanager.h"

using namespace vexa::test;

namespace {

constexpr const char *Ann = "+6591234567";
constexpr const char *Stranger = "+6598887777";

// A real appointment book manager (its worker stopped: no reminder goes out) beside the address
// book, with three appointments, one of them without a name.
class ApptReplyTest : public AutoResponseTest
{
protected:
    ApptReplyTest()
    {
        annID = AddContact("Ann Lee", Ann);
        CResourceHandler::GetInstance()->SetApptBkManager(&appts);
        EXPECT_EQ(appts.Start(), 0);
        appts.Stop();
        dental = AddAppt("Dental Check");
        haircut = AddAppt("Haircut");
        nameless = AddAppt("");
    }
    ~ApptReplyTest() override { CResourceHandler::GetInstance()->SetApptBkManager(nullptr); }

    int AddAppt(const QString &name)
    {
        CApptItem appt;
        appt.ApptName = name;
        appt.ApptYr = 2026;
        appt.ApptMonth = 12;
        appt.ApptDay = 20;
        appt.StartHour = 10;
        EXPECT_EQ(appts.AddAppointment(appt), 0);
        return appt.ApptID;
    }

    void Reply(const QString &confirm, const QString &sender, const QString &text)
    {
        SMS_RCV_ITEM item = Sms(sender, text);
        CActionApptConfirm().Execute(Entry(8, {confirm}), item, sender);
    }

    // The appointment's responses as "number sender-ID response time".
    QStringList Responses(int apptID) const
    {
        CApptItem appt;
        EXPECT_EQ(appts.GetAppointment(apptID, appt), 1);
        QStringList texts;
        for (const CApptResponseItem &response : appt.Responses)
            texts << QStringLiteral("%1 %2 %3 %4")
                         .arg(response.SenderNumber)
                         .arg(response.SenderID)
                         .arg(response.Response)
                         .arg(response.RcvDate.toString("hh:mm"));
        return texts;
    }

    CApptBkManager appts;
    long annID = 0;
    int dental = 0, haircut = 0, nameless = 0;
};

TEST_F(ApptReplyTest, AReplyIsRecordedForEachAppointmentItNames)
{
    const QString ann = QString::number(annID);
    Reply("0", Ann, "YES to my DENTAL check please");
    EXPECT_EQ(Responses(dental), QStringList{"+6591234567 " + ann + " 2 09:30"});
    EXPECT_EQ(Responses(haircut), QStringList());
    EXPECT_EQ(Responses(nameless), QStringList()) << "a nameless appointment is named by nobody";

    clock.AdvanceSecs(600);
    Reply("1", Stranger, "cancel haircut and dental check");
    EXPECT_EQ(Responses(dental),
              QStringList({"+6591234567 " + ann + " 2 09:30", "+6598887777 0 1 09:40"}));
    EXPECT_EQ(Responses(haircut), QStringList{"+6598887777 0 1 09:40"});

    // A later reply from the same number replaces that number's response; any value but 0
    // cancels.
    clock.AdvanceSecs(600);
    Reply("2", Ann, "dental check");
    EXPECT_EQ(Responses(dental),
              QStringList({"+6591234567 " + ann + " 1 09:50", "+6598887777 0 1 09:40"}));

    Reply("0", Ann, "see you");
    EXPECT_EQ(Responses(dental).size(), 2);
    EXPECT_EQ(Responses(haircut).size(), 1);
    EXPECT_EQ(Responses(nameless), QStringList());
}

TEST_F(ApptReplyTest, WithoutAnAppointmentManagerNothingIsStored)
{
    CResourceHandler::GetInstance()->SetApptBkManager(nullptr);
    Reply("0", Ann, "dental check");
    CResourceHandler::GetInstance()->SetApptBkManager(&appts);
    EXPECT_EQ(Responses(dental), QStringList());
}

// Actions that write wait for the global database lock on the loop thread while the campaign
// page or the rule editor holds it to change campaigns and rules: neither may wait for the other
// for good, and the vote and the reply are stored once the lock is free.
TEST_F(ApptReplyTest, AVoteAndAReplyWaitingForTheDatabaseLockFinishOnceItIsFree)
{
    StartManager();
    CCampaignInfo colour;
    colour.CampaignName = "Colour";
    colour.Options = {"RED", "GREEN"};
    ASSERT_EQ(ars->AddCampaign(colour), 0);
    Add(MakeRule("Vote", {Pattern(1, "vote")}, {Entry(9, {"Colour"})}));
    Add(MakeRule("Appointment", {Pattern(3, "dental")}, {Entry(8, {"0"})}));
    {
        auto databaseLock = CResourceHandler::GetInstance()->LockDatabase();
        SMS_RCV_ITEM vote = Sms(Ann, "vote red");
        SMS_RCV_ITEM reply = Sms(Ann, "yes dental check");
        ars->PostReceivedSms(vote);
        ars->PostReceivedSms(reply);
        ASSERT_TRUE(WaitUntil([&] {
            return DebugLog().contains("Msg Pattern condition matched for rule name: Vote!");
        }));
        CCampaignInfo second;
        second.CampaignName = "Second";
        EXPECT_EQ(ars->AddCampaign(second), 0);
        Add(MakeRule("Added meanwhile", {Pattern(1, "stop")}, {}));
        std::vector<CCampaignResult> votes;
        ASSERT_EQ(ars->GetCampaignResults(colour.CampaignID, votes), 0);
        EXPECT_TRUE(votes.empty());
        EXPECT_EQ(Responses(dental), QStringList());
    }
    std::vector<CCampaignResult> votes;
    EXPECT_TRUE(WaitUntil([&] {
        return ars->GetCampaignResults(colour.CampaignID, votes) == 0 && votes.size() == 1
               && Responses(dental).size() == 1;
    }));
    EXPECT_EQ(votes[0].OptionName, "RED");
    std::vector<CRuleSummary> rules;
    ars->GetRuleSummaries(rules);
    EXPECT_EQ(rules.size(), 3u);
}

// The voucher manager sends the voucher itself; the action passes the campaign and sender ID on.
TEST_F(AutoResponseTest, AClaimBySMSSendsTheVoucherUnderTheRulesSenderID)
{
    CToolsManager tools;
    ASSERT_EQ(tools.Init(), 0);
    CResourceHandler::GetInstance()->SetToolsManager(&tools);
    CVoucher voucher;
    voucher.VoucherName = "Xmas";
    voucher.Quantity = 5;
    voucher.MaxVoucherPerMobile = 1;
    voucher.ValidFrom = QDateTime(QDate(2026, 12, 1), QTime(0, 0));
    voucher.ValidTill = QDateTime(QDate(2026, 12, 31), QTime(0, 0));
    voucher.Content = "Your voucher {Serial}";
    voucher.SerialPrefix = "EV";
    ASSERT_EQ(tools.GetVoucherManager().AddVoucher(voucher), 0);
    std::vector<CVoucher> all;
    ASSERT_EQ(tools.GetVoucherManager().GetAllVouchers(all), 0);
    ASSERT_EQ(all.size(), 1u);
    StartInterfaces();

    SMS_RCV_ITEM item = Sms(Ann, "xmas");
    CActionClaimVoucher claim;
    claim.Execute(Entry(14, {QString::number(all[0].VoucherID), "Shop"}), item, Ann);
    claim.Execute(Entry(14, {QString::number(all[0].VoucherID), "Shop"}), item, Ann);
    CResourceHandler::GetInstance()->SetToolsManager(nullptr);
    tools.Stop();

    const auto jobs = TakeJobs();
    ASSERT_EQ(jobs.size(), 1u) << "one voucher per number";
    EXPECT_EQ(jobs[0].header.SenderID, "Shop");
    EXPECT_EQ(jobs[0].body.Numbers, QStringList{Ann});
    EXPECT_EQ(jobs[0].body.Message, "Your voucher EV000001");
}

} // namespace
