// Schedules falling due when the shop's PC dies: 30 schedules, one contact each, fall due at
// once while the program starts; it is killed after some of their SMS went on the air and started
// again. A send time counts as done only in the transaction that stores its job in the send
// queue, so each scheduled number ends with exactly one row (sent, failed or "unconfirmed"), no
// SMS goes on the air twice, and no send time is passed over: not the ones that fell due before
// the modem was ready, nor the ones whose jobs the kill caught.
#include "addressbook/addressbookmanager.h"
#include "core/resourcehandler.h"
#include "programonmodem.h"
#include "scheduling/scheduler.h"
#include "scheduling/scheduletables.h"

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

    // A contact and a schedule that sends once at `when` for each number, written through the
    // program's own engines as its windows write them.
    void WriteSchedules(const QDateTime &when)
    {
        CResourceHandler *handler = CResourceHandler::GetInstance();
        CAddressBookManager addressBook;
        ASSERT_EQ(addressBook.Init(), 0);
        handler->SetAddressBookManager(&addressBook);
        CScheduler scheduler;
        handler->SetScheduler(&scheduler);
        ASSERT_EQ(scheduler.Init(), 0);
        scheduler.StopThreads(); // the program sends them, not this process
        for (int i = 0; i < Schedules; ++i) {
            CUser contact;
            contact.ContactInfoStr[0] = QStringLiteral("Customer %1").arg(i);
            contact.ContactInfoStr[1] = Number(i);
            ASSERT_EQ(addressBook.AddContact(contact), 0);
            // A contact that has not said yes to SMS gets none.
            ASSERT_EQ(addressBook.SetSubscriptionByMobile(Number(i), true), 0);
            CScheduledEvent schedule;
            schedule.EventName = QStringLiteral("Reminder %1").arg(i);
            schedule.Message = schedule.EventName;
            schedule.HasSpecificDate = 1;
            schedule.SpecificDateTime = when;
            schedule.Recipients = {CRecipient(CRecipient::Contact, contact.UserID)};
            ASSERT_EQ(scheduler.AddEvent(schedule), 0);
        }
        scheduler.CleanUp();
        addressBook.CleanUp();
        handler->SetScheduler(nullptr);
        handler->SetAddressBookManager(nullptr);
        Database::CloseThreadConnections();
    }

    // Send times not yet done.
    static int PendingTimes()
    {
        std::vector<CEventTiming> timings;
        if (!CScheduleTimingSet(QString::fromLatin1(Database::MainSource)).ReadAll(timings))
            return -1;
        return int(std::count_if(timings.begin(), timings.end(), [](const CEventTiming &t) {
            return t.Status == CEventTiming::Pending;
        }));
    }
};

} // namespace

TEST_F(ScheduleKillTest, KilledWhileSchedulesFallDueEachNumberHasOneRowAndNoTimeIsPassedOver)
{
    // Due a few seconds after the start, while the program still opens the modem: the times
    // wait for the modem and then go out together.
    WriteSchedules(QDateTime::currentDateTime().addSecs(12));
    LaunchProgram();
    ASSERT_TRUE(WaitUntil([&] { return SentCount() >= 5 && PendingTimes() == 0; }, ProgramDeadline))
        << SentCount() << " sent, " << PendingTimes() << " send times pending; "
        << m_folder.DebugLog().right(3000).toStdString();
    KillProgram();
    const int beforeRestart = SentCount();
    ASSERT_LT(beforeRestart, Schedules) << "the kill came too late to show anything";

    LaunchProgram();
    QStringList numbers;
    for (int i = 0; i < Schedules; ++i)
        numbers << Number(i);
    const bool settled = WaitUntil(
        [&] {
            const bool done = int(OutgoingRowsByNumber().size()) == Schedules && QueuedCount() == 0;
            Database::CloseThreadConnections();
            return done;
        },
        ProgramDeadline);
    EndProgram();
    EXPECT_TRUE(settled) << OutgoingRowsByNumber().size() << " numbers with rows, " << QueuedCount()
                         << " queued; " << m_folder.DebugLog().right(3000).toStdString();
    ExpectOneRowAndAtMostOneSmsEach(numbers);
    EXPECT_GT(SentCount(), beforeRestart) << "the rest went out after the restart";
    EXPECT_FALSE(m_folder.DebugLog().contains("passed over unsent"))
        << m_folder.DebugLog().right(3000).toStdString();
    Database::CloseThreadConnections();
}
