// The week calendar is how a user checks when scheduled SMS will go out: every send time must
// land in the cell of its own day and hour, no time outside the week may show, the filters must
// pick by state, and a summer-time change in the week must not shift or drop a day. On a screen
// narrower than the week the window still opens on it.
#include "schedulinguifixture.h"

#include "ui/scheduling/schedulercalendardlg.h"
#include "ui/support/picture.h"
#include "ui/support/xvfbdisplay.h"
#include "ui/widgets/monthcalctrlex.h"

#include "support/scopedtimezone.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QTableWidget>
#include <QTemporaryDir>

using vexa::test::Find;

namespace {

// With no time zone given, QDateTime takes the parts as local time.
QDateTime At(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

// The clock is set to Wednesday 10 December 2025 at noon, so the dialog opens on the week of 7 to
// 13 December.
class SchedulerCalendarTest : public vexa::test::SchedulingUiTest
{
protected:
    SchedulerCalendarTest() { m_clock.Set(At(2025, 12, 10, 12, 0)); }

    // A one-off schedule at the given time for contact 1. The cells show its SMS daysBefore days
    // earlier: "Early", scheduled Friday the 12th at 10:00 with 3 days, sends Tuesday the 9th at
    // 10:00.
    void Add(const QString &name, const QDateTime &specific, int daysBefore = 0)
    {
        CScheduledEvent schedule;
        schedule.EventName = name;
        schedule.Message = name;
        schedule.HasSpecificDate = 1;
        schedule.SpecificDateTime = specific;
        schedule.DaysBeforeSpecificDate = daysBefore;
        schedule.Recipients = {CRecipient(CRecipient::Contact, 1)};
        ASSERT_EQ(Scheduler().AddEvent(schedule), 0);
    }
    // A weekly schedule from start to end; "Weekly" runs Sunday the 7th to Sunday the 14th at
    // 00:00, and only its send on the 7th falls in the week.
    void AddWeekly(const QString &name, const QDateTime &start, const QDateTime &end)
    {
        CScheduledEvent schedule;
        schedule.EventName = name;
        schedule.Message = name;
        schedule.HasRegularInterval = 1;
        schedule.IntervalType = CScheduledEvent::Weekly;
        schedule.StartDateTime = start;
        schedule.EndDateTime = end;
        schedule.Recipients = {CRecipient(CRecipient::Contact, 1)};
        ASSERT_EQ(Scheduler().AddEvent(schedule), 0);
    }
    // The week of 7 to 13 December 2025, "today" being Wednesday the 10th at noon. The send
    // times already past are handled by the scheduler's loop before the calendar opens.
    void AddDecemberWeek()
    {
        Add("Once", At(2025, 12, 13, 23, 30));
        Add("Early", At(2025, 12, 12, 10, 0), 3); // sent on Tuesday the 9th
        AddWeekly("Weekly", At(2025, 12, 7, 0, 0), At(2025, 12, 14, 0, 0));
        Add("A", At(2025, 12, 11, 15, 0));
        Add("B", At(2025, 12, 11, 15, 45));
        Add("Before", At(2025, 12, 6, 23, 59));
        // After this pass the Weekly send of the 7th and Early's send of the 9th count as
        // completed, as the completed-only filter shows.
        Scheduler().RunLoopPass();
    }
    static QTableWidget *Grid(CSchedulerCalendarDlg &dialog)
    {
        return Find<QTableWidget>(dialog, "weekGrid");
    }
    // Every hour cell with entries, as "row,column: text", and what the grid shows there.
    static QStringList Entries(CSchedulerCalendarDlg &dialog)
    {
        // Rows 1 to 24 are the hours and columns 1 to 7 the days from Sunday; row 0 and column 0
        // are headers. CellText joins entries with "\r\n", while the grid item shows them with
        // "\n" and no trailing break; every cell is checked that way.
        QStringList entries;
        for (int row = 1; row <= 24; ++row)
            for (int column = 1; column <= 7; ++column) {
                const QString text = dialog.CellText(row, column);
                EXPECT_EQ(Grid(dialog)->item(row, column)->text(),
                          QString(text).replace("\r\n", "\n").trimmed());
                if (!text.isEmpty())
                    entries << QStringLiteral("%1,%2: %3").arg(row).arg(column).arg(text);
            }
        return entries;
    }
    static QStringList Headers(CSchedulerCalendarDlg &dialog)
    {
        QStringList headers;
        for (int column = 1; column <= 7; ++column)
            headers << Grid(dialog)->item(0, column)->text();
        return headers;
    }
    // Clicks only the boxes whose state differs, so each filter ends as asked and each change goes
    // through a click as a user's would.
    static void Show(CSchedulerCalendarDlg &dialog, bool schedules, bool active, bool completed)
    {
        for (const auto &[name, on] :
             {std::pair{"showScheduleCheck", schedules}, std::pair{"showActiveCheck", active},
              std::pair{"showCompletedCheck", completed}}) {
            auto *check = Find<QCheckBox>(dialog, name);
            if (check->isChecked() != on)
                check->click();
        }
    }
};

} // namespace

TEST_F(SchedulerCalendarTest, TheWeekOfTheSelectedDayFromSundayToSaturday)
{
    CSchedulerCalendarDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), "Scheduler Calendar");
    auto *calendar = Find<CMonthCalCtrlEx>(dialog, "monthCalendar");
    EXPECT_EQ(calendar->selectedDate(), QDate(2025, 12, 10)) << "today";
    EXPECT_EQ(calendar->firstDayOfWeek(), Qt::Sunday);
    // week[0] and week[5] are the midnights of Sunday and Friday, while week[6] is Saturday at
    // 23:59:59, so a send at Saturday 23:30 falls inside the week.
    const CSchedulerCalendarDlg::Week &week = dialog.CurrentWeek();
    EXPECT_EQ(week[0], At(2025, 12, 7, 0, 0));
    EXPECT_EQ(week[5], At(2025, 12, 12, 0, 0));
    EXPECT_EQ(week[6], QDateTime(QDate(2025, 12, 13), QTime(23, 59, 59)));
    // Headers read "Day (d/m)" without leading zeros.
    EXPECT_EQ(Headers(dialog), QStringList({"Sun (7/12)", "Mon (8/12)", "Tue (9/12)", "Wed (10/12)",
                                            "Thu (11/12)", "Fri (12/12)", "Sat (13/12)"}));

    QTableWidget *grid = Grid(dialog);
    // A header row and column, plus 24 hour rows by 7 day columns.
    ASSERT_EQ(grid->rowCount(), 25);
    ASSERT_EQ(grid->columnCount(), 8);
    EXPECT_EQ(grid->item(0, 0)->text(), "");
    // Row r covers hour r-1, so row 10 is 09:00 to 10:00.
    EXPECT_EQ(grid->item(1, 0)->text(), "0000 - 0100");
    EXPECT_EQ(grid->item(10, 0)->text(), "0900 - 1000");
    EXPECT_EQ(grid->item(24, 0)->text(), "2300 - 2400");
    const QColor header(168, 210, 210), night(250, 254, 175), day(250, 254, 140);
    EXPECT_EQ(grid->item(0, 0)->background().color(), header);
    EXPECT_EQ(grid->item(0, 3)->background().color(), header);
    EXPECT_EQ(grid->item(12, 0)->background().color(), header);
    for (int row = 1; row <= 24; ++row) {
        // Hour rows 9 to 20 are daytime, with a stronger yellow and a height of 70 instead of 20.
        const bool daytime = row >= 9 && row <= 20; // 08:00 to 20:00
        EXPECT_EQ(grid->item(row, 4)->background().color(), daytime ? day : night) << row;
        EXPECT_EQ(grid->rowHeight(row), daytime ? 70 : 20) << row;
        EXPECT_FALSE(grid->item(row, 4)->flags() & Qt::ItemIsEditable) << row;
    }
    for (int column = 1; column <= 7; ++column)
        EXPECT_EQ(grid->columnWidth(column), 140);
    EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers);

    // Another day of the calendar shows its own week.
    calendar->setSelectedDate(QDate(2026, 1, 1));
    EXPECT_EQ(Headers(dialog), QStringList({"Sun (28/12)", "Mon (29/12)", "Tue (30/12)",
                                            "Wed (31/12)", "Thu (1/1)", "Fri (2/1)", "Sat (3/1)"}));
    calendar->setSelectedDate(QDate(2025, 12, 7));
    EXPECT_EQ(Headers(dialog)[0], "Sun (7/12)") << "a Sunday begins its own week";
}

TEST_F(SchedulerCalendarTest, EntriesInTheirDayAndHourByFilter)
{
    AddDecemberWeek();
    CSchedulerCalendarDlg dialog;
    ASSERT_TRUE(dialog.m_showSchedule && dialog.m_showActive && dialog.m_showCompleted)
        << "Scheduler.ini [Calendar] defaults";
    // Row 16 is 15:00 and column 5 is Thursday the 11th. Within a cell, schedules (SCHE) come
    // before SMS and each in time order. Saturday 23:30 lands in row 24, column 7, and Early's
    // schedule sits on Friday while its SMS sits on Tuesday.
    EXPECT_EQ(Entries(dialog),
              QStringList({"1,1: SMS: Weekly [00:00]\r\n", "11,3: SMS: Early [10:00]\r\n",
                           "11,6: SCHE: Early [10:00]\r\n",
                           "16,5: SCHE: A [15:00]\r\nSCHE: B [15:45]\r\nSMS: A [15:00]\r\nSMS: B "
                           "[15:45]\r\n",
                           "24,7: SCHE: Once [23:30]\r\nSMS: Once [23:30]\r\n"}))
        << "schedules first; Saturday 23:30 shown, the Sunday after at 00:00 and the Saturday "
           "before not";
    const QColor red(255, 0, 0);
    // The Thursday 15:00 cell with entries is drawn in red; the empty cell beside it is not.
    EXPECT_EQ(Grid(dialog)->item(16, 5)->foreground().color(), red);
    EXPECT_NE(Grid(dialog)->item(16, 4)->foreground().color(), red);
    dialog.resize(1460, 820);
    vexa::test::SavePicture(dialog, "scheduler-calendar.png");

    // Completed only: the two SMS the loop pass already handled.
    Show(dialog, false, false, true);
    EXPECT_EQ(Entries(dialog),
              QStringList({"1,1: SMS: Weekly [00:00]\r\n", "11,3: SMS: Early [10:00]\r\n"}))
        << "only the send times already handled";
    // Active only: the SMS not yet sent.
    Show(dialog, false, true, false);
    EXPECT_EQ(Entries(dialog), QStringList({"16,5: SMS: A [15:00]\r\nSMS: B [15:45]\r\n",
                                            "24,7: SMS: Once [23:30]\r\n"}));
    Show(dialog, true, false, false);
    EXPECT_EQ(Entries(dialog), QStringList({"11,6: SCHE: Early [10:00]\r\n",
                                            "16,5: SCHE: A [15:00]\r\nSCHE: B "
                                            "[15:45]\r\n",
                                            "24,7: SCHE: Once [23:30]\r\n"}));
    EXPECT_EQ(Headers(dialog)[0], "Sun (7/12)") << "the filters keep the week";
    Show(dialog, false, false, false);
    EXPECT_TRUE(Entries(dialog).isEmpty());
}

TEST_F(SchedulerCalendarTest, TheFiltersStartFromSchedulerIniAndNeverWriteIt)
{
    Scheduler().SetShowAppt(0);
    Scheduler().SetShowActiveSMS(1);
    Scheduler().SetShowCompletedSMS(0);
    // Keeps the file's bytes; ticking the boxes must leave the file identical and the stored
    // settings unchanged.
    const QByteArray ini = m_folder.ReadFile("Scheduler.ini");
    CSchedulerCalendarDlg dialog;
    EXPECT_FALSE(Find<QCheckBox>(dialog, "showScheduleCheck")->isChecked());
    EXPECT_TRUE(Find<QCheckBox>(dialog, "showActiveCheck")->isChecked());
    EXPECT_FALSE(Find<QCheckBox>(dialog, "showCompletedCheck")->isChecked());
    Show(dialog, true, false, true);
    EXPECT_EQ(m_folder.ReadFile("Scheduler.ini"), ini);
    EXPECT_EQ(Scheduler().GetShowAppt(), 0);
    EXPECT_EQ(Scheduler().GetShowCompletedSMS(), 0);
}

TEST_F(SchedulerCalendarTest, AWeekAcrossTheEndOfSummerTimeHasSevenDays)
{
    // In London the clocks go back on Sunday 25 October 2026, making that Sunday 25 hours long.
    vexa::test::ScopedTimeZone london("Europe/London");
    m_clock.Set(At(2026, 10, 20, 12, 0));
    Add("Night", At(2026, 10, 25, 1, 30)); // the hour that comes twice
    Add("Late", At(2026, 10, 31, 22, 0));
    CSchedulerCalendarDlg dialog;
    Find<CMonthCalCtrlEx>(dialog, "monthCalendar")->setSelectedDate(QDate(2026, 10, 28));
    EXPECT_EQ(Headers(dialog),
              QStringList({"Sun (25/10)", "Mon (26/10)", "Tue (27/10)", "Wed (28/10)",
                           "Thu (29/10)", "Fri (30/10)", "Sat (31/10)"}));
    // Monday still begins at midnight; adding a fixed 24 hours to Sunday midnight would give
    // Sunday 23:00.
    EXPECT_EQ(dialog.CurrentWeek()[1], At(2026, 10, 26, 0, 0)) << "Monday at midnight";
    // The repeated-hour send stays in row 2 (01:00) of Sunday, shown once for each kind.
    EXPECT_EQ(Entries(dialog), QStringList({"2,1: SCHE: Night [01:30]\r\nSMS: Night [01:30]\r\n",
                                            "23,7: SCHE: Late [22:00]\r\nSMS: Late [22:00]\r\n"}));

    // Spring: the Sunday the clocks go forward.
    Find<CMonthCalCtrlEx>(dialog, "monthCalendar")->setSelectedDate(QDate(2026, 4, 1));
    EXPECT_EQ(Headers(dialog), QStringList({"Sun (29/3)", "Mon (30/3)", "Tue (31/3)", "Wed (1/4)",
                                            "Thu (2/4)", "Fri (3/4)", "Sat (4/4)"}));
    // Sunday 29 March 2026 is only 23 hours long in London, yet Monday still begins at midnight.
    EXPECT_EQ(dialog.CurrentWeek()[1], At(2026, 3, 30, 0, 0));
}

// A screen of 1280 x 1024 is narrower than the whole week beside the month calendar: the window
// must still open on it with its frame and title bar (and so its buttons) in view, the day
// columns as wide as ever and the week scrolling sideways.
TEST(SchedulerCalendarOnScreen, OpensOnAScreenNarrowerThanTheWeek)
{
    // An X display of 1280 x 1024; the test is skipped with the display's error when it cannot
    // start.
    vexa::test::XvfbDisplay display({1280, 1024});
    if (!display.Error().isEmpty())
        GTEST_SKIP() << display.Error().toStdString();
    // An empty result means the window manager started; without one the frame would never differ
    // from the window.
    const QString manager = display.StartWindowManager();
    ASSERT_TRUE(manager.isEmpty()) << manager.toStdString();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString screen = folder.filePath("screen.png");

    // Runs the calendar in a separate process on that display, its errors forwarded. It has up to
    // 180 seconds and must exit with 0, since a failed screen save exits with 2.
    QProcess calendar;
    calendar.setProcessEnvironment(display.Environment());
    calendar.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    calendar.start(VEXA_CALENDAR_ON_SCREEN, {screen});
    ASSERT_TRUE(calendar.waitForFinished(180000));
    ASSERT_EQ(calendar.exitCode(), 0);
    QMap<QString, QList<int>> seen; // "frame" -> x, y, width, height
    // Each output line is "name n n ..." and its numbers go under that name. The empty last line
    // adds nothing, because it has no numbers.
    for (const QByteArray &line : calendar.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        for (const QByteArray &number : words.mid(1))
            seen[QString::fromLatin1(words[0])] << number.toInt();
    }
    // Four numbers make a rectangle; anything else gives a null QRect, so the checks below fail.
    const auto rect = [&](const char *name) {
        const QList<int> n = seen.value(name);
        return n.size() == 4 ? QRect(n[0], n[1], n[2], n[3]) : QRect();
    };
    const QRect window = rect("window"), frame = rect("frame"), available = rect("available");
    // A frame containing the window and starting above it means a title bar was added.
    ASSERT_TRUE(frame.contains(window) && frame.top() < window.top())
        << "the window manager framed the window with a title bar";
    EXPECT_TRUE(available.contains(frame))
        << "frame " << frame.x() << ',' << frame.y() << ' ' << frame.width() << 'x'
        << frame.height() << " on a screen of " << available.width() << 'x' << available.height();
    ASSERT_EQ(seen.value("grid").size(), 2);
    // A scroll maximum above 0 means the week is wider than its view; column 7 keeps the 140 seen
    // in the default layout.
    EXPECT_GT(seen["grid"][0], 0) << "the week scrolls sideways";
    EXPECT_EQ(seen["grid"][1], 140) << "a day column keeps its width";
    vexa::test::SavePicture(QImage(screen), "scheduler-calendar-1280x1024.png");
}
