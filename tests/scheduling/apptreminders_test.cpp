// Reminders go to patients and customers: one sent a day early, twice, to someone who cancelled,
// or never, is what they notice. These tests drive the manager's passes with the injected clock on
// real tables, a real address book and a real external interface manager whose interfaces record
// the jobs.
#include "apptfixture.h"

#include "core/resourcehandler.h"
#include "platform/database.h"
#include "scheduling/apptdue.h"
#include "support/waituntil.h"

#include <QDir>
#include <gtest/gtest.h>
#include <thread>

namespace vexa::test {
namespace {

// Every case here falls in June 2026. Seconds default to zero so that passes one or ten seconds
// apart can be written briefly.
QDateTime At(int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(2026, 6, day), QTime(hour, minute, second));
}

// The fixture's people: Ann, Bob, Cid, Dee and Eve, numbers ending 1 to 5; "All" holds Ann, Bob
// and Cid, "Pair" Ann and Bob, "Solo" Cid.
struct People
{
    // These are the IDs that AddContact and AddGroup return. They are filled in before any case's
    // setup runs.
    long ann, bob, cid, dee, eve;
    long all, pair, solo;
};

// These numbers appear verbatim in the expected job texts, in the "message: numbers" form.
const QString A = "+6591000001", B = "+6591000002", C = "+6591000003", D = "+6591000004",
              E = "+6591000005";

using Action = std::function<void(CApptBkManager &, int apptID)>;

struct Pass
{
    // The clock is set to this time before the pass's action and its ProcessReminders call.
    QDateTime at;
    // Only the jobs added by this pass are compared, so an empty list asserts that nothing went
    // out.
    QStringList sent; // the jobs of this pass, "message: numbers"
    // This runs after the clock is set and before the pass, so a reply or edit it makes is seen by
    // that same pass.
    Action before = {};
};

struct ReminderCase
{
    const char *name;
    // The policy is applied with SetSendSubsequentReminder before the appointment is added.
    quint8 policy;
    // The setup may be null. It runs after the default "All" recipient is set, so it can replace
    // the recipients.
    std::function<void(CApptItem &, const People &)> setup;
    QDateTime created;
    std::vector<Pass> passes;
};

// The action stores one reply from the given number against the case's appointment only. A failing
// ASSERT_EQ ends just this lambda but still fails the test.
Action Reply(const QString &number, quint8 response, const QDateTime &when)
{
    return [=](CApptBkManager &appts, int apptID) {
        CApptResponseItem reply;
        reply.SenderNumber = number;
        reply.Response = response;
        reply.RcvDate = when;
        ASSERT_EQ(appts.StoreResponses(reply, {apptID}), 0);
    };
}

// The two actions run in the order given, so nested Both calls store replies in sequence, such as
// a confirm followed by a later cancel.
Action Both(Action first, Action second)
{
    return [=](CApptBkManager &appts, int apptID) {
        first(appts, apptID);
        second(appts, apptID);
    };
}

// Reminder 2 one day before, at 09:30 too.
void WithSecond(CApptItem &appt)
{
    appt.IsSecondSMS = 1;
    appt.SecondNum = 1;
    // With 09:30 on the day before, reminder 2 is due on the 19th at the same time of day as
    // reminder 1 on the 18th.
    appt.SecondPreferHour = 9;
    appt.SecondPreferMinute = 30;
}

// This is the expected text when, of the group, only Ann is still confirmed at reminder 2.
const QString Confirmed = "second: " + A;
constexpr quint8 ConfirmReply = CApptResponseItem::Confirm;
constexpr quint8 CancelReply = CApptResponseItem::Cancel;

// The appointment: 20 June 2026 at 10:00, reminder 1 two days before at 09:30, to "All".
const ReminderCase ReminderCases[] = {
    {"CreatedTwoDaysAheadWaitsForThePreferredTimeThenSendsOnce",
     RemindEveryone,
     nullptr,
     At(18, 9, 0),
     {{At(18, 9, 0), {}},
      {At(18, 9, 29, 59), {}},
      {At(18, 9, 30), {"first: " + A + ", " + B + ", " + C}},
      {At(18, 9, 30, 10), {}},
      {At(19, 12, 0), {}}}},
    {"CreatedTheDayAfterItsReminderDaySendsAtOnceOnePerPass",
     RemindEveryone,
     [](CApptItem &appt, const People &) { WithSecond(appt); },
     At(19, 10, 0),
     {{At(19, 10, 0), {"first: " + A + ", " + B + ", " + C}},
      {At(19, 10, 0, 10), {"second: " + A + ", " + B + ", " + C}},
      {At(19, 10, 0, 20), {}}}},
    {"ADisabledFirstLetsTheSecondGoAndTheThirdWaitsBehindIt",
     RemindEveryone,
     [](CApptItem &appt, const People &) {
         // With reminder 1 off and creation at 10:00 on the 19th, reminder 2 (09:30 that day) is
         // already past and goes first. The third reminder is also past but goes out only at the
         // next pass.
         appt.IsFirstSMS = 0;
         WithSecond(appt);
         appt.IsThirdSMS = 1;
         appt.ThirdNum = 3;
     },
     At(19, 10, 0),
     {{At(19, 10, 0), {"second: " + A + ", " + B + ", " + C}},
      {At(19, 10, 0, 10), {"third: " + A + ", " + B + ", " + C}},
      {At(19, 10, 0, 20), {}}}},
    {"AReminderOfAWeekIsDueSevenCalendarDaysBefore",
     RemindEveryone,
     [](CApptItem &appt, const People &) {
         // One week before the 20th makes reminder 1 due on the 13th at 09:30. A pass late on the
         // 12th therefore sends nothing.
         appt.FirstNum = 1;
         appt.FirstDateType = CApptItem::Weeks;
     },
     At(12, 9, 0),
     {{At(12, 23, 59), {}}, {At(13, 9, 30), {"first: " + A + ", " + B + ", " + C}}}},
    {"AnAppointmentThatHasBegunGetsNoReminder",
     RemindEveryone,
     nullptr,
     At(20, 10, 0),
     {{At(20, 10, 0), {}}, {At(21, 9, 30), {}}}},
    {"EveryoneGetsTheSecondWhateverTheyAnswered",
     RemindEveryone,
     [](CApptItem &appt, const People &) { WithSecond(appt); },
     At(18, 9, 0),
     {{At(18, 9, 30), {"first: " + A + ", " + B + ", " + C}},
      {At(19, 9, 30),
       {"second: " + A + ", " + B + ", " + C},
       Both(Reply(A, ConfirmReply, At(18, 10, 0)), Reply(B, CancelReply, At(18, 10, 0)))}}},
    {"ConfirmedOnlyGetTheSecondAndALaterCancelCounts",
     RemindConfirmedOnly,
     [](CApptItem &appt, const People &) { WithSecond(appt); },
     At(18, 9, 0),
     {{At(18, 9, 30), {"first: " + A + ", " + B + ", " + C}},
      {At(19, 9, 30),
       {Confirmed},
       Both(Both(Reply(A, ConfirmReply, At(18, 10, 0)), Reply(B, ConfirmReply, At(18, 10, 0))),
            Reply(B, CancelReply, At(18, 11, 0)))}}},
    {"ConfirmedOnlyWaitsForAConfirmationThenGoesLate",
     RemindConfirmedOnly,
     [](CApptItem &appt, const People &) { WithSecond(appt); },
     At(18, 9, 0),
     {{At(18, 9, 30), {"first: " + A + ", " + B + ", " + C}},
      {At(19, 9, 30), {}},
      {At(19, 11, 0), {}, Reply(B, CancelReply, At(19, 10, 0))},
      {At(19, 12, 0), {"second: " + C}, Reply(C, ConfirmReply, At(19, 11, 30))},
      {At(19, 12, 0, 10), {}}}},
    {"ConfirmedOnlyNeverSendsOnceTheAppointmentBegan",
     RemindConfirmedOnly,
     [](CApptItem &appt, const People &) { WithSecond(appt); },
     At(18, 9, 0),
     {{At(18, 9, 30), {"first: " + A + ", " + B + ", " + C}},
      {At(20, 10, 0), {}, Reply(A, ConfirmReply, At(20, 9, 59))}}},
    {"UnansweredOnlySkipsBothConfirmedAndCancelled",
     RemindUnansweredOnly,
     [](CApptItem &appt, const People &) { WithSecond(appt); },
     At(18, 9, 0),
     {{At(18, 9, 30), {"first: " + A + ", " + B + ", " + C}},
      {At(19, 9, 30),
       {"second: " + C},
       Both(Reply(A, CancelReply, At(18, 10, 0)), Reply(B, ConfirmReply, At(18, 10, 0)))}}},
    {"AGroupAndAContactSharingANumberGetOneSMS",
     RemindEveryone,
     [](CApptItem &appt, const People &p) {
         // The group "Pair" holds Ann and Bob, who are also listed as contacts. The expected
         // "first: A, B" shows that each number is sent once.
         appt.Recipients
             = {CRecipient(CRecipient::Group, p.pair), CRecipient(CRecipient::Contact, p.ann),
                CRecipient(CRecipient::Contact, p.bob)};
     },
     At(18, 9, 30),
     {{At(18, 9, 30), {"first: " + A + ", " + B}}}},
    {"ConsecutiveContactsComeOutReversed",
     RemindEveryone,
     [](CApptItem &appt, const People &p) {
         // The expected order is B, A, C, E, D. Each run of consecutive contacts is reversed (Ann,
         // Bob becomes Bob, Ann; Dee, Eve becomes Eve, Dee), while the group's member stays in its
         // place between them.
         appt.Recipients
             = {CRecipient(CRecipient::Contact, p.ann), CRecipient(CRecipient::Contact, p.bob),
                CRecipient(CRecipient::Group, p.solo), CRecipient(CRecipient::Contact, p.dee),
                CRecipient(CRecipient::Contact, p.eve)};
     },
     At(18, 9, 30),
     {{At(18, 9, 30), {"first: " + B + ", " + A + ", " + C + ", " + E + ", " + D}}}},
    {"NobodyToSendToKeepsTheReminderPendingUntilSomeoneIs",
     RemindEveryone,
     [](CApptItem &appt, const People &) {
         // Contact 999 and recipient type 7 yield no number, so the first pass sends nothing and
         // leaves reminder 1 pending for the edit made at the next pass.
         appt.Recipients = {CRecipient(CRecipient::Contact, 999), CRecipient(7, 1)};
     },
     At(18, 9, 30),
     {{At(18, 9, 30), {}},
      {At(18, 9, 40),
       {"first: " + D},
       [](CApptBkManager &appts, int apptID) {
           // GetAppointment returns 1 when it finds the appointment. The edited copy is written
           // back with UpdateAppointment, which returns 0 on success, and contact 4 then receives
           // the expected Dee number.
           CApptItem changed;
           ASSERT_EQ(appts.GetAppointment(apptID, changed), 1);
           changed.Recipients = {CRecipient(CRecipient::Contact, 4)};
           ASSERT_EQ(appts.UpdateAppointment(apptID, changed), 0);
       }}}},
};

class ReminderCaseTest : public ApptBkFixture,
                         public ::testing::WithParamInterface<std::tuple<ReminderCase, Backend>>
{
protected:
    // The backend comes from the second element of the parameter tuple, so each case runs once per
    // backend.
    void SetUp() override { Begin(std::get<1>(GetParam())); }
};

TEST_P(ReminderCaseTest, SendsWhatIsDueInEachPass)
{
    const ReminderCase &c = std::get<0>(GetParam());
    People p{};
    p.ann = AddContact("Ann", A);
    p.bob = AddContact("Bob", B);
    p.cid = AddContact("Cid", C);
    p.dee = AddContact("Dee", D);
    p.eve = AddContact("Eve", E);
    // These groups match the membership that the People comment relies on. Contacts are added
    // first so that their IDs exist.
    p.all = AddGroup("All", {p.ann, p.bob, p.cid});
    p.pair = AddGroup("Pair", {p.ann, p.bob});
    p.solo = AddGroup("Solo", {p.cid});
    // The external interface manager starts before any pass, so the first pass can already hand
    // over jobs.
    StartEIManager();
    CApptBkManager &appts = StartAppts();
    appts.SetSendSubsequentReminder(c.policy);

    // The clock is set before the appointment is built and added, so anything those calls read as
    // the current time is the case's creation time.
    m_clock.Set(c.created);
    CApptItem appt = Appt("Checkup", QDate(2026, 6, 20));
    appt.Recipients = {CRecipient(CRecipient::Group, p.all)};
    if (c.setup)
        c.setup(appt, p);
    // The appointment's ApptID, as filled by this add, is what the pass actions receive.
    ASSERT_EQ(appts.AddAppointment(appt), 0);

    // This counts the jobs already compared, so each pass checks only the jobs it added itself.
    qsizetype seen = 0;
    for (const Pass &pass : c.passes) {
        m_clock.Set(pass.at);
        if (pass.before)
            pass.before(appts, appt.ApptID);
        appts.ProcessReminders();
        const QStringList all = SentTexts();
        // The failure message names the pass's time, which tells apart the passes of a case.
        EXPECT_EQ(all.mid(seen), pass.sent) << pass.at.toString(Qt::ISODate).toStdString();
        seen = all.size();
    }
}

INSTANTIATE_TEST_SUITE_P(Appointments, ReminderCaseTest,
                         ::testing::Combine(::testing::ValuesIn(ReminderCases),
                                            ::testing::Values(Backend::Sqlite,
                                                              Backend::PostgreSql)),
                         [](const auto &info) {
                             // A parameterised test name has to be unique. The case name plus a
                             // backend suffix gives, for example, "...SendsOnce_Sqlite".
                             return std::string(std::get<0>(info.param).name)
                                    + (std::get<1>(info.param) == Backend::Sqlite ? "_Sqlite"
                                                                                  : "_PostgreSql");
                         });

class ReminderTest : public ApptBkTest
{
protected:
    void SetUp() override
    {
        ApptBkTest::SetUp();
        // Ann is added only when the base SetUp neither skipped the test nor hit a fatal failure.
        if (!IsSkipped() && !HasFatalFailure())
            m_ann = AddContact("Ann", A);
    }
    CApptItem DueNow(const QString &name)
    {
        // The clock is set to 09:00 on the 19th. Reminder 1's default time, 09:30 two days before
        // the 20th, has then passed, so the appointment is due at once.
        m_clock.Set(At(19, 9, 0));
        CApptItem appt = Appt(name, QDate(2026, 6, 20));
        appt.Recipients = {CRecipient(CRecipient::Contact, m_ann)};
        return appt;
    }
    // This stays zero until SetUp adds Ann.
    long m_ann = 0;
};

TEST_P(ReminderTest, JobsCarryTheRouteSenderPriorityAndSubscriptionSetting)
{
    // The switch is set before the managers start. Every job is expected to carry it as IgnoreDNC
    // 1.
    CResourceHandler::GetInstance()->SetIgnoreDNCApptBk(1);
    StartEIManager();
    CApptBkManager &appts = StartAppts();
    // Each row pairs a priority and a DCS with the interface its job reaches (an index into Jobs)
    // and the job priority expected on that interface.
    struct
    {
        quint8 priority, dcs;
        int builtIndex; // 0 the modems, 1 the HTTP gateway
        int jobPriority;
    } const cases[] = {{CApptItem::Low, 0, 0, NormalPriority},
                       {CApptItem::Medium, 2, 0, NormalPriority},
                       {CApptItem::High, 3, 1, HighPriority},
                       {CApptItem::VeryHigh, 4, 1, HighPriority},
                       {7, 1, 0, NormalPriority}};
    for (const auto &c : cases) {
        // The name includes the priority so that each row adds its own appointment.
        CApptItem appt = DueNow(QString("P%1").arg(c.priority));
        appt.Priority = c.priority;
        appt.DCS1 = c.dcs;
        ASSERT_EQ(appts.AddAppointment(appt), 0);
        appts.ProcessReminders();
        // The newest job on the expected interface is the one from this row, since each row runs
        // one pass.
        const auto jobs = Jobs(c.builtIndex);
        ASSERT_FALSE(jobs.empty());
        const SubmittedJob &job = jobs.back();
        EXPECT_EQ(job.header.JobType, SMSJobType);
        EXPECT_EQ(job.header.Origin, AppointmentOrigin);
        EXPECT_EQ(job.header.IgnoreDNC, 1);
        EXPECT_EQ(job.header.SenderID, "Clinic");
        // The submit time is the injected clock's 09:00, not wall-clock time.
        EXPECT_EQ(job.header.SubmitTime, At(19, 9, 0));
        const auto &body = std::get<SMS_JOB>(job.body);
        EXPECT_EQ(body.DCS, c.dcs);
        EXPECT_EQ(body.Priority, c.jobPriority) << int(c.priority);
        EXPECT_EQ(body.Numbers, QStringList{A});
        EXPECT_EQ(body.JobID, 0);
        EXPECT_TRUE(body.Requester.isEmpty());
    }
    // The total on both interfaces equals the number of rows, so no row produced an extra job or a
    // job on both interfaces.
    EXPECT_EQ(Jobs(0).size() + Jobs(1).size(), std::size(cases));
}

// As for schedules: a recipient the send paths skip as not subscribed leaves a line naming the
// appointment when its reminder goes out, once: a second manager on the same database that finds
// the reminder taken sends nothing and says nothing.
TEST_P(ReminderTest, NumbersLeftOutAsNotSubscribedAreLoggedWhenTheReminderGoesOut)
{
    // The debug log is switched on so the not-subscribed line is written at all.
    CResourceHandler::GetInstance()->GetDebugTool().SetOn(1);
    m_addressBook->SetDefaultSMSSubscribe(1);
    // Ann is explicitly subscribed. Bob's subscription stays unset, and he is the one the expected
    // line names.
    ASSERT_EQ(m_addressBook->SetSubscriptionByMobile(A, true), 0);
    const long bob = AddContact("Bob", B); // subscription unset, as an imported contact's
    CApptBkManager &appts = StartAppts();
    CApptItem appt = DueNow("Checkup");
    appt.Recipients.push_back(CRecipient(CRecipient::Contact, bob));
    ASSERT_EQ(appts.AddAppointment(appt), 0);
    // A second manager is started, so it loads the appointment while it is still pending, and is
    // then stopped before any pass.
    CApptBkManager other;
    ASSERT_EQ(other.Start(), 0);
    other.Stop();
    // The interface manager starts only after both managers hold the pending reminder, so nothing
    // goes out before the explicit passes.
    StartEIManager();
    appts.ProcessReminders();
    other.ProcessReminders();
    // Exactly one job and exactly one line show that the second manager neither sent nor logged
    // anything.
    ASSERT_EQ(Jobs(0).size(), 1u);
    EXPECT_EQ(NotSubscribedLines().join('\n').toStdString(),
              "ATTENTION: Appointment \"Checkup\": +6591000002 (Bob) left out, not subscribed "
              "to SMS");
}

// A reminder is taken with a conditional update in the write that queues its job: a second
// manager on the same database, which loaded the appointment before the reminder went out, finds
// it taken.
TEST_P(ReminderTest, AReminderIsTakenOnceByManagersSharingTheDatabase)
{
    CApptBkManager &appts = StartAppts();
    CApptItem appt = DueNow("Checkup");
    ASSERT_EQ(appts.AddAppointment(appt), 0);
    CApptBkManager other;
    ASSERT_EQ(other.Start(), 0);
    other.Stop();
    StartEIManager();

    appts.ProcessReminders();
    // This manager's copy still shows the reminder as pending. Only the conditional update in the
    // write decides that the reminder is already taken.
    other.ProcessReminders();
    EXPECT_EQ(Jobs(0).size(), 1u);
}

TEST_P(ReminderTest, TagsAreFilledThroughTheSchedulersTemplateEditorOnly)
{
    StartEIManager();
    CApptBkManager &appts = StartAppts();
    CApptItem plain = DueNow("Checkup");
    // A start time of 09:05 shows that the time tag pads the minutes, as "09:05".
    plain.StartHour = 9;
    plain.StartMinute = 5;
    plain.Message1 = "Checkup {ApptName} on {ApptDate} at {ApptTime}, {ApptName}";
    ASSERT_EQ(appts.AddAppointment(plain), 0);
    appts.ProcessReminders(); // no scheduler: the text goes out as written
    // From here on, the scheduler's template editor fills the tags. Each copy below is added as a
    // new appointment with its own reminder.
    StartScheduler();
    CApptItem filled = plain;
    ASSERT_EQ(appts.AddAppointment(filled), 0);
    appts.ProcessReminders();
    // A tag without a text in the tag table leaves its place in the message as it is.
    ExecSql("DELETE FROM \"MsgTag\" WHERE \"MsgTagID\" = 8");
    // The scheduler is started again after the delete, so the third text is filled without that
    // tag row.
    StartScheduler();
    CApptItem untagged = plain;
    ASSERT_EQ(appts.AddAppointment(untagged), 0);
    appts.ProcessReminders();
    // The texts come in the order of the additions. The date tag gives "20/6/2026", with no
    // leading zero on the month.
    EXPECT_EQ(SentTexts(),
              (QStringList{"Checkup {ApptName} on {ApptDate} at {ApptTime}, {ApptName}: " + A,
                           "Checkup Checkup on 20/6/2026 at 09:05, Checkup: " + A,
                           "Checkup Checkup on 20/6/2026 at {ApptTime}, Checkup: " + A}));
}

TEST_P(ReminderTest, NothingChangesWhileTheInterfaceManagerIsNotStarted)
{
    CApptBkManager &appts = StartAppts();
    CApptItem appt = DueNow("Checkup");
    ASSERT_EQ(appts.AddAppointment(appt), 0);
    // Without the interface manager, the pass hands over nothing and leaves reminder 1 pending
    // rather than marking it sent.
    appts.ProcessReminders();
    CApptItem loaded;
    ASSERT_EQ(appts.GetAppointment(appt.ApptID, loaded), 1);
    EXPECT_EQ(loaded.FirstSMSStatus, CApptItem::Pending);

    StartEIManager();
    appts.ProcessReminders();
    EXPECT_EQ(SentTexts(), QStringList{"first: " + A});
    ASSERT_EQ(appts.GetAppointment(appt.ApptID, loaded), 1);
    EXPECT_EQ(loaded.FirstSMSStatus, CApptItem::Sent);
    EXPECT_EQ(TableColumn("Appointment", "FirstSMSStatus"), QStringList{"0"});
    // After a restart the reminder stays sent.
    StartAppts().ProcessReminders();
    EXPECT_EQ(SentTexts().size(), 1);
}

// As for events: a reminder routed to an interface the program does not have fails once, with a
// failed row and its reason, and counts as sent, rather than being refused unseen at every pass
// until the appointment.
TEST_P(ReminderTest, AReminderForAMissingInterfaceFailsOnceWithItsReason)
{
    // Only the modems run, so a DCS that routes through HTTP names an interface that does not
    // exist.
    StartModemsOnly();
    // The transaction log must be running to receive the failed row.
    StartTransactionLog();
    CApptBkManager &appts = StartAppts();
    CApptItem appt = DueNow("Checkup");
    appt.DCS1 = NormalTextViaHTTP;
    ASSERT_EQ(appts.AddAppointment(appt), 0);
    // Two passes and a restarted manager still give one failed row and one notice, because the
    // failure marked the reminder sent.
    appts.ProcessReminders();
    appts.ProcessReminders();
    StartAppts().ProcessReminders();

    EXPECT_EQ(OutgoingRows(),
              QStringList{"first|" + A + "|0|not sent: no interface has that name (code 222)"});
    // The stored status is Sent, which is what keeps later passes from retrying.
    EXPECT_EQ(TableColumn("Appointment", "FirstSMSStatus"),
              QStringList{QString::number(CApptItem::Sent)});
    EXPECT_EQ(m_notices.Texts(),
              QStringList{"Reminder 1 of appointment \"Checkup\" was not sent: no interface "
                          "\"HTTPSMS\" is running. Its recipients are recorded as failed in the "
                          "transaction log."});
}

// A reminder counts as sent only in the write that hands its job over: when its status cannot
// be written, the job's own writes go too, the reminder stays pending and the log says why.
TEST_P(ReminderTest, AFailedStatusWriteTakesTheJobWithItAndIsLogged)
{
    CResourceHandler::GetInstance()->GetDebugTool().SetOn(1);
    StartEIManager();
    // Jobs are written to a queue table within the same database write, which QueuedJobs counts.
    QueueJobsInTable();
    CApptBkManager &appts = StartAppts();
    CApptItem appt = DueNow("Checkup");
    ASSERT_EQ(appts.AddAppointment(appt), 0);
    // Every UPDATE on Appointment is refused, so the status write fails, and with it the whole
    // write that queues the job.
    ASSERT_TRUE(RefuseRowChanges(QString::fromLatin1(platform::Database::MainSource), "Appointment",
                                 "UPDATE", "1 = 1"));
    appts.ProcessReminders();
    // No queued job remains, because the job's rows were undone together with the status.
    EXPECT_EQ(QueuedJobs(), 0);
    CApptItem loaded;
    ASSERT_EQ(appts.GetAppointment(appt.ApptID, loaded), 1);
    EXPECT_EQ(loaded.FirstSMSStatus, CApptItem::Pending);
    EXPECT_EQ(TableColumn("Appointment", "FirstSMSStatus"),
              QStringList{QString::number(CApptItem::Pending)});
    QByteArray log;
    // The debug log may span several files matching the pattern, so all of them are joined before
    // searching.
    for (const QString &name : QDir(m_folder.Path()).entryList({"VexaDebug*.txt"}))
        log += m_folder.ReadFile(name);
    EXPECT_TRUE(log.contains(QStringLiteral("ATTENTION: Appointment Book Manager: a reminder of "
                                            "appointment %1 was not sent; its status could not "
                                            "be saved")
                                 .arg(appt.ApptID)
                                 .toUtf8()))
        << log.constData();
}

// An edit after a reminder went out (a moved or retimed appointment) makes it pending again, in
// the table as in memory: after a restart it goes out for the new time.
TEST_P(ReminderTest, AnEditAfterAReminderWentOutMakesItPendingInTheTableToo)
{
    StartEIManager();
    CApptBkManager &appts = StartAppts();
    // Both edits follow a sent reminder 1: one moves the date to 25 June, the other changes
    // reminder 1's preferred hour.
    const struct
    {
        const char *name;
        std::function<int(CApptItem &)> edit;
    } cases[] = {
        {"moved",
         [&](CApptItem &appt) {
             return appts.ChangeAppointmentDate(appt.ApptID, 0, 2026, 6, 25, 10, 0, 11, 0);
         }},
        {"reminder retimed",
         [&](CApptItem &appt) {
             appt.FirstPreferHour = 8;
             return appts.UpdateAppointment(appt.ApptID, appt);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CApptItem appt = DueNow(c.name);
        ASSERT_EQ(appts.AddAppointment(appt), 0);
        // SentTexts accumulates across cases, so each case checks the growth from its own starting
        // count.
        const qsizetype sentBefore = SentTexts().size();
        appts.ProcessReminders();
        ASSERT_EQ(SentTexts().size(), sentBefore + 1);
        EXPECT_EQ(TableColumn("Appointment", "FirstSMSStatus").last(),
                  QString::number(CApptItem::Sent));
        // Each edit returns 0 on success. The reminder must then read as pending both in memory
        // and in the table's newest row.
        EXPECT_EQ(c.edit(appt), 0);
        CApptItem now;
        ASSERT_EQ(appts.GetAppointment(appt.ApptID, now), 1);
        EXPECT_EQ(now.FirstSMSStatus, CApptItem::Pending);
        EXPECT_EQ(TableColumn("Appointment", "FirstSMSStatus").last(),
                  QString::number(CApptItem::Pending));
    }
}

// Every ReminderTest runs on each backend.
VEXA_INSTANTIATE_ON_BACKENDS(ReminderTest);

} // namespace
} // namespace vexa::test
