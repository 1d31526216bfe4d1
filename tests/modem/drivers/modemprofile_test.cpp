// Each modem family differs from the reference only by its profile: the commands and pauses of
// its opening, its time-outs, periods and waits, how it writes a part. A value copied wrong here
// makes a modem of that family miss commands or give up on sends, so the table is checked whole.
#include "modem/modemprofile.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Step = ModemProfile::Step;
using W = ModemProfile::PartWriting;

TEST(ModemProfile, EachFamilyHoldsTheCommandsPausesAndWaitsOfItsModems)
{
    struct Case
    {
        ModemProfile profile;
        std::vector<Step> opening;
        std::chrono::milliseconds afterClose, replyTimeout, afterSignal, inboxPeriod;
        int readSize, confirmationWaits, reopenEvery, deleteEvery, signalEvery;
        W writing;
        std::chrono::milliseconds partPause;
        bool readsAutoReopenCOM, answersCalls, noticeOnlyOn1, personalisesEachPart, splits;
    };
    const Case cases[] = {
        {ModemProfile::WcPdu(),
         {{"ATE0\r", 800ms},
          {"AT+CMGF=0\r", 1000ms},
          {"AT+CNMI=2,1,0,0,0\r", 1000ms, "AT+CNMI=2,2,0,0,0\r"},
          {"AT+CLIP=1\r", 300ms},
          {"AT+CMGL=0\r", 0ms}},
         500ms,
         3000ms,
         2000ms,
         3000ms,
         5000,
         30,
         501,
         1001,
         101,
         W::Whole,
         0ms,
         false,
         true,
         false,
         false,
         true},
        {ModemProfile::IWow3800(),
         {{"ATE0\r", 200ms},
          {"AT+CMGF=0\r", 250ms},
          {"AT+CNMI=2,1,0,0,0\r", 250ms, "AT+CNMI=2,2,0,0,0\r"},
          {"AT+CLIP=1\r", 250ms},
          {"AT+CGSMS=1\r", 250ms},
          {"AT+CMGL=0\r", 0ms}},
         400ms,
         2000ms,
         0ms,
         50ms,
         30000,
         35,
         501,
         1001,
         101,
         W::HeadPauseBody,
         1000ms,
         true,
         true,
         true,
         false,
         true},
        {ModemProfile::Telton(),
         {{"ATE0\r", 800ms},
          {"AT+CMGF=0\r", 1000ms},
          {"AT+CNMI=2,1,0,0,0\r", 1000ms, "AT+CNMI=2,2,0,0,0\r"},
          {"AT+CMGL=0\r", 0ms}},
         500ms,
         3000ms,
         2000ms,
         3000ms,
         5000,
         35,
         0,
         0,
         21,
         W::HeadPauseBody,
         2000ms,
         false,
         false,
         false,
         true,
         true},
        {ModemProfile::TextMode(true),
         {{"ATE0\r", 800ms},
          {"AT+CMGF=1\r", 1000ms},
          {"AT+CSDH=1\r", 0ms},
          {"AT+CNMI=2,1,0,0,0\r", 1000ms, "AT+CNMI=2,2,0,0,0\r"},
          {"AT+CLIP=1\r", 300ms},
          {"AT+CMGL=\"REC UNREAD\"\r", 0ms}},
         500ms,
         3000ms,
         2000ms,
         3000ms,
         5000,
         30,
         501,
         1001,
         101,
         W::TextAfterPrompt,
         2000ms,
         false,
         true,
         false,
         true,
         false},
    };
    for (const Case &c : cases) {
        const ModemProfile &p = c.profile;
        SCOPED_TRACE(p.family.toStdString());
        EXPECT_EQ(p.opening, c.opening);
        EXPECT_EQ(p.stopRouting, "AT+CNMI=0,0,0,0,0\r");
        EXPECT_EQ(p.timings.afterClose, c.afterClose);
        EXPECT_EQ(p.timings.afterHangUp, 500ms);
        EXPECT_EQ(p.timings.replyTimeout, c.replyTimeout);
        EXPECT_EQ(p.timings.afterSignal, c.afterSignal);
        EXPECT_EQ(p.timings.inboxPeriod, c.inboxPeriod);
        EXPECT_EQ(p.timings.outboxPeriod, 500ms);
        EXPECT_EQ(p.timings.confirmationWait, 1000ms);
        EXPECT_EQ(p.timings.confirmationWaits, c.confirmationWaits);
        EXPECT_EQ(p.readSize, c.readSize);
        EXPECT_EQ(p.reopenEvery, c.reopenEvery);
        EXPECT_EQ(p.deleteEvery, c.deleteEvery);
        EXPECT_EQ(p.signalEvery, c.signalEvery);
        EXPECT_EQ(p.writing, c.writing);
        EXPECT_EQ(p.partPause, c.partPause);
        EXPECT_EQ(p.timings.readsAutoReopenCOM, c.readsAutoReopenCOM);
        EXPECT_EQ(p.decoder.answersCalls, c.answersCalls);
        EXPECT_EQ(p.notice == ModemProfile::Notice::WhenShowIncomingAlertIs1, c.noticeOnlyOn1);
        EXPECT_EQ(p.personalising == ModemProfile::Personalising::EachPart, c.personalisesEachPart);
        EXPECT_EQ(p.splits, c.splits);
    }
    // The iWOW extras: the operator query and its pauses, the empty line of the "iWOW" model,
    // the decoder's extra log lines; Telton fills the Remarks tags; text mode's "+" flag.
    const ModemProfile iwow = ModemProfile::IWow3800();
    EXPECT_EQ(iwow.operatorQuery, "AT+COPS?\r");
    EXPECT_EQ(iwow.beforeOperatorQuery, 300ms);
    EXPECT_EQ(iwow.afterOperatorQuery, 1000ms);
    EXPECT_EQ(iwow.decoder.blankLineModel, "iWOW");
    EXPECT_TRUE(iwow.decoder.detailedLog);
    EXPECT_TRUE(ModemProfile::Telton().remarksTags);
    EXPECT_TRUE(ModemProfile::TextMode(true).decoder.plusPrefix);
    EXPECT_FALSE(ModemProfile::TextMode(false).decoder.plusPrefix);
    EXPECT_TRUE(ModemProfile::TextMode(false).decoder.textMode);
    // What was read but not recorded is listed again when the modem keeps new messages.
    EXPECT_EQ(ModemProfile::TextMode(false).listRead, "AT+CMGL=\"REC READ\"\r");
    EXPECT_EQ(ModemProfile::WcPdu().listRead, "AT+CMGL=1\r");
}
