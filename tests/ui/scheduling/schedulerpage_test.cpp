// The scheduler page is where a scheduled SMS is written: every field must reach the scheduler
// and come back when the schedule is selected, the hour picked in summer must stay that hour,
// and the user must never be told a schedule was stored when the database refused it.
#include "schedulinguifixture.h"

#include "ui/addressbook/addrbkuifixture.h"

#include "ui/addressbook/advselectdlg.h"
#include "ui/addressbook/checklistmodel.h"
#include "ui/addressbook/contactchecklist.h"
#include "ui/addressbook/recipientdlg.h"
#include "ui/scheduling/schedulercalendardlg.h"
#include "ui/scheduling/schedulerpage.h"
#include "ui/support/fieldtyping.h"
#include "ui/support/picture.h"
#include "ui/widgets/extlistbox.h"
#include "ui/widgets/mychecklistbox.h"

#include "support/scopedtimezone.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QTimeEdit>

using vexa::test::ClickOn;
using vexa::test::ComboItems;
using vexa::test::Find;
using vexa::test::TextOf;
using vexa::test::TypeInto;

namespace {

// Builds a local-time QDateTime with whole minutes. Under the London zone that the fixture sets,
// July values carry a one-hour summer offset and December values carry none.
QDateTime At(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

// Each test starts from an address book that the constructor fills with two contacts and one
// group. Their ids stay in ann, bob and staff for picking recipients and for comparing stored
// ones.
class SchedulerPageTest : public vexa::test::SchedulingUiTest
{
protected:
    SchedulerPageTest()
    {
        ann = AddContact("Ann");
        bob = AddContact("Bob");
        staff = AddGroup("Staff");
    }
    // Each call builds a new page that the caller owns through the returned pointer. A test can
    // therefore drop one page and build another under changed settings.
    std::unique_ptr<CSchedulerPage> Page() { return vexa::test::Shown<CSchedulerPage>(980, 640); }
    // The tests expect "A--C" while the form holds no selected schedule, and "-DUC" while a
    // schedule from the list is selected.
    static QString Buttons(QWidget &page) { return vexa::test::EditButtonStates(page); }
    // One QDateTime drives a pair of pickers: its date goes to the date edit and its time to the
    // time edit.
    static void SetPickers(QWidget &page, const char *date, const char *time,
                           const QDateTime &value)
    {
        Find<QDateEdit>(page, date)->setDate(value.date());
        Find<QTimeEdit>(page, time)->setTime(value.time());
    }
    // Joins a pair of pickers back into one local QDateTime, so it can be compared directly with
    // values built by At.
    static QDateTime Pickers(QWidget &page, const char *date, const char *time)
    {
        return QDateTime(Find<QDateEdit>(page, date)->date(), Find<QTimeEdit>(page, time)->time());
    }
    // The count spin and its two labels must switch together. A label out of step fails the test
    // here, even when the returned state is the one the caller expects.
    static bool EveryControlsEnabled(QWidget &page)
    {
        const bool count = Find<QSpinBox>(page, "customizedSpin")->isEnabled();
        EXPECT_EQ(Find<QLabel>(page, "everyLabel")->isEnabled(), count);
        EXPECT_EQ(Find<QLabel>(page, "daysLabel")->isEnabled(), count);
        return count;
    }
    // A full form: a specific date in summer 2 days ahead of its send time, and a customized
    // interval every 5 days through July.
    void FillForm(QWidget &page)
    {
        TypeInto(page, "nameEdit", "Rent reminder");
        Find<QPlainTextEdit>(page, "messageEdit")->setPlainText("Rent is due on {Date}.");
        // Index 2 is the third type in the combo. It comes back as DCS 2 in the stored schedule.
        Find<QComboBox>(page, "messageTypeCombo")->setCurrentIndex(2);
        TypeInto(page, "senderIdEdit", "Landlord");
        // Picks the Staff group and the contact Ann. The recipients field then reads
        // "#Staff;Ann;": the group is marked with '#' and each entry ends with ';'.
        PickRecipients(page, {"Staff"}, {ann});
        Find<QGroupBox>(page, "specificDateBox")->setChecked(true);
        // 10:00 on 20 July is summer time in London, so the stored value must be 09:00 UTC.
        SetPickers(page, "specificDateEdit", "specificTimeEdit", At(2026, 7, 20, 10, 0));
        Find<QSpinBox>(page, "daysBeforeSpin")->setValue(2);
        Find<QGroupBox>(page, "regularIntervalBox")->setChecked(true);
        // Choosing the customized interval enables the count spin and its labels. The form's count
        // of 5 belongs to this interval type only.
        Find<QRadioButton>(page, "customizedRadio")->click();
        Find<QSpinBox>(page, "customizedSpin")->setValue(5);
        SetPickers(page, "startDateEdit", "startTimeEdit", At(2026, 7, 1, 8, 15));
        SetPickers(page, "endDateEdit", "endTimeEdit", At(2026, 7, 31, 18, 45));
    }
    // A schedule stored through the scheduler: once on 1 September, to Ann.
    CScheduledEvent Checkup() const
    {
        CScheduledEvent schedule;
        schedule.EventName = "Checkup";
        schedule.Message = "Time for your checkup.";
        schedule.HasSpecificDate = 1;
        schedule.SpecificDateTime = At(2026, 9, 1, 9, 0);
        schedule.Recipients = {CRecipient(CRecipient::Contact, ann)};
        return schedule;
    }
    // An empty name stands for "use Checkup()"; a named schedule is stored exactly as passed. The
    // ASSERT returns from this helper only, not from the calling test, but the failure is still
    // recorded.
    void AddCheckup(CScheduledEvent schedule = {})
    {
        if (schedule.EventName.isEmpty())
            schedule = Checkup();
        ASSERT_EQ(Scheduler().AddEvent(schedule), 0);
    }
    // Reads the scheduler afresh on each call. The tests call it again after every action so they
    // see what the database holds at that moment.
    std::vector<CScheduledEvent> Stored()
    {
        std::vector<CScheduledEvent> schedules;
        Scheduler().GetScheduledEventList(schedules);
        return schedules;
    }
    // Selects the list entry whose shown text is the schedule name, just as a user's click would.
    static void Select(QWidget &page, const QString &name)
    {
        vexa::test::SelectEntry(page, "scheduleList", name);
    }

    // Every expected UTC time in these tests assumes London: +1 hour from late March to late
    // October, +0 otherwise.
    vexa::test::ScopedTimeZone m_london{"Europe/London"};
    // Zero until the constructor stores the ids the address book gave.
    long ann = 0, bob = 0, staff = 0;
};

} // namespace

TEST_F(SchedulerPageTest, OpensReadyForANewSchedule)
{
    auto page = Page();
    // A new page offers Add and Clear only, because nothing is selected yet.
    EXPECT_EQ(Buttons(*page), "A--C");
    EXPECT_TRUE(Find<QPushButton>(*page, "advancedButton")->isEnabled());
    EXPECT_EQ(Find<QLabel>(*page, "counterLabel")->text(), "[0 character]");
    EXPECT_EQ(
        ComboItems(*page, "messageTypeCombo"),
        QStringList({"Normal Text via modem", "8-Bit Data via modem", "Unicode Text via modem"}));
    // With default settings the first modem type is current.
    EXPECT_EQ(Find<QComboBox>(*page, "messageTypeCombo")->currentIndex(), 0)
        << "General.ini [HTTPSMS] DefaultDevice, 0 by default";
    // Both the specific-date frame and the interval frame start unticked. Daily is the default
    // interval, and Daily leaves the count controls disabled.
    for (const char *frame : {"specificDateBox", "regularIntervalBox"})
        EXPECT_FALSE(Find<QGroupBox>(*page, frame)->isChecked()) << frame;
    EXPECT_TRUE(Find<QRadioButton>(*page, "dailyRadio")->isChecked());
    EXPECT_FALSE(EveryControlsEnabled(*page));
    // Both count spins start at 0 and stop at 100. TheArrowsStepTheShownCount checks that the
    // arrows respect this limit too.
    for (const char *count : {"daysBeforeSpin", "customizedSpin"}) {
        EXPECT_EQ(Find<QSpinBox>(*page, count)->value(), 0);
        EXPECT_EQ(Find<QSpinBox>(*page, count)->maximum(), 100);
    }
    // All three picker pairs open on the fixture's clock time, so a new form never proposes a
    // moment that has already passed.
    for (const auto &[date, time] :
         {std::pair{"specificDateEdit", "specificTimeEdit"},
          std::pair{"startDateEdit", "startTimeEdit"}, std::pair{"endDateEdit", "endTimeEdit"}})
        EXPECT_EQ(Pickers(*page, date, time), Now) << date;
    EXPECT_EQ(TextOf(*page, "statusEdit"), "");

    // The message box offers the tags this page's sender fills in.
    EXPECT_EQ(vexa::test::OfferedTags(*page),
              QStringList({"Recipient Name", "Recipient Mobile", "Schedule Date", "Schedule Time",
                           "Remarks 1", "Remarks 2", "Remarks 3", "Remarks 4", "Remarks 5"}));
    // The counter follows the message box as text is set, with no need to leave the field.
    Find<QPlainTextEdit>(*page, "messageEdit")->setPlainText("A");
    EXPECT_EQ(Find<QLabel>(*page, "counterLabel")->text(), "[1 characters]");
}

TEST_F(SchedulerPageTest, AddSelectUpdateAndDeleteASchedule)
{
    auto page = Page();
    FillForm(*page);
    EXPECT_EQ(TextOf(*page, "recipientsEdit"), "#Staff;Ann;");
    EXPECT_TRUE(EveryControlsEnabled(*page));
    // Add stores the schedule, shows one information box, and resets the form.
    ClickOn(*page, "addButton");
    ASSERT_EQ(m_driver.MessageBoxTexts(), QStringList{"New schedule added!"});
    EXPECT_EQ(m_driver.MessageBoxes()[0].caption, "Add Schedule");
    EXPECT_EQ(m_driver.MessageBoxes()[0].icon, QMessageBox::Information);

    ASSERT_EQ(Stored().size(), 1u);
    const CScheduledEvent stored = Stored()[0];
    EXPECT_EQ(stored.EventName, "Rent reminder");
    EXPECT_EQ(stored.Message, "Rent is due on {Date}.");
    // DCS takes the combo index directly: index 2 was picked, so DCS is 2.
    EXPECT_EQ(stored.DCS, 2);
    EXPECT_EQ(stored.SenderID, "Landlord");
    EXPECT_EQ(stored.Status, CScheduledEvent::Active);
    EXPECT_EQ(stored.HasSpecificDate, 1);
    EXPECT_EQ(stored.SpecificDateTime, At(2026, 7, 20, 10, 0)) << "10:00 in summer stays 10:00";
    // 10:00 local in July is 09:00 UTC. If the picked hour were taken as standard time, the result
    // would be 10:00 UTC, an hour off the user's choice.
    EXPECT_EQ(stored.SpecificDateTime.toUTC().time(), QTime(9, 0));
    EXPECT_EQ(stored.DaysBeforeSpecificDate, 2);
    EXPECT_EQ(stored.HasRegularInterval, 1);
    EXPECT_EQ(stored.IntervalType, CScheduledEvent::Customized);
    EXPECT_EQ(stored.CustomizedInterval, 5);
    EXPECT_EQ(stored.StartDateTime, At(2026, 7, 1, 8, 15));
    EXPECT_EQ(stored.EndDateTime, At(2026, 7, 31, 18, 45));
    // The order is the order of picking, group first. A comparison of the list must match that
    // order.
    EXPECT_EQ(stored.Recipients, (std::list<CRecipient>{CRecipient(CRecipient::Group, staff),
                                                        CRecipient(CRecipient::Contact, ann)}));

    // The form is clean again and the list holds the new schedule.
    EXPECT_EQ(Buttons(*page), "A--C");
    EXPECT_EQ(TextOf(*page, "nameEdit"), "");
    EXPECT_EQ(TextOf(*page, "recipientsEdit"), "");
    EXPECT_EQ(Find<QLabel>(*page, "counterLabel")->text(), "[0 characters]");
    EXPECT_FALSE(Find<QGroupBox>(*page, "regularIntervalBox")->isChecked());
    // Clear sets the type combo to the default index, not back to whatever the form held before.
    EXPECT_EQ(Find<QComboBox>(*page, "messageTypeCombo")->currentIndex(), DefaultDCS)
        << "after Clear the interface manager's default type";

    // Selecting it brings every field back.
    Select(*page, "Rent reminder");
    EXPECT_EQ(Buttons(*page), "-DUC");
    EXPECT_EQ(TextOf(*page, "nameEdit"), "Rent reminder");
    EXPECT_EQ(TextOf(*page, "messageEdit"), "Rent is due on {Date}.");
    EXPECT_EQ(TextOf(*page, "senderIdEdit"), "Landlord");
    EXPECT_EQ(TextOf(*page, "statusEdit"), "Active");
    EXPECT_EQ(Find<QComboBox>(*page, "messageTypeCombo")->currentIndex(), 2);
    EXPECT_TRUE(Find<QGroupBox>(*page, "specificDateBox")->isChecked());
    EXPECT_EQ(Pickers(*page, "specificDateEdit", "specificTimeEdit"), At(2026, 7, 20, 10, 0));
    EXPECT_EQ(Find<QSpinBox>(*page, "daysBeforeSpin")->value(), 2);
    EXPECT_TRUE(Find<QGroupBox>(*page, "regularIntervalBox")->isChecked());
    EXPECT_TRUE(Find<QRadioButton>(*page, "customizedRadio")->isChecked());
    EXPECT_EQ(Find<QSpinBox>(*page, "customizedSpin")->value(), 5);
    EXPECT_TRUE(EveryControlsEnabled(*page)) << "a customized interval's count can be changed";
    EXPECT_EQ(Pickers(*page, "startDateEdit", "startTimeEdit"), At(2026, 7, 1, 8, 15));
    EXPECT_EQ(Pickers(*page, "endDateEdit", "endTimeEdit"), At(2026, 7, 31, 18, 45));
    EXPECT_EQ(TextOf(*page, "recipientsEdit"), "#Staff;Ann;");
    // "Rent is due on {Date}." is 22 characters: the tag counts as its six raw characters, braces
    // included, not as the text it will become.
    EXPECT_EQ(Find<QLabel>(*page, "counterLabel")->text(), "[22 characters]");
    // Saves an image of the fully loaded page.
    vexa::test::SavePicture(*page, "scheduler-page.png");

    // Update keeps the ID and takes the changes.
    TypeInto(*page, "nameEdit", "Rent due");
    Find<QRadioButton>(*page, "weeklyRadio")->click();
    EXPECT_FALSE(EveryControlsEnabled(*page));
    ClickOn(*page, "updateButton");
    EXPECT_EQ(m_driver.MessageBoxTexts().back(), "Schedule information updated!");
    EXPECT_EQ(m_driver.MessageBoxes().back().caption, "Update Schedule");
    ASSERT_EQ(Stored().size(), 1u);
    // Update rewrites the existing row. The EventID must stay the one Add assigned, and the list
    // must still hold exactly one schedule.
    EXPECT_EQ(Stored()[0].EventID, stored.EventID);
    EXPECT_EQ(Stored()[0].EventName, "Rent due");
    EXPECT_EQ(Stored()[0].IntervalType, CScheduledEvent::Weekly);
    EXPECT_EQ(Buttons(*page), "A--C");

    // Delete asks first; No keeps it, Yes removes it.
    Select(*page, "Rent due");
    // Marks how many boxes came before this delete, so the slice taken later covers only this
    // delete's boxes.
    const size_t shown = m_driver.MessageBoxes().size();
    // The first Delete click is answered No. The schedule and its selection must both survive.
    m_driver.SetDefaultAnswer(QMessageBox::No);
    ClickOn(*page, "deleteButton");
    EXPECT_EQ(Stored().size(), 1u);
    EXPECT_EQ(Buttons(*page), "-DUC");
    m_driver.SetDefaultAnswer(QMessageBox::Ok);
    // From here on, only boxes whose text contains "Are you sure" get Yes; any other box gets Ok.
    m_driver.AnswerMessageBox("Are you sure", QMessageBox::Yes);
    ClickOn(*page, "deleteButton");
    // The first question is from the click that was refused, the second from the click that was
    // confirmed, then the success box.
    EXPECT_EQ(m_driver.MessageBoxTexts().mid(qsizetype(shown)),
              QStringList({"Are you sure to delete this schedule?",
                           "Are you sure to delete this schedule?", "Schedule deleted!"}));
    EXPECT_EQ(m_driver.MessageBoxes()[shown].caption, "Delete Schedule");
    EXPECT_EQ(m_driver.MessageBoxes()[shown].icon, QMessageBox::Question);
    EXPECT_TRUE(Stored().empty());
    EXPECT_EQ(Find<CExtListBox>(*page, "scheduleList")->count(), 0);
    EXPECT_EQ(Buttons(*page), "A--C");
    // Nothing in this flow should have gone to the fixture's notices.
    EXPECT_TRUE(notices.Texts().isEmpty());
}

// A contact whose subscription is off, or unset under a "do not subscribe" default (an imported
// one), is skipped when the time comes: the page says so before the schedule is stored, and the
// user chooses to store it or to change it, unless the Scheduler's sends ignore subscriptions.
TEST_F(SchedulerPageTest, RecipientsLeftOutAsNotSubscribedAreSaidBeforeTheScheduleIsStored)
{
    // Under this default, Dan's unset subscription counts as not subscribed, while Cat's explicit
    // subscription keeps her. The notice therefore names 1 of 2.
    AddressBook().SetDefaultSMSSubscribe(1);
    const long cat = AddSubscriber("Cat", "91110003", true);
    const long dan = AddSubscriber("Dan", "91110004", std::nullopt);
    const QString notice
        = "When the schedule is sent, 1 of the 2 recipients will be left out as not subscribed to "
          "SMS: Dan.\n\nA contact's subscription is its \"SMS Subscription\" field on the Address "
          "Book page; where that is not set, \"Default SMS Subscription\" under Tools > "
          "Configuration Settings > Basic > Address Book decides.\n\nTo send to them anyway, "
          "tick \"Scheduler Page\" under Tools > Configuration Settings > Basic > SMS "
          "Subscription.\n\nStore the schedule all the same?";
    // The cases run in order on one page, so the stored count grows from case to case: 0 after a
    // No, 1 after the first Yes, 2 after the second.
    struct Case
    {
        const char *name;
        int ignoreSetting; // General.ini [IgnoreDNC] Scheduler
        QMessageBox::StandardButton answer;
        QStringList boxes;
        size_t stored; // schedules stored after the case
    } const cases[] = {
        {"the user keeps the form", 0, QMessageBox::No, {notice}, 0},
        {"the user stores it", 0, QMessageBox::Yes, {notice, "New schedule added!"}, 1},
        {"the Scheduler ignores subscriptions", 1, QMessageBox::Yes, {"New schedule added!"}, 2},
    };
    // Saves an image of the not-subscribed box when it appears.
    m_driver.PictureOfMessageBox("When the schedule is sent", "scheduler-not-subscribed.png");
    auto page = Page();
    for (const Case &c : cases) {
        // With the setting at 1, the check is skipped and no question is asked.
        CResourceHandler::GetInstance()->SetIgnoreDNCScheduler(c.ignoreSetting);
        m_driver.AnswerMessageBox("will be left out", c.answer);
        const size_t seen = m_driver.MessageBoxes().size();
        // The name carries the stored count ("Opening 0", "Opening 1", ...), so each case adds a
        // schedule with its own name.
        TypeInto(*page, "nameEdit", QString("Opening %1").arg(Stored().size()));
        Find<QPlainTextEdit>(*page, "messageEdit")->setPlainText("We open at 10.");
        Find<QGroupBox>(*page, "specificDateBox")->setChecked(true);
        SetPickers(*page, "specificDateEdit", "specificTimeEdit", At(2026, 7, 20, 10, 0));
        PickRecipients(*page, {}, {cat, dan});
        ClickOn(*page, "addButton");
        // Only the boxes raised by this case's Add are compared, starting from the count taken
        // before it.
        EXPECT_EQ(m_driver.MessageBoxTexts().mid(qsizetype(seen)), c.boxes) << c.name;
        EXPECT_EQ(Stored().size(), c.stored) << c.name;
    }
    // The first box of the whole run is the notice from the first case.
    EXPECT_EQ(m_driver.MessageBoxes()[0].caption, "Recipients not subscribed");
    EXPECT_EQ(m_driver.MessageBoxes()[0].icon, QMessageBox::Question);
}

// A time typed after a click into its field is the time stored, not the time the field showed.
TEST_F(SchedulerPageTest, ATimeTypedAfterAClickIsTheTimeStored)
{
    auto page = Page();
    TypeInto(*page, "nameEdit", "Opening");
    Find<QPlainTextEdit>(*page, "messageEdit")->setPlainText("We open at 2 pm.");
    PickRecipients(*page, {}, {ann});
    Find<QGroupBox>(*page, "specificDateBox")->setChecked(true);
    Find<QDateEdit>(*page, "specificDateEdit")->setDate(QDate(2026, 7, 20));
    // The time reaches the editor through keys, not setTime. Add must therefore take whatever the
    // editor holds when it is pressed.
    vexa::test::ClickAndType(*Find<QTimeEdit>(*page, "specificTimeEdit"), 1, "14:00");
    ClickOn(*page, "addButton");
    ASSERT_EQ(Stored().size(), 1u);
    EXPECT_EQ(Stored()[0].SpecificDateTime, At(2026, 7, 20, 14, 0));
}

// The page is made when the program starts; shown hours later, a new form offers that moment.
// Pickers the user has changed keep what was chosen.
TEST_F(SchedulerPageTest, ThePickersShowNowWhenThePageIsShownAgain)
{
    auto page = Page();
    // The page is hidden before the clock moves on, so the next show has to refresh the pickers
    // itself.
    page->hide();
    m_clock.Set(At(2026, 6, 12, 14, 5));
    page->show();
    for (const auto &[date, time] :
         {std::pair{"specificDateEdit", "specificTimeEdit"},
          std::pair{"startDateEdit", "startTimeEdit"}, std::pair{"endDateEdit", "endTimeEdit"}})
        EXPECT_EQ(Pickers(*page, date, time), At(2026, 6, 12, 14, 5)) << date;

    // This counts as the user's change. Later showings must leave the form alone.
    Find<QTimeEdit>(*page, "endTimeEdit")->setTime(QTime(18, 0));
    page->hide();
    m_clock.Set(At(2026, 6, 12, 16, 0));
    page->show();
    // Both the chosen 18:00 and the date from the first showing remain, though the clock now reads
    // 16:00.
    EXPECT_EQ(Pickers(*page, "endDateEdit", "endTimeEdit"), At(2026, 6, 12, 18, 0));
    // Start was never touched, yet it keeps 14:05. Once the form has been changed, no picker is
    // refreshed when the page is shown.
    EXPECT_EQ(Pickers(*page, "startDateEdit", "startTimeEdit"), At(2026, 6, 12, 14, 5))
        << "the form as the user left it";
}

TEST_F(SchedulerPageTest, TheArrowsStepTheShownCount)
{
    CScheduledEvent schedule = Checkup();
    schedule.DaysBeforeSpecificDate = 5;
    schedule.HasRegularInterval = 1;
    schedule.IntervalType = CScheduledEvent::Customized;
    schedule.CustomizedInterval = 12;
    schedule.StartDateTime = At(2026, 9, 1, 9, 0);
    schedule.EndDateTime = At(2026, 12, 1, 9, 0);
    // Stores a schedule with counts 5 and 12, so the spins show values other than their defaults.
    AddCheckup(schedule);
    auto page = Page();
    Select(*page, "Checkup");
    auto *daysBefore = Find<QSpinBox>(*page, "daysBeforeSpin");
    ASSERT_EQ(daysBefore->value(), 5);
    // Steps from the value loaded by selection, so it gives 6, not a step from an earlier 0.
    daysBefore->stepUp();
    EXPECT_EQ(daysBefore->value(), 6) << "one click up from the 5 shown";
    auto *every = Find<QSpinBox>(*page, "customizedSpin");
    every->stepDown();
    EXPECT_EQ(every->value(), 11);
    // Setting the limit first shows that a further up-arrow leaves the value at 100.
    every->setValue(100);
    every->stepUp();
    EXPECT_EQ(every->value(), 100) << "the arrows stop at 100";
}

TEST_F(SchedulerPageTest, AnHttpDefaultTypeWithoutTheGatewaySelectsNoTypeAndAddRefuses)
{
    // With these settings only the three modem types are listed and no type is current. The
    // default named by the settings matches no listed item.
    SetHTTPSMS(0, 3);
    {
        auto page = Page();
        EXPECT_EQ(ComboItems(*page, "messageTypeCombo").size(), 3);
        EXPECT_EQ(Find<QComboBox>(*page, "messageTypeCombo")->currentIndex(), -1);
        FillForm(*page);
        // FillForm chose index 2, so the selection is cleared again to test an Add with no type.
        Find<QComboBox>(*page, "messageTypeCombo")->setCurrentIndex(-1);
        ClickOn(*page, "addButton");
        ASSERT_EQ(m_driver.MessageBoxTexts(), QStringList{"Please select a valid message type!"});
        EXPECT_EQ(m_driver.MessageBoxes()[0].caption, "Error in adding schedule");
        EXPECT_EQ(m_driver.MessageBoxes()[0].icon, QMessageBox::Warning);
        EXPECT_TRUE(Stored().empty());
        // A refused Add keeps every field, so the user can correct the type without retyping the
        // rest.
        EXPECT_EQ(TextOf(*page, "nameEdit"), "Rent reminder") << "the form stays";
        EXPECT_EQ(TextOf(*page, "recipientsEdit"), "#Staff;Ann;");
    }
    SetHTTPSMS(1, 3);
    auto page = Page();
    EXPECT_EQ(
        ComboItems(*page, "messageTypeCombo"),
        QStringList({"Normal Text via modem", "8-Bit Data via modem", "Unicode Text via modem",
                     "Normal Text via HTTP", "Unicode Text via HTTP"}));
    // With the HTTP types listed, the same default selects the fourth item, "Normal Text via
    // HTTP".
    EXPECT_EQ(Find<QComboBox>(*page, "messageTypeCombo")->currentIndex(), 3);
}

TEST_F(SchedulerPageTest, ValidationFailuresNameTheOperationAndKeepTheForm)
{
    AddCheckup();
    auto page = Page();
    FillForm(*page);
    // The form is complete except for a send time that has already gone, so the overdue check is
    // the one that refuses it.
    SetPickers(*page, "specificDateEdit", "specificTimeEdit", At(2026, 6, 12, 9, 29));
    ClickOn(*page, "addButton");
    EXPECT_EQ(m_driver.MessageBoxTexts(),
              QStringList{"The schedule date is overdue. Please select a valid schedule."});

    Select(*page, "Checkup");
    // An empty name on Update raises the name error under the update caption, not the add caption.
    TypeInto(*page, "nameEdit", "");
    ClickOn(*page, "updateButton");
    ASSERT_EQ(m_driver.MessageBoxes().size(), 2u);
    EXPECT_EQ(m_driver.MessageBoxes()[1].text, "Please enter a schedule name!");
    EXPECT_EQ(m_driver.MessageBoxes()[1].caption, "Error in updating schedule");
    // The schedule stays selected and its other fields stay as loaded, so the user can simply
    // retype the name.
    EXPECT_EQ(Buttons(*page), "-DUC");
    EXPECT_EQ(TextOf(*page, "messageEdit"), "Time for your checkup.");
    // The stored row keeps its old name.
    EXPECT_EQ(Stored()[0].EventName, "Checkup");
}

TEST_F(SchedulerPageTest, ARefusedWriteShowsNoSuccessAndKeepsTheForm)
{
    AddCheckup();
    // From here on, the database refuses writes to schedules.
    RefuseWrites("Schedule");
    auto page = Page();
    FillForm(*page);
    ClickOn(*page, "addButton");
    // The success box must not appear. The scheduler's own notices, checked at the end, carry the
    // failure instead.
    EXPECT_TRUE(m_driver.MessageBoxTexts().isEmpty()) << "no \"New schedule added!\"";
    EXPECT_EQ(TextOf(*page, "nameEdit"), "Rent reminder");
    EXPECT_EQ(TextOf(*page, "recipientsEdit"), "#Staff;Ann;");
    EXPECT_EQ(Buttons(*page), "A--C");

    Select(*page, "Checkup");
    TypeInto(*page, "nameEdit", "Dental checkup");
    ClickOn(*page, "updateButton");
    EXPECT_TRUE(m_driver.MessageBoxTexts().isEmpty()) << "no \"Schedule information updated!\"";
    EXPECT_EQ(TextOf(*page, "nameEdit"), "Dental checkup");
    EXPECT_EQ(Buttons(*page), "-DUC");

    // The user confirms the delete, but the refused write leaves the row in place and shows no
    // "Schedule deleted!".
    m_driver.AnswerMessageBox("Are you sure", QMessageBox::Yes);
    ClickOn(*page, "deleteButton");
    EXPECT_EQ(m_driver.MessageBoxTexts(), QStringList{"Are you sure to delete this schedule?"});
    ASSERT_EQ(Stored().size(), 1u);
    EXPECT_EQ(Stored()[0].EventName, "Checkup");
    EXPECT_EQ(notices.Texts(),
              QStringList({"The schedule could not be saved in the database.",
                           "The schedule could not be saved in the database.",
                           "The schedule could not be deleted from the database."}))
        << "the scheduler told the user each time";
}

TEST_F(SchedulerPageTest, RecipientsShowGroupsFirstAndCancelChangesNothing)
{
    CScheduledEvent schedule = Checkup();
    // Bob comes before the group in the stored order. 999 matches no contact, and 7 is not a
    // recipient type.
    schedule.Recipients
        = {CRecipient(CRecipient::Contact, bob), CRecipient(CRecipient::Group, staff),
           CRecipient(CRecipient::Contact, ann), CRecipient(CRecipient::Contact, 999),
           CRecipient(7, ann)};
    AddCheckup(schedule);
    auto page = Page();
    Select(*page, "Checkup");
    // Only known entries are shown, and the group is placed ahead of the contacts whatever its
    // stored position.
    EXPECT_EQ(TextOf(*page, "recipientsEdit"), "#Staff;Bob;Ann;")
        << "groups first; a contact gone and an unknown type add nothing";

    // Both dialogs are rejected. Neither the shown text nor the five stored entries may change,
    // the two unshown ones included.
    m_driver.OnNextDialog<CRecipientDlg>([](CRecipientDlg &dialog) { dialog.reject(); });
    ClickOn(*page, "recipientsButton");
    m_driver.OnNextDialog<CAdvSelectDlg>([](CAdvSelectDlg &dialog) { dialog.reject(); });
    ClickOn(*page, "advancedButton");
    EXPECT_EQ(TextOf(*page, "recipientsEdit"), "#Staff;Bob;Ann;");
    EXPECT_EQ(page->m_schedule.Recipients.size(), 5u);

    // The advanced search's choice replaces the list.
    m_driver.OnNextDialog<CAdvSelectDlg>([](CAdvSelectDlg &dialog) {
        dialog.FindContacts();
        dialog.OnSelectAll();
    });
    ClickOn(*page, "advancedButton");
    EXPECT_EQ(TextOf(*page, "recipientsEdit"), "Ann;Bob;");
}

TEST_F(SchedulerPageTest, TheListMenuAndTheCalendarButton)
{
    AddCheckup();
    auto page = Page();
    Select(*page, "Checkup");
    ASSERT_EQ(Buttons(*page), "-DUC");
    // A command of the list's menu refills it and leaves a clean form.
    const std::unique_ptr<QMenu> menu
        = Find<CExtListBox>(*page, "scheduleList")->CreateContextMenu();
    // Only the sort command is triggered. Any menu command reloads the list and clears the
    // selection.
    for (QAction *item : menu->actions())
        if (item->text() == "Sort by Schedule Date")
            item->trigger();
    EXPECT_EQ(Buttons(*page), "A--C");
    EXPECT_EQ(TextOf(*page, "nameEdit"), "");
    EXPECT_EQ(Find<CExtListBox>(*page, "scheduleList")->count(), 1);

    bool opened = false;
    // The callback runs on the next calendar dialog, records whether the dialog has its title, and
    // closes it.
    m_driver.OnNextDialog<CSchedulerCalendarDlg>([&opened](CSchedulerCalendarDlg &calendar) {
        opened = calendar.windowTitle() == "Scheduler Calendar";
        calendar.reject();
    });
    ClickOn(*page, "calendarButton");
    EXPECT_TRUE(opened);
    // The button caption is split over two lines.
    EXPECT_EQ(Find<QPushButton>(*page, "calendarButton")->text(), "Scheduler\nCalendar");
}
