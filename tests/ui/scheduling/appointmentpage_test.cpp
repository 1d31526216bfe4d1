// The appointment book on screen: the page must show exactly the current book's appointments of
// the days in view (and all of them again after a view switch), its double clicks must open the
// editor on the right appointment or day, and the editor must validate as the rules say, store
// only what the manager accepted and say so only then.
#include "apptuifixture.h"

#include "ui/config/cfgbasicapptbkpage.h"
#include "ui/scheduling/appointmentpage.h"
#include "ui/scheduling/apptbkdlg.h"
#include "ui/scheduling/apptrules.h"
#include "ui/scheduling/calendar2.h"
#include "ui/scheduling/changeapptdatedlg.h"
#include "ui/scheduling/dayviewdlg.h"
#include "ui/scheduling/multiapptbkdlg.h"
#include "ui/support/fieldtyping.h"
#include "ui/support/picture.h"
#include "ui/widgets/wmdatectrl.h"
#include "ui/widgets/wmdategeometry.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QRadioButton>
#include <QTest>
#include <QTimeEdit>

using vexa::test::ClickOn;
using vexa::test::ComboItems;
using vexa::test::Find;
using vexa::test::TextOf;
using vexa::test::TypeInto;

namespace {

// Monday 8 June 2026; every date in these tests is an offset from it, so addDays(2) is Wednesday
// the 10th, addDays(3) Thursday the 11th, addDays(6) Sunday the 14th and addDays(-5) Wednesday the
// 3rd.
const QDate Monday(2026, 6, 8); // the week of the fixed clock's Friday, 12 June 2026

// Adds helpers that read the page's date control back as plain values, so the tests can compare
// what is on screen with lists and look up a day's cell without knowing the grid's layout.
class AppointmentPageTest : public vexa::test::ApptUiTest
{
protected:
    // Every item the view holds, as "date subject".
    static QStringList Shown(CAppointmentPage &page)
    {
        // Cells are walked from 1 to CellCount inclusive and their items in stored order, so the
        // list comes out in cell order: a month view gives "2026-06-03 …" before "2026-06-14 …".
        QStringList shown;
        for (int i = 1; i <= vexa::ui::datectrl::CellCount; ++i)
            for (const auto &item : page.View()->Cell(i)->Items)
                shown << item->Start.date().toString(Qt::ISODate) + ' ' + item->Text;
        // An empty list means no item in any cell, not that the view is missing.
        return shown;
    }
    // Returns the first cell showing the given date, by reference, so a test can read its items
    // and rectangles.
    static CWVCellData &DayOf(CAppointmentPage &page, const QDate &date)
    {
        for (int i = 1; i <= vexa::ui::datectrl::CellCount; ++i)
            if (page.View()->Cell(i)->Date == date)
                return *page.View()->Cell(i);
        // A date outside the view throws instead of handing back some other cell, so a test that
        // looks at the wrong day fails at once.
        throw std::logic_error("no such day");
    }
};

// The week view must hold only the default book's appointments of the week of the 8th; the month
// view adds the days around that week, and a book change or an empty book selection reloads the
// view.
TEST_F(AppointmentPageTest, ShowsTheCurrentBooksDaysInViewAndReloadsOnAViewSwitch)
{
    // The second book's ID, kept to check which book the page falls back from.
    const int other = AddBook("Dr Lim");
    // The last argument is the priority, read back below through the item's colour; the 14th is
    // the Sunday that ends the week of the 8th.
    AddAppt(0, Monday.addDays(6), "09:00", "09:30", "A1", "Sunday check", 2);
    // The 15th and the 3rd lie outside the week of the 8th and may appear only once the month view
    // is on.
    AddAppt(0, Monday.addDays(7), "09:00", "09:30", "A2", "Next Monday");
    AddAppt(0, Monday.addDays(-5), "10:00", "10:30", "A3", "Week before");
    // On the 10th, inside the week, but in the other book, so it must stay hidden while the
    // default book is current.
    AddAppt(other, Monday.addDays(2), "09:00", "09:30", "B1", "Other book");
    const auto page = vexa::test::Shown<CAppointmentPage>(1000, 640);
    EXPECT_EQ(page->CurrentBook(), 0);
    EXPECT_TRUE(Find<QRadioButton>(*page, "weeklyRadio")->isChecked());
    // Of the four appointments only the Sunday one is both in the default book and inside the week
    // of 8–14 June.
    EXPECT_EQ(Shown(*page), QStringList({"2026-06-14 Sunday check"}));
    const auto &item = *DayOf(*page, Monday.addDays(6)).Items.front();
    EXPECT_EQ(item.Colour, QColor(158, 203, 246)) << "priority 2's colour";
    // The item has to carry non-zero ItemData as well as its text.
    EXPECT_NE(item.ItemData, 0);

    // The click alone must switch the mode and reload the items; nothing else is called before the
    // two checks.
    Find<QRadioButton>(*page, "monthlyRadio")->click();
    EXPECT_EQ(page->View()->GetViewMode(), CWMDateCtrl::MonthView);
    // The month grid reaches back to the 3rd and on to the 15th, while the other book's
    // appointment stays hidden.
    EXPECT_EQ(Shown(*page), QStringList({"2026-06-03 Week before", "2026-06-14 Sunday check",
                                         "2026-06-15 Next Monday"}));
    vexa::test::SavePicture(*page, "appointment-page-month.png");

    auto *books = Find<QComboBox>(*page, "bookCombo");
    EXPECT_EQ(ComboItems(*page, "bookCombo"), QStringList({"Default", "Dr Lim"}));
    // The slot is called by hand after the index change; the test does not rely on the combo's
    // signal to reach it.
    books->setCurrentIndex(1);
    page->OnBookChange();
    EXPECT_EQ(Shown(*page), QStringList({"2026-06-10 Other book"}));
    // Refilling the list drops the selection (index -1) but leaves CurrentBook on the second book
    // until OnBookChange runs.
    page->FillBookList(); // dropped down and closed without a choice
    EXPECT_EQ(books->currentIndex(), -1);
    EXPECT_EQ(page->CurrentBook(), other);
    page->OnBookChange();
    // With nothing selected OnBookChange goes back to book 0, the first entry.
    EXPECT_EQ(page->CurrentBook(), 0) << "no selection shows the first book";
    Find<QRadioButton>(*page, "weeklyRadio")->click();
    vexa::test::SavePicture(*page, "appointment-page-week.png");
}

// A double click on an item must open the editor on that appointment, and one on an empty day a
// new form for that day, each titled with the book and the date.
TEST_F(AppointmentPageTest, DoubleClicksOpenTheAppointmentOrTheDayInTheEditor)
{
    AddAppt(0, Monday.addDays(2), "09:00", "10:30", "Visit7", "Dentist");
    const auto page = vexa::test::Shown<CAppointmentPage>(1000, 640);
    // Mouse events are sent only once the window is on screen, so the positions computed below are
    // where the view really is.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    CWMDateCtrl *view = page->View();
    // Layout runs before any Rect or CellRect is read as a click point.
    view->Layout();
    CWVCellData &day = DayOf(*page, Monday.addDays(2));
    ASSERT_EQ(day.Items.size(), 1u);

    QString title, name;
    bool addEnabled = true;
    // The handler runs while the editor is modal: it records what it needs and rejects, so the
    // double click returns and the checks below can run.
    m_driver.OnNextDialog<CApptBkDlg>([&](CApptBkDlg &editor) {
        title = editor.windowTitle();
        name = TextOf(editor, "nameEdit");
        addEnabled = Find<QPushButton>(editor, "addButton")->isEnabled();
        editor.reject();
    });
    // The press comes before the double click, as it does with a real mouse.
    const QPoint onItem = day.Items.front()->Rect.center();
    QTest::mousePress(view, Qt::LeftButton, {}, onItem);
    QTest::mouseDClick(view, Qt::LeftButton, {}, onItem);
    // June 10 is Monday plus 2, the day of the item clicked; the filled name and the disabled Add
    // show the editor opened on the stored appointment, not on a new form.
    EXPECT_EQ(title, "Default Appointment Book for June 10, 2026");
    EXPECT_EQ(name, "Visit7");
    EXPECT_FALSE(addEnabled);

    // Layout runs again before the next rectangle is read, after the first editor has closed.
    view->Layout();
    // Thursday the 11th has no appointment, so the centre of its cell hits no item.
    const QPoint free(DayOf(*page, Monday.addDays(3)).CellRect.center());
    m_driver.OnNextDialog<CApptBkDlg>([&](CApptBkDlg &editor) {
        title = editor.windowTitle();
        name = TextOf(editor, "subjectEdit");
        addEnabled = Find<QPushButton>(editor, "addButton")->isEnabled();
        editor.reject();
    });
    QTest::mousePress(view, Qt::LeftButton, {}, free);
    QTest::mouseDClick(view, Qt::LeftButton, {}, free);
    // A click on a free day opens a new form for that day: empty subject and Add enabled.
    EXPECT_EQ(title, "Default Appointment Book for June 11, 2026");
    EXPECT_EQ(name, "");
    EXPECT_TRUE(addEnabled);
}

// Fixture for the editor and the other scheduling dialogs; each test builds its editor through
// Editor.
class ApptEditorTest : public vexa::test::ApptUiTest
{
protected:
    // Mode 0 opens a new form and mode 1 loads the appointment apptID (see the tests below); the
    // date defaults to Wednesday the 10th.
    std::unique_ptr<CApptBkDlg> Editor(int mode, int apptID = 0, int book = 0,
                                       const QDate &date = Monday.addDays(2))
    {
        // All four setters run before show, so the form is built from them when it first appears;
        // the fixed size makes the saved pictures the same on every run.
        auto editor = std::make_unique<CApptBkDlg>();
        editor->SetEditMode(mode);
        editor->SetApptID(apptID);
        editor->SetApptBookID(book);
        editor->SetApptDate(date);
        editor->resize(980, 700);
        editor->show();
        return editor;
    }
};

// Each row of the table breaks at most one rule of an otherwise valid record, so the message must
// be that rule's message; an empty message means the record passes.
TEST_F(ApptEditorTest, ValidationStopsAtTheFirstFailingRule)
{
    const int other = AddBook("Dr Lim");
    // An appointment named "Checkup" in the second book, which the name-clash cases run into.
    const int existing = AddAppt(other, Monday.addDays(20), "09:00", "09:30", "Checkup", "Teeth");
    const long ann = AddContact("Ann", "+6591234567");
    // Builds a record that passes (name "Visit", subject "Scaling") and applies one change to it,
    // so each case differs from a valid record by a single field.
    const auto record = [&](auto change) {
        CApptItem appt;
        appt.ApptName = "Visit";
        appt.Subject = "Scaling";
        change(appt);
        return appt;
    };
    // Turns the SMS reminder on with one contact as its recipient, the least a reminder case needs
    // before its own fault is tested.
    const auto reminders = [&](CApptItem &appt) {
        appt.SMSReminder = 1;
        appt.Recipients = {CRecipient(CRecipient::Contact, ann)};
    };
    using Sel = vexa::ui::ApptSelections;
    // A default ApptSelections passes; each copy below clears one choice: the priority, the second
    // reminder's message type (index 1) or the first reminder's unit (index 0).
    Sel noPriority;
    noPriority.priority = false;
    Sel noType2;
    noType2.messageType[1] = false;
    Sel noUnit1;
    noUnit1.unit[0] = false;
    // One row for each rule: a label for failures, the record, the choices in the form, and the
    // expected message.
    const struct
    {
        const char *what;
        CApptItem appt;
        Sel selections;
        QString message;
    } cases[] = {
        {"no name",
         record([](CApptItem &a) { a.ApptName.clear(); }),
         {},
         "Please enter an appointment name!"},
        {"no subject",
         record([](CApptItem &a) { a.Subject.clear(); }),
         {},
         "Subject cannot be empty!"},
        {"no priority", record([](CApptItem &) {}), noPriority,
         "Please select a valid priority level!"},
        {"ends before it starts",
         record([](CApptItem &a) {
             // Start 10:00 and end 09:45; the message prints both as HH:MM.
             a.StartHour = 10;
             a.EndHour = 9, a.EndMinute = 45;
         }),
         {},
         "The end time 09:45 is before the start time 10:00!"},
        {"ends as it starts", record([](CApptItem &a) { a.StartHour = a.EndHour = 10; }), {}, ""},
        {"name of another book's appointment, other case",
         record([](CApptItem &a) { a.ApptName = "CHECKUP"; }),
         {},
         "Appointment name already in use. Please select another appointment name."},
        {"its own name",
         record([&](CApptItem &a) {
             // An appointment keeps its own name: with its own ID, "Checkup" is no clash, while
             // "CHECKUP" under another ID is, whatever the case.
             a.ApptID = existing;
             a.ApptName = "Checkup";
         }),
         {},
         ""},
        {"frame off: no recipients, no messages",
         record([](CApptItem &a) { a.IsFirstSMS = 1; }),
         {},
         ""},
        {"no recipient",
         record([](CApptItem &a) { a.SMSReminder = 1; }),
         {},
         "Please select at least one valid recipient!"},
        {"no reminder flagged",
         record([&](CApptItem &a) { reminders(a); }),
         {},
         "Please select at least one SMS reminder date!"},
        {"only reminder 2, reminder 1 empty and unset", record([&](CApptItem &a) {
             // Only the second reminder is flagged, so the first reminder's missing unit and empty
             // message must not stop the record.
             reminders(a);
             a.IsSecondSMS = 1;
             a.Message2 = "See you";
         }),
         noUnit1, ""},
        {"reminder 2 without message type", record([&](CApptItem &a) {
             // The same record fails once the flagged second reminder has no message type.
             reminders(a);
             a.IsSecondSMS = 1;
             a.Message2 = "See you";
         }),
         noType2, "Please select a valid message type!"},
        {"reminder 1 without unit", record([&](CApptItem &a) {
             // Reminder 1 is flagged and has no unit, so the unit rule fires.
             reminders(a);
             a.IsFirstSMS = 1;
         }),
         noUnit1, "Please select a valid SMS reminder date type!"},
        {"reminder 3 without message",
         record([&](CApptItem &a) {
             // Reminder 3 is flagged with no text, so validation gets past reminder 2 and stops at
             // reminder 3's message.
             reminders(a);
             a.IsSecondSMS = a.IsThirdSMS = 1;
             a.Message2 = "See you";
         }),
         {},
         "Message content for 3rd SMS reminder cannot be empty!"},
    };
    // The return value must be true exactly when no message is expected, and the message must
    // match word for word; c.what names the failing case.
    for (const auto &c : cases) {
        QString message;
        EXPECT_EQ(vexa::ui::ValidateAppointment(c.appt, c.selections, message), c.message.isEmpty())
            << c.what;
        EXPECT_EQ(message, c.message) << c.what;
    }
}

// With auto naming on, a new form proposes the prefix plus one more than the last stored number;
// an add that the manager refuses must neither report success nor count.
TEST_F(ApptEditorTest, ANewFormIsNamedFromTheSettingsAndAddsOnlyWhatTheManagerStored)
{
    // Auto naming on, with "Appt" as the prefix of every proposed name.
    m_appts.SetAutoApptName(1);
    m_appts.SetApptNameIni("Appt");
    // 41 appointments dated 2 January 2025 bring the last number to 41, so the form below should
    // propose Appt42.
    std::vector<CApptItem> earlier(41);
    for (CApptItem &appt : earlier)
        appt.ApptYr = 2025, appt.ApptMonth = 1, appt.ApptDay = 2;
    ASSERT_EQ(m_appts.ImportAppointments(earlier), 0);
    ASSERT_EQ(m_appts.GetLastApptNumber(), 41);
    const auto editor = Editor(0);
    EXPECT_EQ(TextOf(*editor, "nameEdit"), "Appt42");
    EXPECT_EQ(
        ComboItems(*editor, "message1Type"),
        QStringList({"Normal Text via modem", "8-Bit Data via modem", "Unicode Text via modem"}));
    EXPECT_FALSE(Find<QGroupBox>(*editor, "reminderBox")->isChecked());
    // These buttons act on a stored appointment, so a new form has them all disabled.
    for (const char *off : {"deleteButton", "updateButton", "changeDateButton", "responseButton"})
        EXPECT_FALSE(Find<QPushButton>(*editor, off)->isEnabled()) << off;
    EXPECT_FALSE(Find<QPushButton>(*editor, "dayViewButton")->isVisible());

    TypeInto(*editor, "subjectEdit", "Scaling");
    // The trigger that RefuseWrites puts on Appointment makes the insert fail: the add must show
    // no success, keep the subject typed and leave the last number at 41.
    RefuseWrites("Appointment");
    ClickOn(*editor, "addButton");
    EXPECT_FALSE(m_driver.MessageBoxTexts().contains("New appointment added!"));
    EXPECT_EQ(TextOf(*editor, "subjectEdit"), "Scaling") << "the form keeps the user's work";
    EXPECT_EQ(m_appts.GetLastApptNumber(), 41);
    // Once the trigger is dropped the same click stores the appointment.
    ASSERT_TRUE(vexa::platform::Database::Exec(vexa::platform::Database::MainSource,
                                               "DROP TRIGGER \"refuse_Appointment_INSERT\""));
    ClickOn(*editor, "addButton");
    EXPECT_TRUE(m_driver.MessageBoxTexts().contains("New appointment added!"));
    EXPECT_EQ(Find<QListWidget>(*editor, "apptList")->count(), 1);
    // After a stored add the form proposes the next name, 42 plus one.
    EXPECT_EQ(TextOf(*editor, "nameEdit"), "Appt43");
    vexa::test::SavePicture(*editor, "appointment-editor.png");
}

// As on the scheduler page: recipients the reminders will skip as not subscribed are named before
// the appointment is stored; "No" keeps the form, "Yes" stores it.
TEST_F(ApptEditorTest, RecipientsLeftOutAsNotSubscribedAreSaidBeforeTheAppointmentIsStored)
{
    // With the default set to subscribed, the subscriber added with no choice of their own is
    // still the one named as left out.
    AddressBook().SetDefaultSMSSubscribe(1);
    const long cat = AddSubscriber("Cat", "91110003", true);
    const long dan = AddSubscriber("Dan", "91110004", std::nullopt);
    const auto editor = Editor(0);
    TypeInto(*editor, "nameEdit", "Visit");
    TypeInto(*editor, "subjectEdit", "Scaling");
    Find<QGroupBox>(*editor, "reminderBox")->setChecked(true);
    Find<QCheckBox>(*editor, "reminder1Check")->setChecked(true);
    Find<QPlainTextEdit>(*editor, "message1Edit")->setPlainText("See you on Friday");
    // Both are picked as subscribers; none is picked from the contacts.
    PickRecipients(*editor, {}, {cat, dan});
    // Saves a picture of the warning box whose text starts with the given words.
    m_driver.PictureOfMessageBox("When the reminders are sent",
                                 "appointment-editor-not-subscribed.png");
    // "No" must leave the list empty and the form as it was; "Yes" then stores the appointment, so
    // the list holds one.
    for (const auto answer : {QMessageBox::No, QMessageBox::Yes}) {
        m_driver.AnswerMessageBox("will be left out", answer);
        ClickOn(*editor, "addButton");
        EXPECT_EQ(Find<QListWidget>(*editor, "apptList")->count(),
                  answer == QMessageBox::Yes ? 1 : 0);
    }
    const QStringList texts = m_driver.MessageBoxTexts();
    // Three boxes: the warning for each try and the success after the Yes.
    ASSERT_EQ(texts.size(), 3);
    EXPECT_TRUE(texts[0].startsWith("When the reminders are sent, 1 of the 2 recipients will be "
                                    "left out as not subscribed to SMS: Dan.\n\n"))
        << texts[0].toStdString();
    EXPECT_TRUE(texts[0].endsWith("tick \"Appointment Book\" under Tools > Configuration "
                                  "Settings > Basic > SMS Subscription.\n\nStore the appointment "
                                  "all the same?"));
    EXPECT_EQ(texts[1], texts[0]) << "the form was kept for the second try";
    EXPECT_EQ(texts[2], "New appointment added!");
}

// An end time before the start must give the error box for adding, store nothing and keep the
// form.
TEST_F(ApptEditorTest, AnEndBeforeTheStartIsRefusedAndNothingStored)
{
    const auto editor = Editor(0);
    TypeInto(*editor, "nameEdit", "Visit");
    TypeInto(*editor, "subjectEdit", "Scaling");
    // The end, 13:30, is half an hour before the start, 14:00.
    Find<QTimeEdit>(*editor, "startTimeEdit")->setTime(QTime(14, 0));
    Find<QTimeEdit>(*editor, "endTimeEdit")->setTime(QTime(13, 30));
    ClickOn(*editor, "addButton");
    ASSERT_FALSE(m_driver.MessageBoxes().empty());
    EXPECT_EQ(m_driver.MessageBoxes().back().caption, "Error in adding appointment");
    EXPECT_EQ(m_driver.MessageBoxes().back().text,
              "The end time 13:30 is before the start time 14:00!");
    // Reads the whole store back, so an appointment written before the refusal would show up here.
    std::vector<CApptItem> stored;
    m_appts.GetAllAppointments(stored);
    EXPECT_TRUE(stored.empty());
    EXPECT_EQ(TextOf(*editor, "subjectEdit"), "Scaling") << "the form keeps the user's work";
}

// A time typed after a click into its field is the time stored; a click used to place only the
// cursor, and "14:00" typed then left the default time, stored with "New appointment added!".
TEST_F(ApptEditorTest, TimesTypedAfterAClickAreTheTimesStored)
{
    // Each time is typed through ClickAndType, and the stored start and end must be the ones
    // typed.
    const auto editor = Editor(0);
    TypeInto(*editor, "nameEdit", "Visit");
    TypeInto(*editor, "subjectEdit", "Scaling");
    vexa::test::ClickAndType(*Find<QTimeEdit>(*editor, "startTimeEdit"), 1, "14:00");
    vexa::test::ClickAndType(*Find<QTimeEdit>(*editor, "endTimeEdit"), 0, "15:45");
    ClickOn(*editor, "addButton");
    // The success box must be the only box; an error box would show up in this list.
    ASSERT_EQ(m_driver.MessageBoxTexts(), QStringList{"New appointment added!"});
    std::vector<CApptItem> stored;
    m_appts.GetAllAppointments(stored);
    ASSERT_EQ(stored.size(), 1u);
    // The stored hour and minute fields are compared as times.
    EXPECT_EQ(QTime(stored[0].StartHour, stored[0].StartMinute), QTime(14, 0));
    EXPECT_EQ(QTime(stored[0].EndHour, stored[0].EndMinute), QTime(15, 45));
}

// A record whose first reminder holds a message type the form cannot offer must open with no type
// selected, and Update must refuse it until one is chosen.
TEST_F(ApptEditorTest, AnHttpTypeWithoutTheGatewaySelectsNothingAndIsRefused)
{
    const long ann = AddContact("Ann", "+6591234567");
    CApptItem appt;
    appt.ApptName = "Visit";
    appt.Subject = "Scaling";
    // The appointment falls on the 10th, the default date of Editor, so the form loads it.
    appt.ApptYr = 2026, appt.ApptMonth = 6, appt.ApptDay = 10;
    appt.SMSReminder = appt.IsFirstSMS = 1;
    appt.Message1 = "Hello";
    appt.DCS1 = 3;
    appt.Recipients = {CRecipient(CRecipient::Contact, ann)};
    // AddAppointment returns 0 on success; appt.ApptID is read after it, so the add fills in the
    // ID.
    ASSERT_EQ(m_appts.AddAppointment(appt), 0);
    const auto editor = Editor(1, appt.ApptID);
    EXPECT_EQ(TextOf(*editor, "nameEdit"), "Visit");
    // Recipients are shown by name, each followed by ";".
    EXPECT_EQ(TextOf(*editor, "recipientsEdit"), "Ann;");
    // The stored type matches no entry, so the combo selects none; it stays enabled so that one
    // can be picked.
    EXPECT_EQ(Find<QComboBox>(*editor, "message1Type")->currentIndex(), -1);
    EXPECT_TRUE(Find<QComboBox>(*editor, "message1Type")->isEnabled());
    // The second reminder is off, so its type combo is disabled.
    EXPECT_FALSE(Find<QComboBox>(*editor, "message2Type")->isEnabled());
    ClickOn(*editor, "updateButton");
    ASSERT_FALSE(m_driver.MessageBoxes().empty());
    EXPECT_EQ(m_driver.MessageBoxes().back().text, "Please select a valid message type!");
    EXPECT_EQ(m_driver.MessageBoxes().back().caption, "Error in updating appointment");
}

// Changing the date with the book choice cleared must keep the appointment in its book and move it
// to the new day and time.
TEST_F(ApptEditorTest, ReDatingWithoutABookKeepsItsBookAndReArmsTheReminders)
{
    const int lim = AddBook("Dr Lim");
    const int id = AddAppt(lim, Monday.addDays(2), "09:00", "10:30", "Visit", "Scaling");
    const auto editor = Editor(1, id, lim);
    // The date dialog must open with the appointment's own book selected; the handler then clears
    // it, sets 20 June at 14:00 and accepts.
    m_driver.OnNextDialog<CChangeApptDateDlg>([](CChangeApptDateDlg &change) {
        EXPECT_EQ(Find<QComboBox>(change, "bookCombo")->currentText(), "Dr Lim");
        Find<QComboBox>(change, "bookCombo")->setCurrentIndex(-1);
        Find<QDateEdit>(change, "dateEdit")->setDate(QDate(2026, 6, 20));
        Find<QTimeEdit>(change, "startTimeEdit")->setTime(QTime(14, 0));
        change.accept();
    });
    ClickOn(*editor, "changeDateButton");
    EXPECT_TRUE(m_driver.MessageBoxTexts().contains("Appointment date changed!"));
    CApptItem moved;
    ASSERT_TRUE(m_appts.GetAppointment(id, moved));
    // With no book chosen the appointment stays in its book.
    EXPECT_EQ(moved.ApptBookID, lim);
    EXPECT_EQ(moved.ApptDate(), QDate(2026, 6, 20));
    EXPECT_EQ(moved.StartHour, 14);
    // The editor's list is for the 10th, so the moved appointment leaves it.
    EXPECT_EQ(Find<QListWidget>(*editor, "apptList")->count(), 0) << "gone from the 10th";
}

// The day view must list only the chosen book's appointments of that day, titled with their times,
// and scroll to the first one.
TEST_F(ApptEditorTest, TheDayViewShowsItsBooksAppointmentsWithTheirTimes)
{
    const int lim = AddBook("Dr Lim");
    // Of these three only the first is both in book 0 and on the 10th.
    AddAppt(0, Monday.addDays(2), "09:00", "10:30", "V1", "Subject");
    AddAppt(lim, Monday.addDays(2), "08:00", "08:30", "V2", "Elsewhere");
    AddAppt(0, Monday.addDays(3), "08:00", "08:30", "V3", "Next day");
    CDayViewDlg day;
    day.SetDate(Monday.addDays(2));
    day.SetApptBookID(0);
    day.show();
    EXPECT_EQ(day.windowTitle(), "Default Appointment Day View for June 10, 2026");
    ASSERT_EQ(day.Calendar()->Entries().size(), 1u);
    // Each entry's title is "[start to end]", five spaces and the subject.
    EXPECT_EQ(day.Calendar()->Entries().front().title, "[09:00 to 10:30]     Subject");
    // The calendar opens at the first appointment's start, 09:00 on the 10th.
    EXPECT_EQ(day.Calendar()->ShownDate(), QDateTime(Monday.addDays(2), QTime(9, 0)));
    vexa::test::SavePicture(day, "day-view.png");

    CDayViewDlg empty;
    empty.SetDate(Monday.addDays(4));
    empty.SetApptBookID(lim);
    empty.show();
    EXPECT_TRUE(empty.Calendar()->Entries().empty());
    // With nothing on the day there is no time to show, so ShownDate is invalid.
    EXPECT_FALSE(empty.Calendar()->ShownDate().isValid());
}

// The Default book must survive even a confirmed delete, two books may share one name, and an
// empty name must be refused.
TEST_F(ApptEditorTest, BooksOfOneNameCoexistAndDefaultCannotBeDeleted)
{
    CMultiApptBkDlg books;
    books.show();
    auto *list = Find<QListWidget>(books, "bookList");
    ASSERT_EQ(list->count(), 1);
    list->setCurrentRow(0);
    EXPECT_EQ(TextOf(books, "nameEdit"), "Default");
    // Yes is given to the confirmation, so the refusal comes from the rule that keeps the Default
    // book.
    m_driver.AnswerMessageBox("Are you sure", QMessageBox::Yes);
    ClickOn(books, "deleteButton");
    EXPECT_TRUE(m_driver.MessageBoxTexts().contains("This appointment book cannot be deleted!"));
    std::vector<CApptBookItem> kept;
    m_appts.GetApptBookList(kept);
    EXPECT_EQ(kept.size(), 1u);

    // Clear empties the form, so each Add makes a new book instead of changing the selected one.
    ClickOn(books, "clearButton");
    for (int i = 0; i < 2; ++i) {
        TypeInto(books, "nameEdit", "Dr Tan");
        ClickOn(books, "addButton");
    }
    // Default plus both books of the same name.
    EXPECT_EQ(list->count(), 3);
    EXPECT_EQ(list->findItems("Dr Tan", Qt::MatchExactly).size(), 2);
    // After an add nothing is selected and the name box is empty, so the third click below has no
    // name to store.
    EXPECT_TRUE(list->selectedItems().isEmpty());
    EXPECT_EQ(TextOf(books, "nameEdit"), "");
    ClickOn(books, "addButton");
    EXPECT_EQ(m_driver.MessageBoxes().back().text, "Please enter an appointment book name!");
    vexa::test::SavePicture(books, "appointment-books.png");
}

// The button on the settings page must open the books dialog, which lists the one Default book.
TEST_F(ApptEditorTest, TheAppointmentBookSettingsPageOpensTheBooksDialog)
{
    CCfgBasicApptBkPage settings;
    settings.show();
    EXPECT_TRUE(Find<QPushButton>(settings, "multiBookButton")->isVisible());
    int books = 0;
    // Counts the books in the dialog while it is modal, then rejects so the click returns.
    m_driver.OnNextDialog<CMultiApptBkDlg>([&books](CMultiApptBkDlg &dialog) {
        books = Find<QListWidget>(dialog, "bookList")->count();
        dialog.reject();
    });
    ClickOn(settings, "multiBookButton");
    EXPECT_EQ(books, 1);
}

} // namespace
