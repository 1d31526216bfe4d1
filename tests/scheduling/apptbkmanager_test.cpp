// Appointment books hold a practice's diary: an appointment lost or changed at a restart, or a
// reply stored twice, is a patient not reminded or reminded wrongly. These tests run the manager on
// real tables in a temporary data folder.
#include "apptfixture.h"

#include "core/resourcehandler.h"
#include "platform/notifier.h"
#include "support/waituntil.h"

#include <QDir>
#include <atomic>
#include <condition_variable>
#include <gtest/gtest.h>
#include <thread>

namespace vexa::test {
namespace {

// Every stored field of an appointment, and its derived date-time, as text.
QStringList Fields(const CApptItem &a)
{
    QStringList fields{QString::number(a.ApptID),
                       QString::number(a.ApptBookID),
                       a.ApptName,
                       a.Subject,
                       QString::number(a.Priority),
                       QString::number(a.StartHour),
                       QString::number(a.StartMinute),
                       QString::number(a.EndHour),
                       QString::number(a.EndMinute),
                       QString::number(a.ApptYr),
                       QString::number(a.ApptMonth),
                       QString::number(a.ApptDay),
                       a.Remarks,
                       QString::number(a.SMSReminder),
                       a.SenderID,
                       a.ApptDateTime.toString(Qt::ISODate)};
    for (const CApptReminderFields &r : ApptReminders)
        fields << QString::number(a.*r.IsSMS) << QString::number(a.*r.Num)
               << QString::number(a.*r.DateType) << QString::number(a.*r.PreferHour)
               << QString::number(a.*r.PreferMinute) << QString::number(a.*r.SMSStatus)
               << QString::number(a.*r.DCS) << a.*r.Message;
    for (const CRecipient &r : a.Recipients)
        fields << QString("recipient %1 %2").arg(r.RecipientType).arg(r.RecipientID);
    for (const CApptResponseItem &r : a.Responses)
        fields << QString("response %1 %2 %3 %4")
                      .arg(r.SenderID)
                      .arg(r.SenderNumber, r.RcvDate.toString(Qt::ISODate))
                      .arg(r.Response);
    return fields;
}

// A value in every column, each different from its default and from the others.
CApptItem EveryColumnSet()
{
    CApptItem a;
    a.ApptBookID = 3;
    a.ApptName = "Filling";
    a.Subject = "Upper left";
    a.Priority = CApptItem::VeryHigh;
    a.StartHour = 14;
    a.StartMinute = 45;
    a.EndHour = 15;
    a.EndMinute = 30;
    a.ApptYr = 2027;
    a.ApptMonth = 2;
    a.ApptDay = 28;
    a.Remarks = "Bring the X-ray";
    a.SMSReminder = 1;
    a.SenderID = "Dr Tan";
    int n = 1;
    for (const CApptReminderFields &r : ApptReminders) {
        a.*r.IsSMS = n % 2;
        a.*r.Num = 10 + n;
        a.*r.DateType = quint8(n % 2);
        a.*r.PreferHour = quint8(6 + n);
        a.*r.PreferMinute = quint8(20 + n);
        a.*r.SMSStatus = quint8(n == 2 ? CApptItem::Sent : CApptItem::Pending);
        a.*r.DCS = quint8(n + 1);
        a.*r.Message = QString("Reminder %1 \u00e9\u4e2d").arg(n) + QString(300, QChar('x'));
        ++n;
    }
    a.Recipients = {CRecipient(CRecipient::Contact, 9), CRecipient(CRecipient::Group, 4)};
    return a;
}

TEST_P(ApptBkTest, AnEmptyFolderGetsTheTablesAndTheDefaultBook)
{
    CApptBkManager &appts = StartAppts();
    for (const char *table : {"Appointment", "AppointmentRecipient", "AppointmentResponse"})
        EXPECT_TRUE(TableColumn(table, "ApptID").isEmpty()) << table;
    EXPECT_EQ(TableColumn("AppointmentBook", "ApptBookID"), QStringList{"0"});
    std::vector<CApptBookItem> books;
    appts.GetApptBookList(books);
    ASSERT_EQ(books.size(), 1u);
    EXPECT_EQ(books[0].ApptBookID, 0);
    EXPECT_EQ(books[0].ApptBookName, "Default");
    EXPECT_EQ(books[0].ApptBookDesc, "Default Appointment Book");
    EXPECT_EQ(TableColumn("AppointmentBook", "ApptBookName"), QStringList{"Default"});

    CApptItem first = Appt("First", QDate(2026, 6, 20));
    ASSERT_EQ(appts.AddAppointment(first), 0);
    EXPECT_EQ(first.ApptID, 1);
    EXPECT_EQ(appts.GetLastApptNumber(), 1);

    // A restart finds the book and adds no second "Default".
    StartAppts().GetApptBookList(books);
    EXPECT_EQ(books.size(), 1u);
    EXPECT_EQ(TableColumn("AppointmentBook", "ApptBookName"), QStringList{"Default"});
}

TEST_P(ApptBkTest, ARestartReloadsEveryColumnTheRecipientsAndTheResponses)
{
    CApptBkManager &appts = StartAppts();
    CApptItem stored = EveryColumnSet();
    ASSERT_EQ(appts.AddAppointment(stored), 0);
    CApptItem other = Appt("Other", QDate(2026, 7, 1));
    other.Recipients = {CRecipient(CRecipient::Contact, 5)};
    ASSERT_EQ(appts.AddAppointment(other), 0);

    CApptResponseItem reply;
    reply.SenderID = 9;
    reply.SenderNumber = "+6591110000";
    reply.RcvDate = QDateTime(QDate(2026, 6, 11), QTime(8, 15, 30));
    reply.Response = CApptResponseItem::Confirm;
    ASSERT_EQ(appts.StoreResponses(reply, {stored.ApptID}), 0);

    CApptItem before;
    ASSERT_EQ(appts.GetAppointment(stored.ApptID, before), 1);
    CApptBkManager &restarted = StartAppts();
    CApptItem after;
    ASSERT_EQ(restarted.GetAppointment(stored.ApptID, after), 1);
    EXPECT_EQ(Fields(after), Fields(before));
    EXPECT_EQ(after.ApptDateTime, QDateTime(QDate(2027, 2, 28), QTime(14, 45)));
    ASSERT_EQ(after.Responses.size(), 1u);
    EXPECT_EQ(after.Responses[0].SenderNumber, "+6591110000");

    std::vector<CApptItem> all;
    restarted.GetAllAppointments(all);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].ApptName, "Other");
    ASSERT_EQ(all[1].Recipients.size(), 1u);
    EXPECT_EQ(all[1].Recipients[0].RecipientID, 5);
    EXPECT_TRUE(all[1].Responses.empty());
    EXPECT_EQ(restarted.GetLastApptNumber(), 2);
}

TEST_P(ApptBkTest, ARowWithoutAValidDateLoadsAndSendsNothing)
{
    StartEIManager();
    AddContact("Ann", "+6591000001");
    CApptBkManager &appts = StartAppts();
    CApptItem impossible = Appt("Impossible", QDate(2026, 6, 20));
    impossible.Recipients = {CRecipient(CRecipient::Contact, 1)};
    ASSERT_EQ(appts.AddAppointment(impossible), 0);
    ExecSql("UPDATE \"Appointment\" SET \"ApptMonth\" = 2, \"ApptDay\" = 30");

    CApptBkManager &restarted = StartAppts();
    CApptItem loaded;
    ASSERT_EQ(restarted.GetAppointment(impossible.ApptID, loaded), 1);
    EXPECT_FALSE(loaded.ApptDateTime.isValid());
    m_clock.Set(QDateTime(QDate(2026, 2, 28), QTime(12, 0)));
    restarted.ProcessReminders();
    EXPECT_TRUE(SentTexts().isEmpty());
}

TEST_P(ApptBkTest, StartGives802AndStartsNothingWhenATableCannotBeRead)
{
    // SQLite reads a missing column named in quotes as a text, so there the view's own table is
    // what is missing.
    ExecSql(m_backend == Backend::Sqlite
                ? "CREATE VIEW \"Appointment\" AS SELECT * FROM \"Missing\""
                : "CREATE VIEW \"Appointment\" AS SELECT 1 AS \"Unrelated\"");
    CApptBkManager appts;
    EXPECT_EQ(appts.Start(), CApptBkManager::DatabaseFailed);
    std::vector<CApptItem> list;
    appts.GetAllAppointments(list);
    EXPECT_TRUE(list.empty());
}

TEST_P(ApptBkTest, SettingsAreReadFromApptBkIniAndWrittenAtOnce)
{
    m_folder.WriteFile("ApptBk.ini", "[Default]\nStartHour=9\nDefaultNum=3\nApptNameIni=Appt\n"
                                     "SendSubsequentReminder=2\nImportLogPath=/tmp/log\n");
    CApptBkManager &appts = StartAppts();
    EXPECT_EQ(appts.GetStartHour(), 9);
    EXPECT_EQ(appts.GetDefaultNum(), 3);
    EXPECT_EQ(appts.GetApptNameIni(), "Appt");
    EXPECT_EQ(appts.GetSendSubsequentReminder(), 2);
    EXPECT_EQ(appts.GetImportLogPath(), "/tmp/log");
    EXPECT_EQ(appts.GetEndMinute(), 0); // missing keys read as 0 or empty
    EXPECT_EQ(appts.GetAutoApptName(), 0);

    appts.SetPreferHour(8);
    appts.SetApptNameIni("Visit");
    appts.SetSendSubsequentReminder(1);
    CApptBkManager &restarted = StartAppts();
    EXPECT_EQ(restarted.GetPreferHour(), 8);
    EXPECT_EQ(restarted.GetApptNameIni(), "Visit");
    EXPECT_EQ(restarted.GetSendSubsequentReminder(), 1);
    EXPECT_EQ(restarted.GetStartHour(), 9);
}

// A repeat reply, even with the number written in other letters, replaces the first: one response
// per appointment and number, in memory and in the table.
TEST_P(ApptBkTest, ARepeatReplyInOtherCaseReplacesTheResponse)
{
    CApptBkManager &appts = StartAppts();
    CApptItem a = Appt("A", QDate(2026, 6, 20));
    CApptItem b = Appt("B", QDate(2026, 6, 21));
    ASSERT_EQ(appts.AddAppointment(a), 0);
    ASSERT_EQ(appts.AddAppointment(b), 0);

    CApptResponseItem confirm;
    confirm.SenderID = 7;
    confirm.SenderNumber = "+65abc";
    confirm.RcvDate = QDateTime(QDate(2026, 6, 12), QTime(9, 0));
    confirm.Response = CApptResponseItem::Confirm;
    ASSERT_EQ(appts.StoreResponses(confirm, {a.ApptID, b.ApptID}), 0);
    CApptResponseItem cancel;
    cancel.SenderID = 8; // kept as first stored
    cancel.SenderNumber = "+65ABC";
    cancel.RcvDate = QDateTime(QDate(2026, 6, 12), QTime(10, 0));
    cancel.Response = CApptResponseItem::Cancel;
    ASSERT_EQ(appts.StoreResponses(cancel, {a.ApptID}), 0);
    // A reply for an appointment that does not exist leaves no row to be inherited later.
    ASSERT_EQ(appts.StoreResponses(cancel, {99}), 0);

    EXPECT_EQ(TableColumn("AppointmentResponse", "ApptID"), (QStringList{"1", "2"}));
    EXPECT_EQ(TableColumn("AppointmentResponse", "Response"), (QStringList{"1", "2"}));
    EXPECT_EQ(TableColumn("AppointmentResponse", "SenderID"), (QStringList{"7", "7"}));
    EXPECT_EQ(TableColumn("AppointmentResponse", "ApptName"), (QStringList{"", ""}));
    for (const bool restart : {false, true}) {
        CApptBkManager &manager = restart ? StartAppts() : appts;
        CApptItem loaded;
        ASSERT_EQ(manager.GetAppointment(a.ApptID, loaded), 1);
        ASSERT_EQ(loaded.Responses.size(), 1u);
        EXPECT_EQ(loaded.Responses[0].Response, CApptResponseItem::Cancel);
        EXPECT_EQ(loaded.Responses[0].RcvDate, cancel.RcvDate);
        EXPECT_EQ(loaded.Responses[0].SenderNumber, "+65abc");
    }
}

// A recipient set up so that the pass can be held inside the job submission.
class HoldingInterface : public CExtInterface
{
public:
    int Init(const QString &) override { return 0; }
    void CleanUp() override {}
    int SubmitJob(const JOB_HEADER &, const JOB_BODY &) override
    {
        std::unique_lock lock(m_lock);
        m_entered = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_released; });
        m_log.Add("submit returned");
        return 0;
    }
    void Poll() override {}
    void CheckMailBox() override {}
    int GetCount() override { return 0; }
    int GetPendingCount(std::vector<int> &) override { return 0; }
    void GetBalance(QString &) override {}

    bool Entered()
    {
        std::lock_guard lock(m_lock);
        return m_entered;
    }
    void Release()
    {
        std::lock_guard lock(m_lock);
        m_released = true;
        m_changed.notify_all();
    }
    CallLog m_log;

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_entered = false;
    bool m_released = false;
};

// Shutdown stops the manager and then deletes it: Stop must not return while the worker is still
// inside a pass that uses the manager's lists.
TEST_P(ApptBkTest, StopDuringAPassWaitsForThePassToEnd)
{
    AddContact("Ann", "+6591000001");
    m_folder.WriteFile("EIM.ini", "[ExtInterface]\nNumOfEI=1\n[EINames]\nEI1=GSMTerminalManager\n");
    HoldingInterface *holding = nullptr;
    CInterfaceRegistry registry;
    registry.Register("GSMTerminalManager", [&holding] {
        auto made = std::make_unique<HoldingInterface>();
        holding = made.get();
        return made;
    });
    m_eim = std::make_unique<CEIManager>(std::move(registry));
    CResourceHandler::GetInstance()->SetEIManager(m_eim.get());
    ASSERT_EQ(m_eim->Init(), 0);
    {
        CApptBkManager seed;
        ASSERT_EQ(seed.Start(), 0);
        seed.Stop();
        CApptItem due = Appt("Due", QDate(2026, 6, 13)); // reminder day passed
        due.Recipients = {CRecipient(CRecipient::Contact, 1)};
        ASSERT_EQ(seed.AddAppointment(due), 0);
    }

    StartAppts(true); // the worker's first pass sends at once and is held there
    ASSERT_TRUE(WaitUntil([&] { return holding->Entered(); }));
    std::atomic<bool> stopping{false};
    std::thread releaser([&] {
        while (!stopping)
            std::this_thread::yield();
        holding->Release();
    });
    stopping = true;
    m_appts->Stop();
    holding->m_log.Add("stop returned");
    releaser.join();
    EXPECT_EQ(holding->m_log.Entries(), (QStringList{"submit returned", "stop returned"}));
    // The pass finished its work before Stop returned: the sent status is in the table.
    EXPECT_EQ(TableColumn("Appointment", "FirstSMSStatus"), QStringList{"0"});
    m_appts.reset();
    CResourceHandler::GetInstance()->SetApptBkManager(nullptr);
    m_eim->CleanUp();
}

TEST_P(ApptBkTest, TheWorkerSendsAtStartAndLogsItsEnd)
{
    CResourceHandler::GetInstance()->GetDebugTool().SetOn(1);
    StartEIManager();
    AddContact("Ann", "+6591000001");
    {
        CApptBkManager seed;
        ASSERT_EQ(seed.Start(), 0);
        seed.Stop();
        CApptItem due = Appt("Due", QDate(2026, 6, 13));
        due.Recipients = {CRecipient(CRecipient::Contact, 1)};
        ASSERT_EQ(seed.AddAppointment(due), 0);
    }
    StartAppts(true);
    EXPECT_TRUE(WaitUntil([&] { return SentTexts().size() == 1; }));
    m_appts->Stop();
    m_appts->Stop(); // a second stop is harmless
    QByteArray log;
    for (const QString &name : QDir(m_folder.Path()).entryList({"VexaDebug*.txt"}))
        log += m_folder.ReadFile(name);
    EXPECT_TRUE(log.contains("NOTE: Appointment Book Manager Worker Thread exited"));
}

// The worker, the auto-response loop storing replies and the windows editing all work on the same
// lists at once. Whatever interleaving they take, memory and tables stay in step (a restart loads
// what memory held) and no reminder goes out twice. Run under ThreadSanitizer this is the race
// check of the manager's locks.
TEST_P(ApptBkTest, EditsRacingTheWorkerLeaveMemoryAndTablesInStep)
{
    StartEIManager();
    for (int i = 1; i <= 5; ++i)
        AddContact(QString("C%1").arg(i), QString("+659100000%1").arg(i));
    m_clock.Set(QDateTime(QDate(2026, 6, 19), QTime(10, 0)));
    CApptBkManager &appts = StartAppts(true);
    constexpr int Rounds = 40;
    std::atomic<bool> done{false};
    std::thread worker([&] { // more passes than the 10-second worker would make
        while (!done)
            appts.ProcessReminders();
    });
    std::thread replies([&] {
        for (int i = 0; i < Rounds; ++i) {
            CApptResponseItem reply;
            reply.SenderNumber = QString("+659100000%1").arg(1 + i % 5);
            reply.Response = quint8(1 + i % 2);
            EXPECT_EQ(appts.StoreResponses(reply, {1 + i % 7, 2 + i % 5}), 0);
        }
    });
    for (int i = 0; i < Rounds; ++i) {
        CApptItem appt = Appt(QString("A%1").arg(i), QDate(2026, 6, 20 + i % 3));
        appt.IsSecondSMS = 1;
        appt.SecondNum = 1;
        appt.Recipients = {CRecipient(CRecipient::Contact, 1 + i % 5),
                           CRecipient(CRecipient::Contact, 1 + (i + 1) % 5)};
        ASSERT_EQ(appts.AddAppointment(appt), 0);
        appt.Subject = "edited";
        appt.SecondPreferHour = quint8(i % 12);
        EXPECT_EQ(appts.UpdateAppointment(appt.ApptID, appt), 0);
        if (i % 3 == 0)
            EXPECT_EQ(appts.ChangeAppointmentDate(appt.ApptID, 0, 2026, 6, 21, 11, 0, 12, 0), 0);
        if (i % 4 == 0)
            EXPECT_EQ(appts.DeleteAppointment(appt.ApptID - 1), 0);
        appts.SetSendSubsequentReminder(quint8(i % 3));
        std::vector<CApptItem> found;
        appts.FindAppointments("edit", 1, true, true, found);
        std::vector<CPrintApptBkItem> pages;
        appts.PrepareApptBookPrint(QDate(2026, 6, 1), QDate(2026, 6, 30), {0}, {0}, pages);
    }
    replies.join();
    done = true;
    worker.join();
    appts.ProcessReminders();

    std::vector<CApptItem> before;
    appts.GetAllAppointments(before);
    const auto sentTexts = SentTexts();
    std::vector<CApptItem> after;
    StartAppts().GetAllAppointments(after);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(Fields(after[i]), Fields(before[i])) << i;
    // Each appointment's two reminders went out at most once each, however the passes fell
    // (a moved appointment's reminders are pending again, so they may go out once more).
    EXPECT_LE(sentTexts.size(), qsizetype(Rounds * 2 + (Rounds / 3 + 1) * 2));
}

VEXA_INSTANTIATE_ON_BACKENDS(ApptBkTest);

} // namespace
} // namespace vexa::test
