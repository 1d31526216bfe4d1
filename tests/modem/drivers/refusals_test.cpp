// A refused SMS is either refused for good (a wrong number: trying again only costs money and
// fills the log) or for now (a busy network: trying again back to back, as before, lost it within
// seconds). These tests sort the modem's answers and follow refused messages through the send
// loop on the scripted modem, with the process clock moved by hand.
#include "modem/refusals.h"
#include "platform/clock.h"
#include "support/waituntil.h"
#include "terminalfixture.h"

using namespace std::chrono_literals;
using vexa::modem::FinalResult;
using vexa::modem::Refusal;
using vexa::modem::RefusalTable;
using vexa::test::WaitUntil;

TEST(RefusalTable, SortsByKindAndCodeAndCountsTheUnknownAsTemporary)
{
    using K = FinalResult;
    struct Case
    {
        FinalResult final;
        Refusal expected;
    };
    const Case cases[] = {
        {{K::CmsError, 1}, Refusal::Permanent},   // unassigned number
        {{K::CmsError, 21}, Refusal::Permanent},  // short message transfer rejected
        {{K::CmsError, 195}, Refusal::Permanent}, // invalid SME address
        {{K::CmsError, 304}, Refusal::Permanent}, // invalid PDU mode parameter
        {{K::CmsError, 38}, Refusal::Temporary},  // network out of order
        {{K::CmsError, 42}, Refusal::Temporary},  // congestion
        {{K::CmsError, 192}, Refusal::Temporary}, // SC busy
        {{K::CmsError, 331}, Refusal::Temporary}, // no network service
        {{K::CmsError, 500}, Refusal::Temporary}, // unknown error
        {{K::CmsError, 999}, Refusal::Temporary}, // a code nobody listed
        {{K::CmeError, 4}, Refusal::Permanent},   // operation not supported
        {{K::CmeError, 10}, Refusal::Temporary},  // SIM not inserted
        {{K::CmeError, 30}, Refusal::Temporary},  // no network service
        {{K::Error, 0}, Refusal::Temporary},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RefusalTable::Standard().Classify(c.final), c.expected)
            << c.final.kind << " " << c.final.code;
    // A family that means something else by a code says so in its own table.
    const RefusalTable family = RefusalTable::Standard().With(K::CmsError, 512, Refusal::Permanent);
    EXPECT_EQ(family.Classify({K::CmsError, 512}), Refusal::Permanent);
    EXPECT_EQ(RefusalTable::Standard().Classify({K::CmsError, 512}), Refusal::Temporary);
}

// The reason a refused SMS's row gives: the modem's own final line and, where the code has one,
// its meaning in words.
TEST(RefusalTable, AReasonGivesTheModemsLineWithItsMeaning)
{
    using K = FinalResult;
    const std::pair<FinalResult, QString> cases[] = {
        {{K::CmsError, 21}, "+CMS ERROR: 21 (short message transfer rejected)"},
        {{K::CmsError, 42}, "+CMS ERROR: 42 (congestion)"},
        {{K::CmsError, 1}, "+CMS ERROR: 1 (unassigned (unallocated) number)"},
        {{K::CmeError, 10}, "+CME ERROR: 10 (SIM not inserted)"},
        {{K::CmsError, 999}, "+CMS ERROR: 999"},
        {{K::Error, 0}, "ERROR (refused, no reason given)"},
    };
    for (const auto &[final, reason] : cases)
        EXPECT_EQ(vexa::modem::RefusalReason(final), reason);
}

TEST(RefusalTable, RetriesFollowTheScheduleAndNeverFallBelowIt)
{
    EXPECT_EQ(vexa::modem::RetryDelay(1), 30s);
    EXPECT_EQ(vexa::modem::RetryDelay(2), 2min);
    EXPECT_EQ(vexa::modem::RetryDelay(3), 10min);
    EXPECT_EQ(vexa::modem::RetryDelay(7), 10min);
    EXPECT_EQ(vexa::modem::TemporaryRetries(0), 3);
    EXPECT_EQ(vexa::modem::TemporaryRetries(3), 3);
    EXPECT_EQ(vexa::modem::TemporaryRetries(5), 5);
}

namespace {

class RefusedSendTest : public vexa::test::TerminalTest
{
protected:
    RefusedSendTest() { concat = true; }
    // The driver's threads read the clock: they end before it goes.
    ~RefusedSendTest() override { Stop(); }
    vexa::platform::FixedClock clock{QDateTime(QDate(2026, 3, 2), QTime(10, 0))};
    vexa::platform::ScopedClock useClock{&clock};
};

} // namespace

TEST_F(RefusedSendTest, RefusedForNowWaitsWhileTheRestOfTheQueueGoesOn)
{
    Open();
    modem.SetSendRefusal("+CMS ERROR: 42", 1); // congestion, for one send
    terminal->PutOutBox(Item("first", {"+4511111111"}));
    terminal->PutOutBox(Item("second", {"+4522222222"}));
    ASSERT_TRUE(WaitUntil([&] { return Rows().size() == 2; }));
    EXPECT_EQ(OutgoingRows(),
              (std::vector<std::pair<QString, int>>{{"+4511111111", 0}, {"+4522222222", 1}}));
    // The refused one is still pending and in the traffic view.
    EXPECT_EQ(terminal->GetPendingCount(), 1);
    std::vector<QString> traffic;
    terminal->GetTraffic(traffic);
    ASSERT_FALSE(traffic.empty());
    EXPECT_EQ(traffic.back(), "+4511111111");
    EXPECT_EQ(Logged().filter("refused for now (+CMS ERROR: 42): tried again in 30 s").size(), 1);

    // Refused once more at its first retry, taken at its second.
    modem.SetSendRefusal("+CMS ERROR: 42", 1);
    clock.AdvanceSecs(29);
    EXPECT_FALSE(WaitUntil([&] { return Rows().size() == 3; }, 200ms)) << "tried before its time";
    clock.AdvanceSecs(1);
    ASSERT_TRUE(WaitUntil([&] { return Rows().size() == 3; }));
    clock.AdvanceSecs(120);
    ASSERT_TRUE(WaitUntil([&] { return Rows().size() == 4; }));
    EXPECT_EQ(OutgoingRows().back(), (std::pair<QString, int>{"+4511111111", 1}));
    EXPECT_TRUE(WaitUntil([&] { return terminal->GetPendingCount() == 0; }));
    const auto sent = modem.SentMessages();
    ASSERT_EQ(sent.size(), 4);
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(), [](const auto &sms) { return sms.accepted; }),
              2);
}

TEST_F(RefusedSendTest, RefusedForGoodFailsAtOnceAndStopsAConcatenatedMessage)
{
    retries = 5;
    Open();
    const QString text = QString(150, 'a') + QString(20, 'b'); // two parts
    modem.SetSendRefusal("+CMS ERROR: 21", 1, 1);              // the second part is rejected
    terminal->PutOutBox(Item(text, {"+4533333333"}));
    ASSERT_TRUE(WaitUntil([&] { return Rows().size() == 2; }));
    EXPECT_EQ(OutgoingRows(),
              (std::vector<std::pair<QString, int>>{{"+4533333333", 1}, {"+4533333333", 0}}));
    EXPECT_EQ(modem.SentMessages().size(), 2);
    EXPECT_EQ(terminal->GetPendingCount(), 0);
    EXPECT_EQ(Logged().filter("SMS part 2/2 to +4533333333 failed: refused for good").size(), 1);

    // A three-part message refused for good at its first part: the other two never go, and
    // each part's row has its line.
    const QString three = QString(153, 'x') + QString(153, 'y') + "z";
    modem.SetSendRefusal("+CMS ERROR: 1", 1);
    terminal->PutOutBox(Item(three, {"+4544444444"}));
    ASSERT_TRUE(WaitUntil([&] { return Rows().size() == 5; }));
    EXPECT_EQ(modem.SentMessages().size(), 3);
    EXPECT_EQ(Logged().filter("to +4544444444 not sent: part 1 refused for good").size(), 2);
    clock.AdvanceSecs(3600);
    EXPECT_FALSE(WaitUntil([&] { return modem.SentMessages().size() > 3; }, 300ms));
}

TEST_F(RefusedSendTest, PartRefusedForNowResumesThereWithItsGroupsReference)
{
    Open();
    const QString text = QString(153, 'a') + QString(153, 'b') + QString(10, 'c'); // three parts
    modem.SetSendRefusal("ERROR", 1, 1); // the second part, once
    terminal->PutOutBox(Item(text, {"+4555555555"}));
    ASSERT_TRUE(WaitUntil([&] { return Rows().size() == 2; }));
    clock.AdvanceSecs(30);
    ASSERT_TRUE(WaitUntil([&] { return Rows().size() == 4; }));

    const auto sent = modem.SentMessages();
    ASSERT_EQ(sent.size(), 4);
    EXPECT_EQ(sent[0].concatSequence, 1);
    EXPECT_FALSE(sent[1].accepted);
    EXPECT_EQ(sent[2].concatSequence, 2);
    EXPECT_EQ(sent[3].concatSequence, 3);
    for (const auto &sms : sent) {
        EXPECT_EQ(sms.concatReference, sent[0].concatReference);
        EXPECT_EQ(sms.concatTotal, 3);
    }
    EXPECT_EQ(sent[0].text + sent[2].text + sent[3].text, text); // part one was not sent again
}

TEST_F(RefusedSendTest, EquipmentErrorsAreTemporaryUnlessTheTableSaysOtherwise)
{
    Open();
    modem.SetSendRefusal("+CME ERROR: 10", 1); // no SIM for a moment
    terminal->PutOutBox(Item("sim", {"+4566666666"}));
    ASSERT_TRUE(WaitUntil([&] { return Rows().size() == 1; }));
    EXPECT_EQ(terminal->GetPendingCount(), 1);
    clock.AdvanceSecs(30);
    ASSERT_TRUE(WaitUntil([&] { return Rows().size() == 2; }));
    EXPECT_EQ(Rows()[1].Success, 1);

    modem.SetSendRefusal("+CME ERROR: 4", 1); // not supported: for good
    terminal->PutOutBox(Item("never", {"+4577777777"}));
    ASSERT_TRUE(WaitUntil([&] { return Rows().size() == 3; }));
    EXPECT_EQ(Rows()[2].Success, 0);
    EXPECT_EQ(terminal->GetPendingCount(), 0);
}
