// The scheduler is the only thing between a shop's planned messages and its customers: a time
// sent twice, a time sent after it has gone, a schedule or a recipient lost over a restart, or
// a tag left unfilled reaches real people. These tests run a real external interface manager
// whose interfaces record the jobs, with the clock standing still.
#include "schedulerfixture.h"
#include "support/backend.h"
#include "support/permitlapse.h"

#include "core/configmanager.h"
#include "core/resourcehandler.h"
#include "platform/database.h"
#include "platform/notifier.h"
#include "scheduling/invoketimes.h"
#include "support/waituntil.h"

#include <QDir>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using vexa::platform::Database;
using vexa::test::SchedulerTest;

namespace {
using Scheduler = vexa::test::OnEachBackend<SchedulerTest>;
VEXA_INSTANTIATE_ON_BACKENDS(Scheduler);
} // namespace
using vexa::test::RecordingInterface;
using vexa::test::SubmittedJob;
using vexa::test::WaitUntil;

namespace {

QString Recipients(const std::list<CRecipient> &recipients)
{
    QStringList parts;
    for (const CRecipient &r : recipients)
        parts << QString("%1:%2").arg(r.RecipientType).arg(r.RecipientID);
    return parts.join(' ');
}

QString Timings(const std::vector<CEventTiming> &timings)
{
    QStringList parts;
    for (const CEventTiming &t : timings)
        parts << QString("%1/%2/%3/%4")
                     .arg(t.EventID)
                     .arg(t.TimeID)
                     .arg(t.InvokeTime.toString("MM-dd HH:mm:ss"))
                     .arg(t.Status);
    return parts.join(' ');
}

const RECIPIENT_JOB &Body(const SubmittedJob &job)
{
    return std::get<RECIPIENT_JOB>(job.body);
}

// The texts of the jobs, in the order the interface took them.
std::string Messages(const std::vector<SubmittedJob> &jobs)
{
    QStringList texts;
    for (const SubmittedJob &job : jobs)
        texts << Body(job).Message;
    return texts.join(", ").toStdString();
}

// The schedule's send times still pending in memory.
int PendingTimes(const CScheduler &scheduler, int eventID)
{
    std::vector<CEventTiming> timings;
    scheduler.GetEventTimingList(timings);
    return int(std::count_if(timings.begin(), timings.end(), [&](const CEventTiming &t) {
        return t.EventID == eventID && t.Status == CEventTiming::Pending;
    }));
}

int PendingRows()
{
    int count = -1;
    Database::Select(QString::fromLatin1(Database::MainSource),
                     "SELECT COUNT(*) FROM \"ScheduleTiming\" WHERE \"Status\" = 0", {},
                     [&](const QSqlQuery &row) {
                         count = row.value(0).toInt();
                         return false;
                     });
    return count;
}

} // namespace

TEST_P(Scheduler, SchedulesRecipientsAndTimesSurviveARestart)
{
    CScheduler &scheduler = StartScheduler();
    CScheduledEvent once = Once("once", Morning.addDays(3));
    once.Recipients.push_back(CRecipient(CRecipient::Contact, 7)); // listed twice, kept twice
    CScheduledEvent daily;
    daily.EventName = "daily";
    daily.HasRegularInterval = 1;
    daily.StartDateTime = Morning.addDays(1);
    daily.EndDateTime = Morning.addDays(3);
    CScheduledEvent never; // neither flag: stored, no times
    never.EventName = "never";
    ASSERT_EQ(scheduler.AddEvent(once), 0);
    ASSERT_EQ(scheduler.AddEvent(daily), 0);
    ASSERT_EQ(scheduler.AddEvent(never), 0);
    EXPECT_EQ(once.EventID, 1);
    EXPECT_EQ(daily.EventID, 2);
    EXPECT_EQ(never.EventID, 3);

    daily.EventName = "every day";
    daily.DCS = UnicodeTextViaHTTP;
    daily.IntervalType = CScheduledEvent::Weekly;
    daily.EndDateTime = Morning.addDays(14);
    daily.Recipients = {CRecipient(CRecipient::Group, 9)};
    ASSERT_EQ(scheduler.UpdateEvent(2, daily), 0);
    ASSERT_EQ(scheduler.DeleteEvent(3), 0);
    const QString timings = "1/1/06-15 09:30:00/0 2/5/06-13 09:30:00/0 2/6/06-20 09:30:00/0";
    std::vector<CEventTiming> list;
    scheduler.GetEventTimingList(list);
    EXPECT_EQ(Timings(list), timings);

    CScheduler &restarted = StartScheduler();
    std::vector<CScheduledEvent> schedules;
    restarted.GetScheduledEventList(schedules);
    ASSERT_EQ(schedules.size(), 2u);
    EXPECT_EQ(schedules[0].EventName, "once");
    EXPECT_EQ(Recipients(schedules[0].Recipients), "0:4 1:7 1:7");
    EXPECT_EQ(schedules[0].SpecificDateTime, Morning.addDays(3));
    EXPECT_EQ(schedules[0].SenderID, "Shop");
    EXPECT_EQ(schedules[1].EventName, "every day");
    EXPECT_EQ(Recipients(schedules[1].Recipients), "0:9");
    EXPECT_EQ(schedules[1].EndDateTime, Morning.addDays(14));
    EXPECT_EQ(schedules[1].DCS, UnicodeTextViaHTTP);
    EXPECT_EQ(schedules[1].IntervalType, CScheduledEvent::Weekly);
    restarted.GetEventTimingList(list);
    EXPECT_EQ(Timings(list), timings);

    // Counting goes on from the highest IDs in the tables.
    CScheduledEvent next = Once("next", Morning.addDays(5));
    ASSERT_EQ(restarted.AddEvent(next), 0);
    EXPECT_EQ(next.EventID, 3);
    restarted.GetEventTimingList(list);
    EXPECT_EQ(list.back().TimeID, 7);

    CScheduledEvent untouched;
    untouched.EventName = "as it was";
    EXPECT_EQ(restarted.GetEvent(42, untouched), 0);
    EXPECT_EQ(untouched.EventName, "as it was");
    // A schedule deleted meanwhile is not brought back by an update.
    EXPECT_EQ(restarted.UpdateEvent(42, untouched), 0);
    restarted.GetScheduledEventList(schedules);
    EXPECT_EQ(schedules.size(), 3u);
}

TEST_P(Scheduler, DueTimesGoOutOnceInsideTheWindowAndGoneTimesNever)
{
    StartEIManager();
    CResourceHandler::GetInstance()->SetIgnoreDNCScheduler(1);
    CScheduler &scheduler = StartScheduler();
    CScheduledEvent soon = Once("soon", Morning.addSecs(5));
    soon.Message = "Sale on {Date} at {Time}, {Date}!";
    CScheduledEvent later = Once("later", Morning.addSecs(10));
    later.DCS = NormalTextViaHTTP;
    CScheduledEvent gone = Once("gone", Morning.addSecs(-1));
    // Two days ahead of its date: the tags carry the date itself, not the day of sending.
    CScheduledEvent early = Once("early", Morning.addDays(2).addSecs(3));
    early.DaysBeforeSpecificDate = 2;
    early.Message = "{Date} {Time} {Name}";
    for (CScheduledEvent *schedule : {&soon, &later, &gone, &early})
        ASSERT_EQ(scheduler.AddEvent(*schedule), 0);

    scheduler.RunLoopPass();
    const auto modem = Jobs(0);
    ASSERT_EQ(modem.size(), 2u);
    EXPECT_TRUE(Jobs(1).empty());
    EXPECT_EQ(modem[0].header.InterfaceName, "GSMTerminalManager");
    EXPECT_EQ(modem[0].header.JobType, RecipientJobType);
    EXPECT_EQ(modem[0].header.Origin, ScheduledEventOrigin);
    EXPECT_EQ(modem[0].header.IgnoreDNC, 1);
    EXPECT_EQ(modem[0].header.SenderID, "Shop");
    EXPECT_EQ(Body(modem[0]).Message, "Sale on 12/6/2026 at 09:30:05, 12/6/2026!");
    EXPECT_EQ(Body(modem[0]).Recipients,
              std::vector<CRecipient>({{CRecipient::Group, 4}, {CRecipient::Contact, 7}}));
    EXPECT_EQ(Body(modem[1]).Message, "14/6/2026 09:30:03 {Name}");

    // Ten seconds ahead is left for the next pass, four seconds on.
    m_clock.AdvanceSecs(4);
    scheduler.RunLoopPass();
    scheduler.RunLoopPass();
    EXPECT_EQ(Jobs(0).size(), 2u);
    ASSERT_EQ(Jobs(1).size(), 1u);
    EXPECT_EQ(Jobs(1)[0].header.InterfaceName, "HTTPSMS");
    EXPECT_EQ(Body(Jobs(1)[0]).Message, "later");
    EXPECT_EQ(Body(Jobs(1)[0]).DCS, NormalTextViaHTTP);

    scheduler.RunMaintenancePass();
    EXPECT_EQ(PendingRows(), 0);
    for (const CScheduledEvent *schedule : {&soon, &later, &gone, &early})
        EXPECT_EQ(scheduler.GetEventStatus(schedule->EventID), CScheduledEvent::Completed);

    // An updated schedule gets its times again; those already gone are not sent again.
    m_clock.AdvanceSecs(10);
    ASSERT_EQ(scheduler.UpdateEvent(soon.EventID, soon), 0);
    EXPECT_EQ(scheduler.GetEventStatus(soon.EventID), CScheduledEvent::Active);
    scheduler.RunLoopPass();
    EXPECT_EQ(Jobs(0).size(), 2u);
}

// A loop pass may wait for the lists behind another pass or an edit (one that waits on a shared
// database). It judges the times by the clock as it is once it has the lists: by the clock of
// before its wait it would hold back a time now due, or send one the edit made that has gone.
TEST_P(Scheduler, APassThatWaitedForTheListsJudgesByTheClockAfterItsWait)
{
    StartEIManager();
    CScheduler &scheduler = StartScheduler();
    CScheduledEvent first = Once("first", Morning.addSecs(1));
    CScheduledEvent next = Once("next", Morning.addSecs(FireWindowSeconds + 2));
    ASSERT_EQ(scheduler.AddEvent(first), 0);
    ASSERT_EQ(scheduler.AddEvent(next), 0);
    RecordingInterface &modems = *m_kinds.Built(0);
    modems.holdSubmit = true; // the first pass keeps the lists while it hands "first" on
    std::thread holding([&] { scheduler.RunLoopPass(); });
    const bool handing = WaitUntil([&] { return modems.inSubmit.load(); });
    std::atomic<int> waitingThread{0};
    std::thread waiting([&] {
        waitingThread = vexa::test::ThisThreadId();
        scheduler.RunLoopPass();
    });
    const bool blocked = handing && WaitUntil([&] { return waitingThread != 0; })
                         && vexa::test::WaitUntilBlocked(waitingThread);
    m_clock.AdvanceSecs(5); // "next" is due now, but was not when the second pass began
    modems.holdSubmit = false;
    holding.join();
    waiting.join();
    ASSERT_TRUE(handing && blocked);
    const auto jobs = Jobs(0);
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(Body(jobs[0]).Message, "first");
    EXPECT_EQ(Body(jobs[1]).Message, "next");
}

// The scheduler starts seconds before the modems: a time that falls due in between waits for
// them and goes out once; a time that went by before the program started is still passed over.
TEST_P(Scheduler, ATimeDueBeforeTheInterfaceManagerStartsWaitsForItAndGoesOutOnce)
{
    CResourceHandler::GetInstance()->GetDebugTool().SetOn(1);
    CScheduler &scheduler = StartScheduler();
    CScheduledEvent soon = Once("soon", Morning.addSecs(5));
    CScheduledEvent gone = Once("gone", Morning.addSecs(-60));
    ASSERT_EQ(scheduler.AddEvent(soon), 0);
    ASSERT_EQ(scheduler.AddEvent(gone), 0);
    scheduler.RunLoopPass();
    m_clock.AdvanceSecs(4);
    scheduler.RunLoopPass();
    EXPECT_EQ(PendingTimes(scheduler, soon.EventID), 1) << "due, but waits for the interfaces";
    EXPECT_EQ(PendingTimes(scheduler, gone.EventID), 0);

    m_clock.AdvanceSecs(30); // the modems take their time: the send time has gone by
    StartEIManager();
    scheduler.RunLoopPass();
    scheduler.RunLoopPass();
    ASSERT_EQ(Jobs(0).size(), 1u);
    EXPECT_EQ(Body(Jobs(0)[0]).Message, "soon");
    EXPECT_EQ(PendingRows(), 1) << "the sent time is recorded at once; the gone one by the "
                                   "maintenance pass";
    const QByteArray log = m_folder.DebugLog();
    EXPECT_EQ(log.count("send time(s) passed over"), 1);
    EXPECT_TRUE(log.contains("ATTENTION: Schedule \"gone\": 1 send time(s) passed over"));
}

// While this program may not send (its database lock's checks went unanswered for the permit's
// term), the interfaces refuse every job. A send time that falls due then must not be passed over:
// it goes out once, when the permit is renewed, also when the program was stopped and started
// again while it waited; a time that went out before the lapse is not sent again.
TEST_P(Scheduler, ATimeDueWhileThePermitHasLapsedGoesOutOnceWhenItIsRenewed)
{
    vexa::test::PermitLapse permit;
    StartEIManager();
    CScheduler *scheduler = &StartScheduler();
    CScheduledEvent before = Once("before", Morning.addSecs(5));
    CScheduledEvent during = Once("during", Morning.addSecs(20));
    CScheduledEvent overStop = Once("over a stop", Morning.addSecs(60));
    for (CScheduledEvent *schedule : {&before, &during, &overStop})
        ASSERT_EQ(scheduler->AddEvent(*schedule), 0);
    scheduler->RunLoopPass();
    ASSERT_EQ(Messages(Jobs(0)), "before");

    permit.Lapse();
    for (int pass = 0; pass < 3; ++pass) { // "during" falls due at the second and goes by
        m_clock.AdvanceSecs(8);
        scheduler->RunLoopPass();
    }
    scheduler->RunMaintenancePass();
    EXPECT_EQ(Messages(Jobs(0)), "before");
    EXPECT_EQ(PendingTimes(*scheduler, during.EventID), 1);
    permit.Renew();
    scheduler->RunLoopPass();
    scheduler->RunLoopPass();
    EXPECT_EQ(Messages(Jobs(0)), "before, during");

    // Lapsed again: "over a stop" falls due, and the program stops and starts after its time.
    permit.Lapse();
    m_clock.Set(Morning.addSecs(55));
    scheduler->RunLoopPass();
    m_clock.Set(Morning.addSecs(90));
    scheduler = &StartScheduler();
    scheduler->RunLoopPass();
    EXPECT_EQ(Messages(Jobs(0)), "before, during");
    permit.Renew();
    scheduler->RunLoopPass();
    scheduler->RunLoopPass();
    EXPECT_EQ(Messages(Jobs(0)), "before, during, over a stop");
    scheduler->RunMaintenancePass();
    EXPECT_EQ(PendingRows(), 0);
}

// Once another program has taken the database over, the send times are that program's: this one
// sends none and marks none done, not even one that went by before it could send.
TEST_P(Scheduler, AProgramWhoseDatabaseWasTakenOverMarksNoTimeDone)
{
    vexa::test::PermitLapse permit;
    StartEIManager();
    CScheduler &scheduler = StartScheduler();
    CScheduledEvent gone = Once("gone", Morning.addSecs(-60));
    CScheduledEvent due = Once("due", Morning.addSecs(5));
    ASSERT_EQ(scheduler.AddEvent(gone), 0);
    ASSERT_EQ(scheduler.AddEvent(due), 0);
    permit.End();
    scheduler.RunLoopPass();
    m_clock.AdvanceSecs(60);
    scheduler.RunLoopPass();
    scheduler.RunMaintenancePass();
    EXPECT_TRUE(Jobs(0).empty());
    EXPECT_EQ(PendingRows(), 2);
}

// A send time counts as sent only in the write that hands its job over: a refused job, or a
// job whose time cannot be recorded, leaves the time pending (the job's own writes undone with
// it), and the next pass inside the window tries again.
TEST_P(Scheduler, ASendTimeIsDoneOnlyInTheTransactionThatTakesItsJob)
{
    CResourceHandler::GetInstance()->GetDebugTool().SetOn(1);
    const QString main = QString::fromLatin1(Database::MainSource);
    StartEIManager();
    QueueJobsInTable();
    CScheduler &scheduler = StartScheduler();
    RecordingInterface &modems = *m_kinds.Built(0);
    CScheduledEvent first = Once("first", Morning.addSecs(5));
    CScheduledEvent second = Once("second", Morning.addSecs(25));
    ASSERT_EQ(scheduler.AddEvent(first), 0);
    ASSERT_EQ(scheduler.AddEvent(second), 0);
    scheduler.RunLoopPass();
    EXPECT_EQ(QueuedJobs(), 1);
    EXPECT_EQ(PendingRows(), 1) << "marked in the same write, no maintenance pass needed";

    m_clock.AdvanceSecs(20);
    modems.submitCode = CEIManager::InterfaceNotFound;
    scheduler.RunLoopPass();
    EXPECT_EQ(PendingTimes(scheduler, second.EventID), 1) << "refused: still pending";
    modems.submitCode = 0;
    ASSERT_TRUE(vexa::test::RefuseRowChanges(main, "ScheduleTiming", "UPDATE", "1 = 1"));
    m_clock.AdvanceSecs(4);
    scheduler.RunLoopPass();
    EXPECT_EQ(PendingTimes(scheduler, second.EventID), 1) << "not recorded: still pending";
    EXPECT_EQ(QueuedJobs(), 1) << "the job's write went with it";
    EXPECT_EQ(PendingRows(), 1);

    m_clock.AdvanceSecs(10); // out of its window now
    scheduler.RunLoopPass();
    EXPECT_EQ(PendingTimes(scheduler, second.EventID), 0);
    EXPECT_EQ(QueuedJobs(), 1);
    EXPECT_TRUE(m_folder.DebugLog().contains(
        "ATTENTION: Schedule \"second\": 1 send time(s) passed over unsent (2026-06-12 09:30:25): "
        "they went by while nothing was sending"));
}

// Times that went by while the program was down are not sent late, but the shop must be able to
// see that they were missed: one line per schedule, not one per time.
TEST_P(Scheduler, TimesMissedWhileTheProgramWasDownAreLoggedOncePerSchedule)
{
    CResourceHandler::GetInstance()->GetDebugTool().SetOn(1);
    StartEIManager();
    CScheduler &scheduler = StartScheduler();
    CScheduledEvent daily;
    daily.EventName = "daily";
    daily.HasRegularInterval = 1;
    daily.StartDateTime = Morning.addDays(-3).addSecs(-600);
    daily.EndDateTime = Morning.addDays(1);
    CScheduledEvent gone = Once("gone", Morning.addSecs(-60));
    ASSERT_EQ(scheduler.AddEvent(daily), 0);
    ASSERT_EQ(scheduler.AddEvent(gone), 0);
    scheduler.RunLoopPass();
    scheduler.RunLoopPass();
    EXPECT_TRUE(Jobs(0).empty());
    const QByteArray log = m_folder.DebugLog();
    EXPECT_EQ(log.count("send time(s) passed over"), 2);
    EXPECT_TRUE(log.contains("ATTENTION: Schedule \"daily\": 4 send time(s) passed over unsent "
                             "(2026-06-09 09:20:00 to 2026-06-12 09:20:00): they went by while "
                             "nothing was sending"));
    EXPECT_TRUE(log.contains("ATTENTION: Schedule \"gone\": 1 send time(s) passed over unsent "
                             "(2026-06-12 09:29:00)"));
}

// A recipient the send paths skip as not subscribed (off, or unset under a "do not subscribe"
// default) gets nothing; when the time comes the shop must find why: one line per number, naming
// the schedule and the contact, and none while the Scheduler page ignores subscriptions.
TEST_P(Scheduler, NumbersLeftOutAsNotSubscribedAreLoggedWhenTheTimeComes)
{
    CResourceHandler *handler = CResourceHandler::GetInstance();
    handler->GetDebugTool().SetOn(1);
    StartAddressBook().SetDefaultSMSSubscribe(1);
    const long ann = AddSubscriber("Ann", "+6591110001", true);
    const long bob = AddSubscriber("Bob", "+6591110002", std::nullopt);
    const long cid = AddSubscriber("Cid", "+6591110003", false);
    StartEIManager();
    CScheduler &scheduler = StartScheduler();
    const std::list<CRecipient> all{CRecipient(CRecipient::Contact, ann),
                                    CRecipient(CRecipient::Contact, bob),
                                    CRecipient(CRecipient::Contact, cid)};
    CScheduledEvent rent = Once("Rent", Morning.addSecs(5));
    CScheduledEvent fees = Once("Fees", Morning.addSecs(25));
    rent.Recipients = fees.Recipients = all;
    ASSERT_EQ(scheduler.AddEvent(rent), 0);
    ASSERT_EQ(scheduler.AddEvent(fees), 0);

    scheduler.RunLoopPass();
    handler->SetIgnoreDNCScheduler(1);
    m_clock.AdvanceSecs(20);
    scheduler.RunLoopPass();
    ASSERT_EQ(Jobs(0).size(), 2u) << "both go out; the interfaces leave the numbers out";
    // In the order the job reaches them: a run of contacts goes out last first.
    EXPECT_EQ(NotSubscribedLines().join('\n').toStdString(),
              "ATTENTION: Schedule \"Rent\": +6591110003 (Cid) left out, not subscribed to SMS\n"
              "ATTENTION: Schedule \"Rent\": +6591110002 (Bob) left out, not subscribed to SMS");
}

TEST_P(Scheduler, TheThreadsSendAndRecordWithoutBeingAsked)
{
    StartEIManager();
    CScheduler &scheduler = StartScheduler(true);
    CScheduledEvent soon = Once("soon", Morning.addSecs(5));
    ASSERT_EQ(scheduler.AddEvent(soon), 0);
    ASSERT_TRUE(WaitUntil([&] { return Jobs(0).size() == 1; }, std::chrono::seconds(20)));
    ASSERT_TRUE(WaitUntil([&] { return PendingRows() == 0; }, std::chrono::seconds(20)));
    ASSERT_TRUE(WaitUntil([&] { return scheduler.GetEventStatus(soon.EventID) == 1; },
                          std::chrono::seconds(20)));
    EXPECT_EQ(Jobs(0).size(), 1u);
}

TEST_P(Scheduler, SummariesAreSortedAndFilteredForTheScheduleList)
{
    CScheduler &scheduler = StartScheduler();
    const QDateTime march1(QDate(2027, 3, 1), QTime(10, 0));
    CScheduledEvent a = Once("beta", march1);
    a.HasRegularInterval = 1; // pending on 1 March and 5 March
    a.StartDateTime = march1.addDays(4);
    a.EndDateTime = march1.addDays(4);
    CScheduledEvent b; // nothing pending
    b.EventName = "Alpha";
    CScheduledEvent c = Once("alpha", march1);
    for (CScheduledEvent *schedule : {&a, &b, &c})
        ASSERT_EQ(scheduler.AddEvent(*schedule), 0);
    scheduler.RunMaintenancePass();

    QDateTime latest;
    scheduler.GetLatestPendingTime(a.EventID, latest);
    EXPECT_EQ(latest, march1.addDays(4));
    scheduler.GetLatestPendingTime(b.EventID, latest);
    EXPECT_FALSE(latest.isValid());

    auto names = [&](quint8 byTime, quint8 active, quint8 completed) {
        std::vector<CEventSummary> summaries;
        scheduler.GetEventSummaries(summaries, byTime, active, completed);
        QStringList list;
        for (const CEventSummary &s : summaries)
            list << s.EventName;
        return list.join(' ');
    };
    EXPECT_EQ(names(1, 1, 1), "alpha beta Alpha");
    EXPECT_EQ(names(0, 1, 1), "Alpha alpha beta");
    EXPECT_EQ(names(0, 0, 1), "Alpha");
    EXPECT_EQ(names(0, 1, 0), "alpha beta");
    EXPECT_EQ(names(0, 0, 0), "");
}

TEST_P(Scheduler, CalendarSettingsAreReadAtStartAndWrittenAtOnce)
{
    m_folder.WriteFile("Scheduler.ini", "[Calendar]\nShowAppt=0\n");
    CScheduler &scheduler = StartScheduler();
    EXPECT_EQ(scheduler.GetShowAppt(), 0);
    EXPECT_EQ(scheduler.GetShowActiveSMS(), 1);
    EXPECT_EQ(scheduler.GetShowCompletedSMS(), 1);
    scheduler.SetShowCompletedSMS(0);
    EXPECT_EQ(scheduler.GetShowCompletedSMS(), 0);
    EXPECT_EQ(CConfigManager("Scheduler.ini").Int("Calendar", "ShowCompletedSMS", 1), 0);
}

TEST_P(Scheduler, AFailedWriteLeavesNeitherHalfAScheduleNorAChangedList)
{
    CScheduler &scheduler = StartScheduler();
    CScheduledEvent kept = Once("kept", Morning.addDays(1));
    ASSERT_EQ(scheduler.AddEvent(kept), 0);
    const QString source = QString::fromLatin1(Database::MainSource);
    {
        auto databaseLock = CResourceHandler::GetInstance()->LockDatabase();
        ASSERT_TRUE(Database::Exec(source, "DROP TABLE \"ScheduleTiming\""));
    }
    CScheduledEvent lost = Once("lost", Morning.addDays(2));
    EXPECT_EQ(scheduler.AddEvent(lost), CScheduler::DatabaseFailed);
    EXPECT_EQ(lost.EventID, 0);
    kept.EventName = "renamed";
    EXPECT_EQ(scheduler.UpdateEvent(kept.EventID, kept), CScheduler::DatabaseFailed);
    EXPECT_EQ(scheduler.DeleteEvent(kept.EventID), CScheduler::DatabaseFailed);

    std::vector<CScheduledEvent> schedules;
    scheduler.GetScheduledEventList(schedules);
    ASSERT_EQ(schedules.size(), 1u);
    EXPECT_EQ(schedules[0].EventName, "kept");
    int rows = -1;
    Database::Select(source, "SELECT COUNT(*) FROM \"Schedule\"", {}, [&](const QSqlQuery &row) {
        rows = row.value(0).toInt();
        return false;
    });
    EXPECT_EQ(rows, 1); // the failed add left no [Schedule] row behind
}

TEST_P(Scheduler, CleanUpStopsBothThreadsBeforeTheTemplateEditorGoes)
{
    CResourceHandler::GetInstance()->GetDebugTool().SetOn(1);
    CScheduler &scheduler = StartScheduler(true);
    ASSERT_NE(scheduler.GetTemplateEditor(), nullptr);
    scheduler.CleanUp();
    EXPECT_EQ(scheduler.GetTemplateEditor(), nullptr);
    QByteArray log;
    for (const QString &name :
         QDir(m_folder.Path()).entryList({"VexaDebug*.txt"}, QDir::Files, QDir::Name))
        log += m_folder.ReadFile(name);
    const auto loop = log.indexOf("Scheduler Loop Thread exited");
    const auto maintenance = log.indexOf("Scheduler Maintenance Thread exited");
    const auto editor = log.indexOf("Template Editor CleanUp Completed");
    EXPECT_GE(loop, 0);
    EXPECT_GE(maintenance, 0);
    EXPECT_GT(editor, std::max(loop, maintenance));
}

TEST_F(SchedulerTest, AnUnreachableDatabaseStopsTheStartWith303AndTellsTheUser)
{
    m_folder.WriteFile("General.ini", "[Database]\nVexaMainDriver=QNOSUCHDRIVER\n");
    Database::ReloadConfig();
    vexa::platform::RecordingNotifier notices;
    vexa::platform::Notifier::Install(&notices);
    CScheduler scheduler;
    EXPECT_EQ(scheduler.Init(), CScheduler::DatabaseFailed);
    EXPECT_EQ(notices.Notices().size(), 1u);
    EXPECT_EQ(scheduler.GetTemplateEditor(), nullptr);
    scheduler.CleanUp(); // after a failed start: nothing to stop, nothing to free
    vexa::platform::Notifier::Install(nullptr);
    m_folder.WriteFile("General.ini", "");
    Database::ReloadConfig();
}

// A send time is taken with a conditional update in the write that queues its job: a second
// scheduler on the same database (one that loaded the time before it went out) finds it taken and
// sends nothing.
TEST_P(Scheduler, ASendTimeIsTakenOnceBySchedulersSharingTheDatabase)
{
    CScheduler &scheduler = StartScheduler();
    CScheduledEvent soon = Once("soon", Morning.addSecs(5));
    ASSERT_EQ(scheduler.AddEvent(soon), 0);
    CScheduler other;
    ASSERT_EQ(other.Init(), 0);
    other.StopThreads();
    StartEIManager();

    m_clock.AdvanceSecs(5);
    scheduler.RunLoopPass();
    other.RunLoopPass();
    EXPECT_EQ(Jobs(0).size(), 1u);
    EXPECT_FALSE(m_folder.DebugLog().contains("passed over unsent"));
    other.CleanUp();
}
