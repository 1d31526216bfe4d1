// The appointment dialogs, the import and the book dialog change appointments through these
// operations. A change half written (an appointment gone at the next start, a book half deleted)
// or a reminder status lost in an edit is what the practice would find the next morning.
#include "apptfixture.h"

#include <gtest/gtest.h>

namespace vexa::test {
namespace {

QString Statuses(const CApptItem &appt)
{
    // Status digits for the first, second and third reminder. In these tests, all sent reads "000"
    // and all pending reads "111".
    return QString("%1%2%3")
        .arg(appt.FirstSMSStatus)
        .arg(appt.SecondSMSStatus)
        .arg(appt.ThirdSMSStatus);
}

class ApptOperationsTest : public ApptBkTest
{
protected:
    // All three reminders on, with distinct timings, all sent.
    static CApptItem ThreeSent(const QString &name)
    {
        CApptItem appt = Appt(name, QDate(2026, 6, 20));
        appt.IsSecondSMS = appt.IsThirdSMS = 1;
        appt.SecondNum = 1;
        appt.ThirdNum = 3;
        // All three start as Sent, so any digit that turns pending shows which reminder the
        // manager retimed.
        appt.FirstSMSStatus = appt.SecondSMSStatus = appt.ThirdSMSStatus = CApptItem::Sent;
        return appt;
    }
    CApptItem Get(int apptID)
    {
        CApptItem appt;
        EXPECT_EQ(m_appts->GetAppointment(apptID, appt), 1);
        // The ID on the copy comes from the argument, not from the lookup.
        appt.ApptID = apptID;
        return appt;
    }
    std::vector<CApptItem> All() const
    {
        std::vector<CApptItem> all;
        m_appts->GetAllAppointments(all);
        return all;
    }
    QString TableStatuses() const
    {
        // Each column is joined across all rows before the next column. With one row this reads
        // like Statuses; with two rows it gives both first statuses, then both second statuses,
        // then both third.
        return TableColumn("Appointment", "FirstSMSStatus").join("")
               + TableColumn("Appointment", "SecondSMSStatus").join("")
               + TableColumn("Appointment", "ThirdSMSStatus").join("");
    }
};

// The appointment dialog passes pending statuses: an edit keeps sent reminders sent unless their
// timing changed, and a retimed reminder takes the dialog's status.
TEST_P(ApptOperationsTest, AnUpdateRetimesOnlyTheRemindersWhoseTimingChanged)
{
    CApptBkManager &appts = StartAppts();
    CApptItem appt = ThreeSent("Checkup");
    appt.Recipients = {CRecipient(CRecipient::Contact, 1)};
    ASSERT_EQ(appts.AddAppointment(appt), 0);
    CApptResponseItem reply;
    reply.SenderNumber = "+6591000001";
    // A stored reply, so the test can check that an update keeps replies.
    ASSERT_EQ(appts.StoreResponses(reply, {appt.ApptID}), 0);

    // The copy carries the ID that AddAppointment gave appt. The edit changes the day, texts and
    // recipients but no reminder timing, so the Pending statuses it passes are ignored and all
    // three stay Sent: "000".
    CApptItem edited = appt;
    edited.ApptDay = 22;
    edited.Subject = "Moved";
    edited.Message1 = "new text";
    edited.FirstSMSStatus = edited.SecondSMSStatus = edited.ThirdSMSStatus = CApptItem::Pending;
    edited.Recipients = {CRecipient(CRecipient::Group, 2)};
    ASSERT_EQ(appts.UpdateAppointment(appt.ApptID, edited), 0);
    CApptItem loaded = Get(appt.ApptID);
    EXPECT_EQ(Statuses(loaded), "000");
    EXPECT_EQ(loaded.Subject, "Moved");
    EXPECT_EQ(loaded.Message1, "new text");
    EXPECT_EQ(loaded.ApptDateTime, QDateTime(QDate(2026, 6, 22), QTime(10, 0)));
    ASSERT_EQ(loaded.Recipients.size(), 1u);
    EXPECT_EQ(loaded.Recipients[0], CRecipient(CRecipient::Group, 2));
    EXPECT_EQ(loaded.Responses.size(), 1u); // replies stay

    // Only the second reminder's timing changes, so only its status is taken from the dialog:
    // "010".
    edited.SecondPreferMinute = 45;
    edited.SecondSMSStatus = CApptItem::Pending;
    ASSERT_EQ(appts.UpdateAppointment(appt.ApptID, edited), 0);
    EXPECT_EQ(Statuses(Get(appt.ApptID)), "010");
    EXPECT_EQ(Get(appt.ApptID).SecondPreferMinute, 45);
    // The table must agree with memory, not only the in-memory copy.
    EXPECT_EQ(TableStatuses(), "010");

    // After a restart everything is read from the tables. The recipient table holds only the
    // group, because the contact row was replaced.
    StartAppts();
    loaded = Get(appt.ApptID);
    EXPECT_EQ(Statuses(loaded), "010");
    EXPECT_EQ(loaded.ApptDay, 22);
    EXPECT_EQ(TableColumn("AppointmentRecipient", "RecipientID"), QStringList{"2"});
}

TEST_P(ApptOperationsTest, ChangingTheDateMakesAllThreeRemindersPendingAgain)
{
    CApptBkManager &appts = StartAppts();
    CApptItem appt = ThreeSent("Checkup");
    ASSERT_EQ(appts.AddAppointment(appt), 0);
    // The arguments, as the checks below read them: book 4, 2026-07-01, start 08:15, end 09:00.
    ASSERT_EQ(appts.ChangeAppointmentDate(appt.ApptID, 4, 2026, 7, 1, 8, 15, 9, 0), 0);
    // The same checks run first on memory, then after a restart from the tables.
    for (const bool restart : {false, true}) {
        if (restart)
            StartAppts();
        const CApptItem moved = Get(appt.ApptID);
        EXPECT_EQ(Statuses(moved), "111");
        EXPECT_EQ(moved.ApptBookID, 4);
        EXPECT_EQ(moved.ApptDateTime, QDateTime(QDate(2026, 7, 1), QTime(8, 15)));
        EXPECT_EQ(moved.EndHour, 9);
        EXPECT_EQ(moved.EndMinute, 0);
        EXPECT_EQ(moved.ApptName, "Checkup");
    }
}

TEST_P(ApptOperationsTest, ImportedAppointmentsAreNamedAfterThePrefixAndTheirIDs)
{
    CApptItem seed = Appt("Seed", QDate(2026, 6, 20));
    ASSERT_EQ(StartAppts().AddAppointment(seed), 0);
    // With one row in the table, the seed now holds ID 41. The restart makes the manager read 41
    // back as the last appointment number.
    ExecSql("UPDATE \"Appointment\" SET \"ApptID\" = 41");
    CApptBkManager &appts = StartAppts();
    ASSERT_EQ(appts.GetLastApptNumber(), 41);
    appts.SetApptNameIni("Appt");
    appts.SetAutoApptName(0); // imports are named whatever this says

    std::vector<CApptItem> lines;
    // "Seed" is a name already in use; it is still replaced like the others.
    for (const char *name : {"Mr Lee", "Ms Ong", "Seed"}) {
        lines.push_back(Appt(name, QDate(2026, 6, 25)));
        lines.back().Recipients = {CRecipient(CRecipient::Contact, 3)};
    }
    // The import writes the name, ID and date-time back into the vector it was given.
    ASSERT_EQ(appts.ImportAppointments(lines), 0);
    QStringList names;
    for (const CApptItem &line : lines) {
        names << line.ApptName;
        EXPECT_EQ(line.ApptDateTime, QDateTime(QDate(2026, 6, 25), QTime(10, 0)));
    }
    // Prefix plus the next IDs: 41 + 1 = 42, then 43 and 44.
    EXPECT_EQ(names, (QStringList{"Appt42", "Appt43", "Appt44"}));
    EXPECT_EQ(lines[2].ApptID, 44);
    EXPECT_EQ(appts.GetLastApptNumber(), 44);

    StartAppts();
    // In insertion order: the seed, then the three imports.
    EXPECT_EQ(TableColumn("Appointment", "ApptName"),
              (QStringList{"Seed", "Appt42", "Appt43", "Appt44"}));
    // The recipient of an imported line is stored with it.
    EXPECT_EQ(Get(43).Recipients.size(), 1u);
}

TEST_P(ApptOperationsTest, DeletingABookRemovesItsAppointmentsEverywhere)
{
    // The recording external interface manager receives the reminder jobs.
    StartEIManager();
    AddContact("Ann", "+6591000001");
    CApptBkManager &appts = StartAppts();
    CApptBookItem dental;
    dental.ApptBookName = "Dental";
    ASSERT_EQ(appts.AddApptBook(dental), 0);
    // The first added book gets ID 1; the default book is the one left afterwards.
    EXPECT_EQ(dental.ApptBookID, 1);

    // Both appointments are on 2026-06-20, so the clock treats them alike; only the book tells
    // them apart.
    m_clock.Set(QDateTime(QDate(2026, 6, 19), QTime(9, 0)));
    CApptItem kept = Appt("Kept", QDate(2026, 6, 20));
    CApptItem gone = Appt("Gone", QDate(2026, 6, 20));
    gone.ApptBookID = dental.ApptBookID;
    for (CApptItem *appt : {&kept, &gone}) {
        appt->Recipients = {CRecipient(CRecipient::Contact, 1)};
        ASSERT_EQ(appts.AddAppointment(*appt), 0);
        CApptResponseItem reply;
        // The sender number is set to the appointment's name, which tells the two replies apart.
        reply.SenderNumber = appt->ApptName;
        ASSERT_EQ(appts.StoreResponses(reply, {appt->ApptID}), 0);
    }

    ASSERT_EQ(appts.DeleteApptBook(dental.ApptBookID), 0);
    std::vector<CApptBookItem> books;
    appts.GetApptBookList(books);
    ASSERT_EQ(books.size(), 1u);
    EXPECT_EQ(books[0].ApptBookName, "Default");
    // Memory, the book table, the appointment table and both child tables must each lose every row
    // of the deleted book.
    ASSERT_EQ(All().size(), 1u);
    EXPECT_EQ(All()[0].ApptName, "Kept");
    EXPECT_EQ(TableColumn("AppointmentBook", "ApptBookName"), QStringList{"Default"});
    EXPECT_EQ(TableColumn("Appointment", "ApptName"), QStringList{"Kept"});
    const QString keptID = QString::number(kept.ApptID);
    EXPECT_EQ(TableColumn("AppointmentRecipient", "ApptID"), QStringList{keptID});
    EXPECT_EQ(TableColumn("AppointmentResponse", "ApptID"), QStringList{keptID});

    // A single pass runs by hand, because StartAppts stopped the worker.
    appts.ProcessReminders();
    EXPECT_EQ(SentTexts(), QStringList{"first: +6591000001"}); // the kept one only
}

TEST_P(ApptOperationsTest, BooksAreFoundByNameIgnoringCaseAndReadAsCopies)
{
    CApptBkManager &appts = StartAppts();
    CApptBookItem eyes;
    eyes.ApptBookName = "Eyes";
    eyes.ApptBookDesc = "Optometry";
    ASSERT_EQ(appts.AddApptBook(eyes), 0);
    // Case is ignored, so "default" finds the default book, ID 0. An unknown name gives -1.
    EXPECT_EQ(appts.GetApptBookID("default"), 0);
    EXPECT_EQ(appts.GetApptBookID("EYES"), eyes.ApptBookID);
    EXPECT_EQ(appts.GetApptBookID("Ears"), -1);

    CApptBookItem renamed;
    renamed.ApptBookName = "Vision";
    renamed.ApptBookDesc = "Eyes and glasses";
    ASSERT_EQ(appts.UpdateApptBook(eyes.ApptBookID, renamed), 0);
    CApptBookItem out;
    // A preset ID shows that GetApptBook copies the name and description but not the ID.
    out.ApptBookID = 77;
    ASSERT_EQ(appts.GetApptBook(eyes.ApptBookID, out), 1);
    EXPECT_EQ(out.ApptBookID, 77); // the caller's ID stays
    EXPECT_EQ(out.ApptBookName, "Vision");
    EXPECT_EQ(out.ApptBookDesc, "Eyes and glasses");
    // An unknown ID gives 0 and leaves out as it was.
    EXPECT_EQ(appts.GetApptBook(5, out), 0);
    EXPECT_EQ(out.ApptBookName, "Vision");
    // The rename must survive a restart.
    StartAppts();
    EXPECT_EQ(m_appts->GetApptBookID("vision"), eyes.ApptBookID);
}

TEST_P(ApptOperationsTest, ADeletedAppointmentIsGoneAndItsIDChangesNothing)
{
    CApptBkManager &appts = StartAppts();
    CApptItem first = Appt("First", QDate(2026, 6, 20));
    CApptItem second = Appt("Second", QDate(2026, 6, 21));
    second.Recipients = {CRecipient(CRecipient::Contact, 8)};
    ASSERT_EQ(appts.AddAppointment(first), 0);
    ASSERT_EQ(appts.AddAppointment(second), 0);
    CApptResponseItem reply;
    reply.SenderNumber = "+6591000008";
    ASSERT_EQ(appts.StoreResponses(reply, {second.ApptID}), 0);
    ASSERT_EQ(appts.DeleteAppointment(second.ApptID), 0);

    CApptItem out;
    // A preset name shows that a failed lookup leaves out untouched.
    out.ApptName = "untouched";
    EXPECT_EQ(appts.GetAppointment(second.ApptID, out), 0);
    EXPECT_EQ(out.ApptName, "untouched");
    // An update or a move of the deleted ID writes nothing, so no recipient row is left for a
    // later appointment that is given the same ID after a restart.
    CApptItem stranger = second;
    stranger.Recipients = {CRecipient(CRecipient::Contact, 99)};
    // An unknown ID gives 0 for an update, a move and a second delete alike.
    EXPECT_EQ(appts.UpdateAppointment(second.ApptID, stranger), 0);
    EXPECT_EQ(appts.ChangeAppointmentDate(second.ApptID, 0, 2026, 7, 1, 9, 0, 10, 0), 0);
    EXPECT_EQ(appts.DeleteAppointment(second.ApptID), 0);
    EXPECT_EQ(All().size(), 1u);
    EXPECT_TRUE(TableColumn("AppointmentRecipient", "ApptID").isEmpty());
    EXPECT_TRUE(TableColumn("AppointmentResponse", "ApptID").isEmpty());

    // After a restart the next ID is the table's top ID plus one. With only the first appointment
    // left, that is second's old ID.
    CApptBkManager &restarted = StartAppts();
    CApptItem reused = Appt("Reused", QDate(2026, 6, 22));
    ASSERT_EQ(restarted.AddAppointment(reused), 0);
    EXPECT_EQ(reused.ApptID, second.ApptID); // the top ID is given again after a restart
    StartAppts();
    const CApptItem loaded = Get(reused.ApptID);
    // No recipient or reply from the deleted appointment comes back under its reused ID.
    EXPECT_TRUE(loaded.Recipients.empty());
    EXPECT_TRUE(loaded.Responses.empty());
}

// Every change is one transaction: a table that fails leaves tables and memory as they were and
// gives 802.
TEST_P(ApptOperationsTest, ABrokenTableGives802WithNothingChanged)
{
    CApptBkManager &appts = StartAppts();
    CApptItem kept = ThreeSent("Kept");
    kept.Recipients = {CRecipient(CRecipient::Contact, 1)};
    ASSERT_EQ(appts.AddAppointment(kept), 0);
    CApptBookItem book;
    book.ApptBookName = "Second";
    ASSERT_EQ(appts.AddApptBook(book), 0);
    // A snapshot of memory and tables in one list: one line per appointment and per book, then
    // three table readouts. A single comparison covers everything.
    const auto before = [&] {
        QStringList state;
        for (const CApptItem &appt : All())
            state << QString("%1 %2 %3 %4 %5")
                         .arg(appt.ApptID)
                         .arg(appt.ApptName, Statuses(appt))
                         .arg(appt.Recipients.size())
                         .arg(appt.Responses.size());
        std::vector<CApptBookItem> books;
        appts.GetApptBookList(books);
        for (const CApptBookItem &b : books)
            state << QString("book %1 %2").arg(b.ApptBookID).arg(b.ApptBookName);
        return state << TableColumn("Appointment", "ApptName").join(",") << TableStatuses()
                     << TableColumn("AppointmentBook", "ApptBookName").join(",");
    };
    const QStringList state = before();

    // A renamed table makes every change that writes recipient rows fail inside its transaction.
    ExecSql("ALTER TABLE \"AppointmentRecipient\" RENAME TO \"Away\"");
    CApptItem added = Appt("Added", QDate(2026, 6, 21));
    added.Recipients = {CRecipient(CRecipient::Contact, 2)};
    EXPECT_EQ(appts.AddAppointment(added), CApptBkManager::DatabaseFailed);
    // A failed add leaves the item's ID at 0.
    EXPECT_EQ(added.ApptID, 0);
    CApptItem edited = kept;
    edited.ApptName = "Edited";
    edited.FirstPreferHour = 7;
    edited.FirstSMSStatus = CApptItem::Pending;
    EXPECT_EQ(appts.UpdateAppointment(kept.ApptID, edited), CApptBkManager::DatabaseFailed);
    std::vector<CApptItem> lines{Appt("Line", QDate(2026, 6, 22))};
    lines[0].Recipients = {CRecipient(CRecipient::Contact, 2)};
    EXPECT_EQ(appts.ImportAppointments(lines), CApptBkManager::DatabaseFailed);
    // A failed import does not rename its lines.
    EXPECT_EQ(lines[0].ApptName, "Line");
    EXPECT_EQ(appts.DeleteAppointment(kept.ApptID), CApptBkManager::DatabaseFailed);
    EXPECT_EQ(appts.DeleteApptBook(0), CApptBkManager::DatabaseFailed);
    EXPECT_EQ(before(), state);
    // Failed adds and imports use up no appointment number.
    EXPECT_EQ(appts.GetLastApptNumber(), kept.ApptID);
    ExecSql("ALTER TABLE \"Away\" RENAME TO \"AppointmentRecipient\"");

    ExecSql("ALTER TABLE \"AppointmentResponse\" RENAME TO \"Away\"");
    CApptResponseItem reply;
    reply.SenderNumber = "+6591000001";
    EXPECT_EQ(appts.StoreResponses(reply, {kept.ApptID}), CApptBkManager::DatabaseFailed);
    EXPECT_EQ(appts.DeleteAppointment(kept.ApptID), CApptBkManager::DatabaseFailed);
    EXPECT_EQ(before(), state);
    ExecSql("ALTER TABLE \"Away\" RENAME TO \"AppointmentResponse\"");

    // The book table is renamed back before the snapshot, because the snapshot itself reads that
    // table.
    ExecSql("ALTER TABLE \"AppointmentBook\" RENAME TO \"Away\"");
    CApptBookItem third;
    third.ApptBookName = "Third";
    EXPECT_EQ(appts.AddApptBook(third), CApptBkManager::DatabaseFailed);
    EXPECT_EQ(appts.UpdateApptBook(book.ApptBookID, third), CApptBkManager::DatabaseFailed);
    EXPECT_EQ(appts.DeleteApptBook(book.ApptBookID), CApptBkManager::DatabaseFailed);
    ExecSql("ALTER TABLE \"Away\" RENAME TO \"AppointmentBook\"");
    EXPECT_EQ(before(), state);

    ExecSql("ALTER TABLE \"Appointment\" RENAME TO \"Away\"");
    // The move writes the appointment row, so renaming that table alone makes it fail.
    EXPECT_EQ(appts.ChangeAppointmentDate(kept.ApptID, 0, 2026, 7, 1, 9, 0, 10, 0),
              CApptBkManager::DatabaseFailed);
    ExecSql("ALTER TABLE \"Away\" RENAME TO \"Appointment\"");
    EXPECT_EQ(before(), state);

    // The next book still gets the next ID: nothing was used up by the failures.
    ASSERT_EQ(appts.AddApptBook(third), 0);
    // With book at ID 1, third gets 2.
    EXPECT_EQ(third.ApptBookID, book.ApptBookID + 1);
}

// Runs every test above once per backend.
VEXA_INSTANTIATE_ON_BACKENDS(ApptOperationsTest);

} // namespace
} // namespace vexa::test
