// Date events go to real customers on birthdays and renewal dates: a lost recipient row, a text
// sent twice after an edit or a restart, or a group member texted twice is what the customer
// sees. These tests run the manager on real tables, a real address book and a real external
// interface manager whose modem interface records the jobs.
#include "schedulerfixture.h"
#include "support/backend.h"

#include "eim/extinterface.h"

#include "addressbook/addressbookmanager.h"
#include "core/resourcehandler.h"
#include "platform/database.h"
#include "scheduling/eventmanager.h"
#include "support/waituntil.h"

#include <gtest/gtest.h>

namespace vexa::test {
namespace {

class EventManagerFixture : public SchedulerTest
{
protected:
    void SetUp() override { StartAddressBook(); }
    ~EventManagerFixture() override
    {
        if (m_events)
            m_events->Stop();
        CResourceHandler::GetInstance()->SetEventManager(nullptr);
        m_events.reset();
    }

    // A started manager; one started before is stopped and replaced (a restart).
    CEventManager &StartEvents()
    {
        if (m_events)
            m_events->Stop();
        m_events = std::make_unique<CEventManager>();
        CResourceHandler::GetInstance()->SetEventManager(m_events.get());
        EXPECT_EQ(m_events->Start(), 0);
        return *m_events;
    }

    // A contact with its "Date Of Birth" and "Expiration Date" (null: not set).
    long AddContact(const QString &name, const QDateTime &birthday = {},
                    const QDateTime &expiry = {})
    {
        CUser contact;
        contact.ContactInfoStr[0] = name;
        contact.ContactInfoStr[1]
            = QStringLiteral("+6591234%1").arg(m_addressBook->Contacts.size() + 100);
        contact.ContactInfoDate[0] = birthday; // "Date Of Birth"
        contact.ContactInfoDate[2] = expiry;   // "Expiration Date"
        EXPECT_EQ(m_addressBook->AddContact(contact), 0);
        return contact.UserID;
    }

    static CEventItem Yearly(const QString &message, int month, int day)
    {
        CEventItem event;
        event.EventName = message;
        event.EventMessage = message;
        event.SpecificMonth = quint8(month);
        event.SpecificDay = quint8(day);
        event.PreferredHour = 9;
        event.PreferredMinute = 0;
        event.SenderID = QStringLiteral("Shop");
        return event;
    }

    static std::vector<long> ContactIDs(const SubmittedJob &job)
    {
        std::vector<long> ids;
        for (const CRecipient &r : std::get<RECIPIENT_JOB>(job.body).Recipients) {
            EXPECT_EQ(r.RecipientType, CRecipient::Contact);
            ids.push_back(r.RecipientID);
        }
        return ids;
    }

    std::unique_ptr<CEventManager> m_events;
};
using EventManagerTest = vexa::test::OnEachBackend<EventManagerFixture>;
VEXA_INSTANTIATE_ON_BACKENDS(EventManagerTest);

TEST_P(EventManagerTest, EventsAndTheirRecipientsSurviveARestartAndIDsAreNeverReused)
{
    CEventManager &events = StartEvents();
    CEventItem first = Yearly("first", 1, 1);
    first.RecipientType = CEventItem::SelectedRecipients;
    first.recipients = {CRecipient(CRecipient::Group, 4), CRecipient(CRecipient::Contact, 7)};
    CEventItem second = Yearly("second", 2, 2);
    ASSERT_EQ(events.AddEvent(first), 0);
    ASSERT_EQ(events.AddEvent(second), 0);
    EXPECT_EQ(first.EventID, 1);
    EXPECT_EQ(second.EventID, 2);

    CEventItem changed = first;
    changed.EventName = "renamed";
    changed.recipients = {CRecipient(CRecipient::Contact, 9)};
    EXPECT_EQ(events.UpdateEvent(first.EventID, changed), 0);
    EXPECT_EQ(events.DeleteEvent(second.EventID), 0);
    EXPECT_EQ(events.DeleteEvent(99), 0); // nothing to delete, nothing changes
    // An update of an event deleted meanwhile brings back neither the event nor its recipients.
    EXPECT_EQ(events.UpdateEvent(second.EventID, second), 0);

    CEventManager &restarted = StartEvents();
    std::vector<CEventItem> list;
    restarted.GetEventList(list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].EventName, "renamed");
    ASSERT_EQ(list[0].recipients.size(), 1u);
    EXPECT_EQ(list[0].recipients.front().RecipientID, 9);

    CEventItem third = Yearly("third", 3, 3);
    ASSERT_EQ(restarted.AddEvent(third), 0);
    EXPECT_EQ(third.EventID, 2); // the highest ID is read from the table again
    CEventItem out;
    out.EventName = "untouched";
    EXPECT_EQ(restarted.GetEvent(42, out), 0);
    EXPECT_EQ(out.EventName, "untouched");
    ASSERT_EQ(restarted.GetEvent(third.EventID, out), 1);
    EXPECT_EQ(out.EventMessage, "third");
}

// Recipients are written with their event in one step: an event whose recipient rows failed
// would go out to nobody (or everyone) after the next restart.
TEST_P(EventManagerTest, AFailedWriteLeavesNeitherTheEventNorAChangedList)
{
    CEventManager &events = StartEvents();
    CEventItem kept = Yearly("kept", 1, 1);
    ASSERT_EQ(events.AddEvent(kept), 0);
    const QString source = QString::fromLatin1(platform::Database::MainSource);
    {
        auto databaseLock = CResourceHandler::GetInstance()->LockDatabase();
        ASSERT_TRUE(platform::Database::Exec(source, "DROP TABLE \"EventRecipient\""));
    }
    CEventItem lost = Yearly("lost", 2, 2);
    lost.recipients = {CRecipient(CRecipient::Contact, 7)};
    EXPECT_EQ(events.AddEvent(lost), CEventManager::DatabaseFailed);
    EXPECT_EQ(lost.EventID, 0);
    CEventItem renamed = kept;
    renamed.EventName = "renamed";
    EXPECT_EQ(events.UpdateEvent(kept.EventID, renamed), CEventManager::DatabaseFailed);
    EXPECT_EQ(events.DeleteEvent(kept.EventID), CEventManager::DatabaseFailed);

    std::vector<CEventItem> list;
    events.GetEventList(list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].EventName, "kept");
    QStringList names;
    platform::Database::Select(source, "SELECT \"EventName\" FROM \"Event\"", {},
                               [&](const QSqlQuery &row) {
                                   names << row.value(0).toString();
                                   return true;
                               });
    EXPECT_EQ(names, QStringList{"kept"});
}

TEST_P(EventManagerTest, ADueEventGoesOutOnceADayAlsoAfterAnEditOrARestart)
{
    StartEIManager();
    const long ann = AddContact("Ann");
    const long bob = AddContact("Bob");
    CEventManager &events = StartEvents();
    CEventItem sale = Yearly("Summer sale", 6, 12); // the fixture's day, from 09:00
    ASSERT_EQ(events.AddEvent(sale), 0);
    CEventItem suspended = Yearly("suspended", 6, 12);
    suspended.EventStatus = CEventItem::Suspended;
    ASSERT_EQ(events.AddEvent(suspended), 0);

    events.ProcessEvents();
    auto jobs = Jobs(0);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].header.JobType, RecipientJobType);
    EXPECT_EQ(jobs[0].header.Origin, DateEventOrigin);
    EXPECT_EQ(jobs[0].header.SenderID, "Shop");
    EXPECT_EQ(std::get<RECIPIENT_JOB>(jobs[0].body).Message, "Summer sale");
    EXPECT_EQ(ContactIDs(jobs[0]), (std::vector<long>{ann, bob}));

    CEventItem edited = sale;
    edited.EventMessage = "Summer sale, now 20% off";
    ASSERT_EQ(events.UpdateEvent(sale.EventID, edited), 0);
    events.ProcessEvents();
    StartEvents().ProcessEvents(); // the sent date was written to the table
    EXPECT_EQ(Jobs(0).size(), 1u);

    m_clock.Set(QDateTime(QDate(2027, 6, 12), QTime(9, 0)));
    m_events->ProcessEvents();
    jobs = Jobs(0);
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(std::get<RECIPIENT_JOB>(jobs[1].body).Message, "Summer sale, now 20% off");
}

// As for schedules: a contact the send paths skip as not subscribed leaves a line naming the
// event when it goes out to everyone in the address book.
TEST_P(EventManagerTest, NumbersLeftOutAsNotSubscribedAreLoggedWhenTheEventGoesOut)
{
    CResourceHandler::GetInstance()->GetDebugTool().SetOn(1);
    m_addressBook->SetDefaultSMSSubscribe(1);
    AddSubscriber("Ann", "+6591110001", true);
    AddSubscriber("Bob", "+6591110002", std::nullopt);
    StartEIManager();
    CEventManager &events = StartEvents();
    CEventItem sale = Yearly("Summer sale", 6, 12);
    ASSERT_EQ(events.AddEvent(sale), 0);
    events.ProcessEvents();
    ASSERT_EQ(Jobs(0).size(), 1u);
    EXPECT_EQ(NotSubscribedLines().join('\n').toStdString(),
              "ATTENTION: Event \"Summer sale\": +6591110002 (Bob) left out, not subscribed to "
              "SMS");
}

// The day's send is taken with a conditional update in the write that queues its job: a second
// manager on the same database, which loaded the event before it went out, finds the day taken.
TEST_P(EventManagerTest, ADaysSendIsTakenOnceByManagersSharingTheDatabase)
{
    AddContact("Ann");
    CEventManager &events = StartEvents();
    events.Stop();
    CEventItem sale = Yearly("Summer sale", 6, 12);
    ASSERT_EQ(events.AddEvent(sale), 0);
    CEventManager other;
    ASSERT_EQ(other.Start(), 0);
    other.Stop();
    StartEIManager();

    events.ProcessEvents();
    other.ProcessEvents();
    EXPECT_EQ(Jobs(0).size(), 1u);
}

TEST_P(EventManagerTest, AnUnsentEventIsTriedAgainUntilItCanGoOut)
{
    CEventManager &events = StartEvents();
    CEventItem empty = Yearly("nobody", 6, 12);
    empty.RecipientType = CEventItem::SelectedRecipients;
    ASSERT_EQ(events.AddEvent(empty), 0);
    CEventItem listed = Yearly("listed", 6, 12);
    listed.RecipientType = CEventItem::SelectedRecipients;
    listed.recipients = {CRecipient(CRecipient::Group, 4)};
    ASSERT_EQ(events.AddEvent(listed), 0);

    events.ProcessEvents(); // the external interface manager is not started yet
    StartEIManager();
    events.ProcessEvents();
    const auto jobs = Jobs(0);
    ASSERT_EQ(jobs.size(), 1u); // an empty list never goes out
    const auto &recipients = std::get<RECIPIENT_JOB>(jobs[0].body).Recipients;
    ASSERT_EQ(recipients.size(), 1u);
    EXPECT_EQ(recipients.front().RecipientType, CRecipient::Group); // resolved downstream
}

// The day counts as sent only in the write that hands the job over: an event whose sent date
// cannot be written keeps no job and goes out at a later pass; the others are not held up.
TEST_P(EventManagerTest, AnEventIsSentOnlyWithItsSentDate)
{
    StartEIManager();
    QueueJobsInTable();
    AddContact("Ann");
    CEventManager &events = StartEvents();
    // Refused before the events exist: the manager's own thread may take a pass at any moment.
    ASSERT_TRUE(RefuseRowChanges(QString::fromLatin1(platform::Database::MainSource), "Event",
                                 "UPDATE", "NEW.\"EventName\" = 'blocked'"));
    CEventItem blocked = Yearly("blocked", 6, 12);
    CEventItem open = Yearly("open", 6, 12);
    ASSERT_EQ(events.AddEvent(blocked), 0);
    ASSERT_EQ(events.AddEvent(open), 0);
    events.ProcessEvents();
    events.ProcessEvents();
    EXPECT_EQ(QueuedJobs(), 1) << "only the event whose date was written";
    CEventItem loaded;
    ASSERT_EQ(events.GetEvent(blocked.EventID, loaded), 1);
    EXPECT_EQ(loaded.LastSentYr, 0);
    ASSERT_EQ(events.GetEvent(open.EventID, loaded), 1);
    EXPECT_EQ(loaded.LastSentYr, 2026);
    StartEvents().ProcessEvents(); // the written date holds over a restart
    EXPECT_EQ(QueuedJobs(), 1);
}

// An event routed to an interface this program does not have would be refused at every pass of
// the day, each refusal undoing its own failed rows, and with the debug log off nobody would
// know. It fails once: a failed row per recipient with the reason, the day taken, the shop told.
// A refusal that may pass (the send queue could not be written) is still tried again.
TEST_P(EventManagerTest, AnEventForAMissingInterfaceFailsOnceWithItsReason)
{
    StartModemsOnly();
    StartTransactionLog();
    AddContact("Ann");
    AddContact("Bob");
    RecordingInterface &modems = *m_kinds.Built(0);
    modems.submitCode = CExtInterface::QueueNotWritten;
    CEventManager &events = StartEvents();
    CEventItem web = Yearly("Web sale", 6, 12);
    web.DCS = NormalTextViaHTTP; // routed to "HTTPSMS", which is not running
    CEventItem modem = Yearly("Modem sale", 6, 12);
    ASSERT_EQ(events.AddEvent(web), 0);
    ASSERT_EQ(events.AddEvent(modem), 0);

    events.ProcessEvents();
    events.ProcessEvents();
    EXPECT_TRUE(Jobs(0).empty());
    modems.submitCode = 0;
    events.ProcessEvents();
    StartEvents().ProcessEvents(); // the day is taken in the table too

    const QString reason = "not sent: no interface has that name (code 222)";
    // A run of contacts comes out last first, as the send paths give their numbers.
    EXPECT_EQ(OutgoingRows().join('\n').toStdString(),
              QStringList({"Web sale|+6591234101|0|" + reason, "Web sale|+6591234100|0|" + reason})
                  .join('\n')
                  .toStdString());
    EXPECT_EQ(m_notices.Texts(),
              QStringList{"Event \"Web sale\" was not sent: no interface \"HTTPSMS\" is running. "
                          "Its recipients are recorded as failed in the transaction log."});
    ASSERT_EQ(Jobs(0).size(), 1u) << "the modems' passing refusal was tried again";
    EXPECT_EQ(std::get<RECIPIENT_JOB>(Jobs(0)[0].body).Message, "Modem sale");
    CEventItem loaded;
    ASSERT_EQ(m_events->GetEvent(web.EventID, loaded), 1);
    EXPECT_EQ(loaded.LastSentDay, 12);
}

TEST_P(EventManagerTest, AddressBookEventsReachTheMatchingContactsOnce)
{
    StartEIManager();
    const QDateTime today(QDate(1980, 6, 12), QTime(0, 0));
    const QDateTime otherDay(QDate(1980, 6, 13), QTime(0, 0));
    const long ann = AddContact("Ann", today, otherDay);
    const long bob = AddContact("Bob", otherDay, today);
    const long cid = AddContact("Cid", today);
    AddContact("Dee"); // no dates at all
    ASSERT_EQ(m_addressBook->AddGroup("Members", QString(), {ann, cid}), 0);
    long members = 0;
    ASSERT_TRUE(m_addressBook->FindGroupIDByName(members, "Members"));

    CEventManager &events = StartEvents();
    CEventItem birthday;
    birthday.EventMessage = "Happy birthday";
    birthday.EventTimingType = CEventItem::AddressBookDate;
    birthday.AddrBkFieldIndex = "date of birth";
    birthday.RecipientType = CEventItem::SelectedRecipients;
    // Ann is both a member and listed: she is texted once; Bob's birthday is not today.
    birthday.recipients
        = {CRecipient(CRecipient::Contact, ann), CRecipient(CRecipient::Group, members),
           CRecipient(CRecipient::Contact, bob)};
    ASSERT_EQ(events.AddEvent(birthday), 0);
    CEventItem expiry;
    expiry.EventMessage = "Your membership expires";
    expiry.EventTimingType = CEventItem::AddressBookDate;
    expiry.AddrBkFieldIndex = "Expiration Date";
    ASSERT_EQ(events.AddEvent(expiry), 0);
    CEventItem unknownField = expiry;
    unknownField.EventMessage = "first date column";
    unknownField.AddrBkFieldIndex = "No Such Field";
    ASSERT_EQ(events.AddEvent(unknownField), 0);

    events.ProcessEvents();
    const auto jobs = Jobs(0);
    ASSERT_EQ(jobs.size(), 3u);
    EXPECT_EQ(ContactIDs(jobs[0]), (std::vector<long>{ann, cid}));
    EXPECT_EQ(ContactIDs(jobs[1]), (std::vector<long>{bob}));
    EXPECT_EQ(ContactIDs(jobs[2]), (std::vector<long>{ann, cid})); // "Date Of Birth"
}

TEST_P(EventManagerTest, TheWorkerRunsAPassAtOnceAndEndsAtStop)
{
    StartEIManager();
    AddContact("Ann");
    {
        CEventManager seed;
        ASSERT_EQ(seed.Start(), 0);
        CEventItem sale = Yearly("sale", 6, 12);
        ASSERT_EQ(seed.AddEvent(sale), 0);
        seed.Stop();
    }
    StartEvents();
    EXPECT_TRUE(WaitUntil([&] { return Jobs(0).size() == 1; }));
    m_events->Stop();
    m_events->Stop(); // a second stop is harmless
}

} // namespace
} // namespace vexa::test
