// A USB modem drops off the bus, or a modem stops answering, and comes back. Before, the driver
// never reopened the port: every SMS queued after that failed, nothing more was received, and the
// terminal still said it was running. Now the loss is logged once, the port is reopened at growing
// intervals, and the queue goes on when the modem answers again. The scripted modem unplugs
// itself behind a symlink and comes back on a new pseudo-terminal; the process clock is moved by
// hand through the reopening schedule.
#include "platform/clock.h"
#include "support/waituntil.h"
#include "terminalfixture.h"

using namespace std::chrono_literals;
using vexa::test::WaitUntil;

namespace {

class RecoveryTest : public vexa::test::TerminalTest
{
protected:
    // Answers the modem does give must count as answers even on a loaded machine: an opening
    // or reopening answer read after the fixture's short wait leaves the driver out of step
    // with the modem, so a send is held back (nothing written, no row) or a reopening fails
    // and waits for a clock time the test never reaches. Waits that run out here are only
    // those of the silent modem.
    RecoveryTest() : TerminalTest(true) { services.timings.replyTimeout = 1s; }
    // The driver's threads read the clock: they end before it goes.
    ~RecoveryTest() override { Stop(); }

    int Count(const QString &text) const { return int(Logged().filter(text).size()); }

    vexa::platform::FixedClock clock{QDateTime(QDate(2026, 3, 2), QTime(10, 0))};
    vexa::platform::ScopedClock useClock{&clock};
};

} // namespace

TEST_F(RecoveryTest, ReplugAtTheSamePathIsBackWithinAMinuteAndTheAbsentDeviceIsLeftAlone)
{
    Open();
    terminal->PutOutBox(Item("before", {"+4511111111"}));
    ASSERT_TRUE(WaitUntil([&] { return Rows().size() == 1; }));

    modem.Unplug();
    ASSERT_TRUE(WaitUntil([&] { return Count("Modem on COM port 1 lost") == 1; }));
    EXPECT_EQ(Count("Modem on COM port 1 lost: the device went away"), 1);
    EXPECT_EQ(terminal->IsRunning(), 0);
    const quint64 opens = terminal->PortOpenAttempts();
    const quint64 reads = terminal->PortReads();

    // Queued and received while the modem is away: nothing is tried, nothing is lost.
    terminal->PutOutBox(Item("while away", {"+4522222222", "+4533333333"}));
    modem.InjectSms({"+4599999999", "sent while away", vexa::modemsim::Coding::Gsm7, {}, false});
    clock.AdvanceSecs(2);
    ASSERT_TRUE(WaitUntil([&] { return Count("Reopening COM port 1 FAILED") == 1; }));
    clock.AdvanceSecs(5);
    ASSERT_TRUE(WaitUntil([&] { return Count("Reopening COM port 1 FAILED") == 2; }));
    EXPECT_EQ(Count("next try in 30 s"), 1);
    EXPECT_EQ(terminal->PortOpenAttempts() - opens, 2u) << "one open per scheduled try";
    EXPECT_EQ(terminal->PortReads() - reads, 0u) << "no read of a device that is not there";
    EXPECT_EQ(Rows().size(), 1u);
    EXPECT_EQ(terminal->GetPendingCount(), 1);

    ASSERT_TRUE(modem.Replug());
    clock.AdvanceSecs(30); // 37 s after the loss
    ASSERT_TRUE(WaitUntil([&] { return Rows().size() == 4 && Posted().size() == 1; }));
    EXPECT_EQ(terminal->IsRunning(), 1);
    EXPECT_EQ(Count("Modem on COM port 1 answers again"), 1);
    EXPECT_EQ(Count("Modem on COM port 1 lost"), 1) << "the loss is logged once";
    // The opening dialogue ran again on the new device and listed what arrived meanwhile.
    EXPECT_EQ(modem.CommandLines().count("ATE0"), 2);
    EXPECT_EQ(Posted()[0].Sender, "+4599999999");
    EXPECT_EQ(Posted()[0].Message, "sent while away");
    EXPECT_EQ(OutgoingRows(), (std::vector<std::pair<QString, int>>{
                                  {"+4511111111", 1}, {"+4522222222", 1}, {"+4533333333", 1}}));
    QStringList sentTo;
    for (const auto &sms : modem.SentMessages())
        sentTo << sms.number;
    EXPECT_EQ(sentTo, (QStringList{"+4511111111", "+4522222222", "+4533333333"}));
}

TEST_F(RecoveryTest, ModemThatStopsAnsweringIsReopenedAndItsQueueGoesOn)
{
    Open();
    modem.SetSilent(true);
    terminal->PutOutBox(Item("quiet", {"+4511111111", "+4522222222"}));
    // The first send goes unanswered (unconfirmed, not resent); the probes that follow too.
    ASSERT_TRUE(WaitUntil([&] { return Count("Modem on COM port 1 lost") == 1; }));
    EXPECT_EQ(Count("Modem on COM port 1 lost: 3 commands in a row got no answer"), 1);
    EXPECT_EQ(terminal->IsRunning(), 0);
    EXPECT_EQ(OutgoingRows(), (std::vector<std::pair<QString, int>>{{"+4511111111", 0}}));
    EXPECT_EQ(Count("SMS part 1/1 to +4511111111 is unconfirmed"), 1);

    modem.SetSilent(false);
    clock.AdvanceSecs(2);
    ASSERT_TRUE(WaitUntil([&] { return Rows().size() == 2; }));
    EXPECT_EQ(OutgoingRows().back(), (std::pair<QString, int>{"+4522222222", 1}));
    EXPECT_EQ(terminal->IsRunning(), 1);
    EXPECT_EQ(modem.SentMessages().size(), 1); // the silent modem never heard the first
}

TEST_F(RecoveryTest, DeviceSilentAtStartIsReportedNotWorkingAndTriedAgainLater)
{
    ASSERT_TRUE(modem.Start());
    modem.SetSilent(true);
    ASSERT_EQ(Start(), 0);
    EXPECT_EQ(terminal->IsRunning(), 0);
    EXPECT_EQ(Count("Modem on COM port 1 lost"), 1);
    terminal->PutOutBox(Item("waits", {"+4544444444"}));

    modem.SetSilent(false);
    clock.AdvanceSecs(2);
    ASSERT_TRUE(WaitUntil([&] { return Rows().size() == 1; }));
    EXPECT_EQ(Rows()[0].Success, 1);
    EXPECT_EQ(terminal->IsRunning(), 1);
}

TEST_F(RecoveryTest, AutoReopenComIsReadOnlyWhereTheFamilySaysSo)
{
    gsmTerminalSettings += "AutoReopenCOM=1\n";
    Open();
    EXPECT_EQ(terminal->GetAutoReopenCOM(), 0); // the reference family has no timed reopening
    Stop();

    services.timings.readsAutoReopenCOM = true;
    terminal = std::make_unique<CWcPDUGSMTerminal>(services);
    ASSERT_EQ(terminal->Init("EIM.ini", 0, 1, "240071234567890", "WAVECOM MODEM"), 0);
    EXPECT_EQ(terminal->GetAutoReopenCOM(), 1);
}
