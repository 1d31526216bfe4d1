// A time typed into a date or time field is the time stored. A keyboard sends Shift (for ":" on
// most layouts), AltGr and Caps Lock as key presses and releases of their own; one of them
// between a section the field had filled ("23") and the separator typed next ended the step that
// drops that separator, so the field took ":" as a step on to the seconds: "23:45" typed after a
// click on the hour was stored as 23:15:45 with "New schedule added!", and the SMS went out half
// an hour early. Here every date and time field of the Scheduler page, the event page and the
// appointment editor is clicked on each of its sections and typed into as a keyboard sends the
// keys; the window stores what it shows, and a fresh engine reads it back from the database.
#include "apptuifixture.h"

#include "scheduling/eventmanager.h"
#include "scheduling/scheduler.h"
#include "ui/scheduling/apptbkdlg.h"
#include "ui/scheduling/eventpage.h"
#include "ui/scheduling/schedulerpage.h"
#include "ui/support/fieldtyping.h"
#include "ui/support/picture.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QRadioButton>
#include <QTimeEdit>
#include <map>

using vexa::test::ClickOn;
using vexa::test::Find;
using vexa::test::ModifierKey;
using vexa::test::TypeInto;

namespace {

// Every typing case runs once per modifier, so each key sequence is tried with Shift, AltGr and
// Caps Lock in turn.
constexpr ModifierKey Modifiers[] = {ModifierKey::Shift, ModifierKey::AltGr, ModifierKey::CapsLock};

// Every time field shows this before it is clicked (a field without seconds keeps them unseen).
const QTime Before(9, 15, 40);

// Keys typed after a click on a section of a field, and what the field then holds.
struct TimeTyping
{
    // Sections are counted from the left: 0 is the hour and 1 the minute, and 2 is the seconds
    // where shown.
    int section;
    const char *keys;
    // The time the field must hold after the keys; its unset parts come from Before.
    QTime typed;
};
// Clicked on the hour, "23:45" replaces hour and minute and keeps Before's 40 seconds: 23:45:40.
// "23.45" and "2345" must give the same. From the minute, "45" gives 9:45:40. The three cases that
// reach the seconds are added only for fields that show them.
std::vector<TimeTyping> TimeTypings(bool seconds)
{
    std::vector<TimeTyping> typings = {
        {0, "23:45", QTime(23, 45, 40)}, {0, "22:30", QTime(22, 30, 40)},
        {0, "07:05", QTime(7, 5, 40)},   {0, "23.45", QTime(23, 45, 40)},
        {0, "2345", QTime(23, 45, 40)},  {1, "45", QTime(9, 45, 40)},
        {1, "05", QTime(9, 5, 40)},
    };
    if (seconds)
        typings.insert(typings.end(), {{1, "45:10", QTime(9, 45, 10)},
                                       {1, "4510", QTime(9, 45, 10)},
                                       {2, "10", QTime(9, 15, 10)}});
    return typings;
}

// A date typed from a section: a part given as 0 keeps what the field showed.
struct DateTyping
{
    int section;
    const char *keys;
    int year, month, day;
    // Takes each part from the typing unless it is 0. For example, {1, "08/2026", 2026, 8, 0} from
    // 20 Jul 2026 gives 20 Aug 2026, and {2, "2027"} from 20 Sep 2028 gives 20 Sep 2027.
    QDate From(const QDate &before) const
    {
        return QDate(year ? year : before.year(), month ? month : before.month(),
                     day ? day : before.day());
    }
};
// Section 0 is the day here. The separators "/", "." and "-", or none at all, must all move on to
// the next section.
const DateTyping DayMonthYear[] = {
    {0, "25/08/2026", 2026, 8, 25}, {0, "25.08.2026", 2026, 8, 25}, {0, "25-08-2026", 2026, 8, 25},
    {0, "25082026", 2026, 8, 25},   {1, "08/2026", 2026, 8, 0},     {1, "082026", 2026, 8, 0},
    {2, "2027", 2027, 0, 0},
};
// The month name is typed in both cases and with or without a separator. A year of 0 keeps the
// field's year, and from section 1 only the day changes.
const DateTyping MonthNameDay[] = {
    {0, "Aug 25", 0, 8, 25},
    {0, "aug25", 0, 8, 25},
    {0, "Aug.25", 0, 8, 25},
    {1, "25", 0, 0, 25},
};

// Builds the label printed with a failure, naming the field, the section, the keys and the
// modifier's name.
std::string Trace(const char *field, int section, const char *keys, ModifierKey modifier)
{
    return QStringLiteral("%1, section %2, \"%3\" with %4")
        .arg(QLatin1String(field))
        .arg(section)
        .arg(QLatin1String(keys))
        .arg(QLatin1String(vexa::test::ModifierName(modifier)))
        .toStdString();
}

// A click on the section, then the keys.
void Type(QDateTimeEdit &field, int section, const char *keys, ModifierKey modifier)
{
    // The click chooses the section the keys start in, as a user's click would, before the keys
    // arrive as a keyboard sends them.
    vexa::test::ClickSection(field, section);
    vexa::test::TypeAsKeyboard(QLatin1String(keys), modifier);
}

// Drops the seconds and milliseconds, e.g. 9:15:40 becomes 9:15. It is used where the store keeps
// only hours and minutes.
QTime ToTheMinute(QTime time)
{
    return QTime(time.hour(), time.minute());
}

class TypedTimesTest : public vexa::test::ApptUiTest
{
protected:
    // Every test needs a recipient, so Ann is added once. A box whose text holds "will be left
    // out" is answered Yes before any page opens, so a store that asks it goes on.
    TypedTimesTest()
    {
        ann = AddContact("Ann");
        m_driver.AnswerMessageBox("will be left out", QMessageBox::Yes);
    }
    // The window said it stored the record.
    void ExpectStored(const char *confirmation, const std::string &trace)
    {
        // The assertion comes before back(), which needs a non-empty list. The last box is checked
        // because the boxes from earlier stores stay in the list.
        ASSERT_FALSE(m_driver.MessageBoxes().empty()) << trace;
        EXPECT_EQ(m_driver.MessageBoxes().back().text, confirmation) << trace;
    }

    long ann = 0;
};

} // namespace

TEST_F(TypedTimesTest, TheSchedulerPageStoresEachTimeAndDateAsTyped)
{
    const auto page = vexa::test::Shown<CSchedulerPage>(980, 640);
    const char *const times[] = {"specificTimeEdit", "startTimeEdit", "endTimeEdit"};
    const char *const dates[] = {"specificDateEdit", "startDateEdit", "endDateEdit"};
    // A daily interval needs an end a day after its start; the end stays later whatever is typed.
    const QDate datesBefore[] = {QDate(2026, 7, 20), QDate(2026, 7, 20), QDate(2028, 9, 20)};
    // Per schedule name, what each of the three date-times must be.
    std::map<QString, std::array<QDateTime, 3>> expected;
    // Resets every field before each case, so each typing starts from Before and datesBefore
    // whatever the last case left. Both boxes are checked so all three date-times are stored.
    const auto fill = [&](const QString &name) {
        TypeInto(*page, "nameEdit", name);
        Find<QPlainTextEdit>(*page, "messageEdit")->setPlainText("We open at 10.");
        PickRecipients(*page, {}, {ann});
        Find<QGroupBox>(*page, "specificDateBox")->setChecked(true);
        Find<QGroupBox>(*page, "regularIntervalBox")->setChecked(true);
        for (int i = 0; i < 3; ++i) {
            Find<QDateEdit>(*page, dates[i])->setDate(datesBefore[i]);
            Find<QTimeEdit>(*page, times[i])->setTime(Before);
        }
    };
    // Records what the fields show just before Add and keys it by schedule name. This is what the
    // database must later hold.
    const auto store = [&](const QString &name, const std::string &trace) {
        std::array<QDateTime, 3> shown;
        for (int i = 0; i < 3; ++i)
            shown[i] = QDateTime(Find<QDateEdit>(*page, dates[i])->date(),
                                 Find<QTimeEdit>(*page, times[i])->time());
        ClickOn(*page, "addButton");
        ExpectStored("New schedule added!", trace);
        expected[name] = shown;
    };

    for (const ModifierKey modifier : Modifiers) {
        for (const TimeTyping &typing : TimeTypings(true)) {
            const std::string trace = Trace("times", typing.section, typing.keys, modifier);
            // Names are the running count, "0", "1" and so on, so each is unique and leads back to
            // its expected values.
            const QString name = QString::number(expected.size());
            fill(name);
            for (const char *time : times) {
                Type(*Find<QTimeEdit>(*page, time), typing.section, typing.keys, modifier);
                EXPECT_EQ(Find<QTimeEdit>(*page, time)->time(), typing.typed) << trace << time;
            }
            // Only the first case's page is saved as a picture.
            if (expected.empty())
                vexa::test::SavePicture(*page, "scheduler-typed-times.png");
            store(name, trace);
        }
        // Dates are typed into one field at a time, the other two keeping their before values, and
        // each case is a schedule of its own.
        for (const DateTyping &typing : DayMonthYear)
            for (int i = 0; i < 3; ++i) {
                const std::string trace = Trace(dates[i], typing.section, typing.keys, modifier);
                const QString name = QString::number(expected.size());
                fill(name);
                auto *field = Find<QDateEdit>(*page, dates[i]);
                Type(*field, typing.section, typing.keys, modifier);
                EXPECT_EQ(field->date(), typing.From(datesBefore[i])) << trace;
                store(name, trace);
            }
    }

    // A second scheduler reads the database anew, so the check sees stored rows rather than the
    // page's engine. Count: 3 modifiers × (10 time cases + 7 date cases × 3 fields) = 93
    // schedules.
    CScheduler stored;
    ASSERT_EQ(stored.Init(), 0);
    std::vector<CScheduledEvent> schedules;
    stored.GetScheduledEventList(schedules);
    stored.CleanUp();
    ASSERT_EQ(schedules.size(), expected.size());
    for (const CScheduledEvent &schedule : schedules) {
        // at() throws for a name that was not expected, so a stray schedule fails the test.
        const auto &[specific, start, end] = expected.at(schedule.EventName);
        EXPECT_EQ(schedule.SpecificDateTime, specific) << schedule.EventName.toStdString();
        EXPECT_EQ(schedule.StartDateTime, start) << schedule.EventName.toStdString();
        EXPECT_EQ(schedule.EndDateTime, end) << schedule.EventName.toStdString();
    }
}

// The Scheduler's time fields show seconds. Set to the moment the page was opened or cleared,
// they kept that moment's seconds under a time typed to the minute: "23:45" was stored 23:45:35.
// A stored schedule's own seconds are the user's and stay through loading and saving.
TEST_F(TypedTimesTest, TheSchedulerStoresATimeTypedToTheMinuteToTheMinute)
{
    // The clock shows 35 seconds when the page opens and 52 at Clear. Typing "23:45" must give
    // 23:45:00 in both rounds, not those seconds.
    m_clock.Set(QDateTime(Now.date(), QTime(9, 30, 35)));
    const auto page = vexa::test::Shown<CSchedulerPage>(980, 640);
    const char *const times[] = {"specificTimeEdit", "startTimeEdit", "endTimeEdit"};
    const QTime typed(23, 45);
    for (const char *when : {"after opening", "after Clear"}) {
        if (std::string_view(when) == "after Clear") {
            m_clock.Set(QDateTime(Now.date(), QTime(9, 41, 52)));
            ClickOn(*page, "clearButton");
        }
        TypeInto(*page, "nameEdit", when);
        Find<QPlainTextEdit>(*page, "messageEdit")->setPlainText("We open at 10.");
        PickRecipients(*page, {}, {ann});
        Find<QGroupBox>(*page, "specificDateBox")->setChecked(true);
        Find<QGroupBox>(*page, "regularIntervalBox")->setChecked(true);
        Find<QDateEdit>(*page, "endDateEdit")->setDate(Now.date().addDays(2)); // daily: a day on
        for (const char *time : times) {
            auto *field = Find<QTimeEdit>(*page, time);
            Type(*field, 0, "23:45", ModifierKey::Shift);
            EXPECT_EQ(field->time(), typed) << when << " " << time;
            EXPECT_EQ(field->text(), "23:45:00") << when << " " << time;
        }
        if (std::string_view(when) == "after Clear")
            vexa::test::SavePicture(*page, "scheduler-typed-to-the-minute.png");
        ClickOn(*page, "addButton");
        ExpectStored("New schedule added!", when);
    }

    // A schedule stored with seconds, loaded and saved again by "Update".
    CScheduledEvent withSeconds;
    withSeconds.EventName = "with seconds";
    withSeconds.Message = "Doors open.";
    withSeconds.HasSpecificDate = 1;
    withSeconds.SpecificDateTime = QDateTime(QDate(2026, 6, 20), QTime(8, 30, 15));
    withSeconds.HasRegularInterval = 1;
    withSeconds.StartDateTime = QDateTime(QDate(2026, 6, 20), QTime(7, 5, 9));
    withSeconds.EndDateTime = QDateTime(QDate(2026, 6, 25), QTime(21, 10, 45));
    withSeconds.Recipients.push_back(CRecipient(CRecipient::Contact, ann));
    ASSERT_EQ(Scheduler().AddEvent(withSeconds), 0);
    // Clear also reloads the list, so the schedule added directly to the engine appears.
    ClickOn(*page, "clearButton"); // refreshes the list
    auto *list = Find<QListWidget>(*page, "scheduleList");
    const QList<QListWidgetItem *> found = list->findItems("with seconds", Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    list->setCurrentItem(found.front());
    EXPECT_EQ(Find<QTimeEdit>(*page, "specificTimeEdit")->text(), "08:30:15");
    EXPECT_EQ(Find<QTimeEdit>(*page, "startTimeEdit")->text(), "07:05:09");
    EXPECT_EQ(Find<QTimeEdit>(*page, "endTimeEdit")->text(), "21:10:45");
    ClickOn(*page, "updateButton");
    ExpectStored("Schedule information updated!", "update");

    CScheduler stored;
    ASSERT_EQ(stored.Init(), 0);
    std::vector<CScheduledEvent> schedules;
    stored.GetScheduledEventList(schedules);
    stored.CleanUp();
    // Three schedules: the two typed rounds plus "with seconds". The typed ones are expected on
    // the fixed clock's day, and the end two days on.
    ASSERT_EQ(schedules.size(), 3u);
    for (const CScheduledEvent &schedule : schedules) {
        const std::string name = schedule.EventName.toStdString();
        if (schedule.EventName == "with seconds") {
            EXPECT_EQ(schedule.SpecificDateTime, withSeconds.SpecificDateTime) << name;
            EXPECT_EQ(schedule.StartDateTime, withSeconds.StartDateTime) << name;
            EXPECT_EQ(schedule.EndDateTime, withSeconds.EndDateTime) << name;
            continue;
        }
        EXPECT_EQ(schedule.SpecificDateTime, QDateTime(Now.date(), typed)) << name;
        EXPECT_EQ(schedule.StartDateTime, QDateTime(Now.date(), typed)) << name;
        EXPECT_EQ(schedule.EndDateTime, QDateTime(Now.date().addDays(2), typed)) << name;
    }
}

TEST_F(TypedTimesTest, TheEventPageStoresEachTimeAndDateAsTyped)
{
    // The event store keeps only hour, minute, month and day, so expected values drop the seconds
    // and the year.
    const auto page = vexa::test::Shown<CEventPage>(940, 620);
    const QDate dateBefore(2026, 6, 12);
    struct Expected
    {
        QTime time;
        int month, day;
    };
    std::map<QString, Expected> expected;
    const auto fill = [&](const QString &name, bool byAddressBook) {
        TypeInto(*page, "nameEdit", name);
        Find<QPlainTextEdit>(*page, "messageEdit")->setPlainText("Happy birthday!");
        if (byAddressBook) {
            Find<QRadioButton>(*page, "addrBkRadio")->click();
            auto *fields = Find<QComboBox>(*page, "fieldCombo");
            fields->setCurrentIndex(fields->findText("Date Of Birth"));
        }
        Find<QDateEdit>(*page, "specificDateEdit")->setDate(dateBefore);
        for (const char *time : {"specificTimeEdit", "addrBkTimeEdit"})
            Find<QTimeEdit>(*page, time)->setTime(Before);
    };
    const auto store = [&](const QString &name, const Expected &shown, const std::string &trace) {
        ClickOn(*page, "addButton");
        ExpectStored("New event added!", trace);
        expected[name] = shown;
    };

    for (const ModifierKey modifier : Modifiers) {
        for (const TimeTyping &typing : TimeTypings(false))
            for (const bool byAddressBook : {false, true}) {
                // Each typing goes once to the specific time field and once to the address book
                // time field, as separate events.
                const char *time = byAddressBook ? "addrBkTimeEdit" : "specificTimeEdit";
                const std::string trace = Trace(time, typing.section, typing.keys, modifier);
                const QString name = QString::number(expected.size());
                fill(name, byAddressBook);
                Type(*Find<QTimeEdit>(*page, time), typing.section, typing.keys, modifier);
                if (expected.empty())
                    vexa::test::SavePicture(*page, "event-typed-time.png");
                // For an address book event, month and day are expected as 1. For a specific date
                // they are the field's 6 and 12.
                store(name,
                      {ToTheMinute(typing.typed), byAddressBook ? 1 : dateBefore.month(),
                       byAddressBook ? 1 : dateBefore.day()},
                      trace);
            }
        // Dates are typed only into the specific date field. The time stays Before, so it is
        // expected as 9:15.
        for (const DateTyping &typing : MonthNameDay) {
            const std::string trace
                = Trace("specificDateEdit", typing.section, typing.keys, modifier);
            const QString name = QString::number(expected.size());
            fill(name, false);
            auto *field = Find<QDateEdit>(*page, "specificDateEdit");
            Type(*field, typing.section, typing.keys, modifier);
            const QDate typed = typing.From(dateBefore);
            EXPECT_EQ(field->date(), typed) << trace;
            store(name, {ToTheMinute(Before), typed.month(), typed.day()}, trace);
        }
    }

    // The new manager loads at Start. The list read after Stop is expected to hold every event: 3
    // × (7 × 2 + 4) = 54.
    CEventManager stored;
    ASSERT_EQ(stored.Start(), 0);
    stored.Stop();
    std::vector<CEventItem> events;
    stored.GetEventList(events);
    ASSERT_EQ(events.size(), expected.size());
    for (const CEventItem &event : events) {
        const Expected &e = expected.at(event.EventName);
        EXPECT_EQ(QTime(event.PreferredHour, event.PreferredMinute), e.time)
            << event.EventName.toStdString();
        EXPECT_EQ(event.SpecificMonth, e.month) << event.EventName.toStdString();
        EXPECT_EQ(event.SpecificDay, e.day) << event.EventName.toStdString();
    }
}

TEST_F(TypedTimesTest, TheAppointmentEditorStoresEachTimeAsTyped)
{
    CApptBkDlg editor;
    // The mode and the appointment date are set before the editor is shown.
    editor.SetEditMode(0);
    editor.SetApptDate(QDate(2026, 6, 15));
    editor.resize(980, 700);
    editor.show();
    const char *const times[]
        = {"startTimeEdit", "endTimeEdit", "reminder1Time", "reminder2Time", "reminder3Time"};
    std::map<QString, QTime> expected;

    for (const ModifierKey modifier : Modifiers)
        for (const TimeTyping &typing : TimeTypings(false)) {
            const std::string trace = Trace("times", typing.section, typing.keys, modifier);
            const QString name = QStringLiteral("Visit %1").arg(expected.size());
            TypeInto(editor, "nameEdit", name);
            TypeInto(editor, "subjectEdit", "Scaling");
            // All three reminders are switched on with a message each, so their times are stored
            // and checked along with start and end.
            Find<QGroupBox>(editor, "reminderBox")->setChecked(true);
            for (const char *reminder : {"reminder1Check", "reminder2Check", "reminder3Check"})
                Find<QCheckBox>(editor, reminder)->setChecked(true);
            for (const char *message : {"message1Edit", "message2Edit", "message3Edit"})
                Find<QPlainTextEdit>(editor, message)->setPlainText("See you");
            PickRecipients(editor, {}, {ann});
            for (const char *time : times) {
                // Each field is set to Before just before its typing, so every case starts from
                // 9:15:40.
                Find<QTimeEdit>(editor, time)->setTime(Before);
                Type(*Find<QTimeEdit>(editor, time), typing.section, typing.keys, modifier);
            }
            if (expected.empty())
                vexa::test::SavePicture(editor, "appointment-typed-times.png");
            ClickOn(editor, "addButton");
            ExpectStored("New appointment added!", trace);
            // All five fields took the same keys, so one minute-precision time stands for all of
            // them. Count: 3 × 7 = 21 appointments.
            expected[name] = ToTheMinute(typing.typed);
        }

    // A separate manager reads the stored appointments back, so the check sees the database rather
    // than the editor.
    CApptBkManager stored;
    ASSERT_EQ(stored.Start(), 0);
    stored.Stop();
    std::vector<CApptItem> appts;
    stored.GetAllAppointments(appts);
    ASSERT_EQ(appts.size(), expected.size());
    for (const CApptItem &appt : appts) {
        const std::string name = appt.ApptName.toStdString();
        const QTime typed = expected.at(appt.ApptName);
        EXPECT_EQ(QTime(appt.StartHour, appt.StartMinute), typed) << name;
        EXPECT_EQ(QTime(appt.EndHour, appt.EndMinute), typed) << name;
        EXPECT_EQ(QTime(appt.FirstPreferHour, appt.FirstPreferMinute), typed) << name;
        EXPECT_EQ(QTime(appt.SecondPreferHour, appt.SecondPreferMinute), typed) << name;
        EXPECT_EQ(QTime(appt.ThirdPreferHour, appt.ThirdPreferMinute), typed) << name;
    }
}
