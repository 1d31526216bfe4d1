// Schedules falling due when the shop's PC dies: 30 schedules, one contact each, fall due at
// once while the program starts; it is killed after some of their SMS went on the air and started
// again. A send time counts as done only in the transaction that stores its job in the send
// queue, so each scheduled number ends with exactly one row (sent, failed or "unconfirmed"), no
// SMS goes on the air twice, and no send time is passed over: not the ones that fell due before
// the modem was ready, nor the ones whose jobs the kill caught.
#include "oneoffschedules.h"
#include "programonmodem.h"

using vexa::platform::Database;
using vexa::test::WaitUntil;

namespace {

constexpr int Schedules = 30;

class ScheduleKillTest : public vexa::test::ProgramOnModem
{
protected:
    ScheduleKillTest() : ProgramOnModem(SlowSends) {}
    ~ScheduleKillTest() override
    {
        CResourceHandler::GetInstance()->SetScheduler(nullptr);
        CResourceHandler::GetInstance()->SetAddressBookManager(nullptr);
    }

    static QString Number(int i) { return QStringLiteral("+4571%1").arg(i, 6, 10, QChar('0')); }

    static QStringList Numbers()
    {
        QStringList numbers;
        for (int i = 0; i < Schedules; ++i)
            numbers << Number(i);
        return numbers;
    }
};

} // namespace

TEST_F(ScheduleKillTest, KilledWhileSchedulesFallDueEachNumberHasOneRowAndNoTimeIsPassedOver)
{
    // Due a few seconds after the start, while the program still opens the modem: the times
    // wait for the modem and then go out together.
    vexa::test::WriteOneOffSchedules(Numbers(), QDateTime::currentDateTime().addSecs(12));
    LaunchProgram();
    ASSERT_TRUE(
        WaitUntil([&] { return SentCount() >= 5 && vexa::test::PendingScheduleTimes() == 0; },
                  ProgramDeadline))
        << SentCount() << " sent, " << vexa::test::PendingScheduleTimes() << " send times pending; "
        << m_folder.DebugLog().right(3000).toStdString();
    KillProgram();
    const int beforeRestart = SentCount();
    ASSERT_LT(beforeRestart, Schedules) << "the kill came too late to show anything";

    LaunchProgram();
    ExpectEachSettledOnce(Numbers());
    EXPECT_GT(SentCount(), beforeRestart) << "the rest went out after the restart";
    EXPECT_FALSE(m_folder.DebugLog().contains("passed over unsent"))
        << m_folder.DebugLog().right(3000).toStdString();
}
