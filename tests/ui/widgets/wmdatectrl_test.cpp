// The appointment page shows its book in this day and week view and opens the editor from its
// clicks: the days must sit where the geometry puts them (a click hits the day it lands on), an
// item must land on its own day only, and each mouse gesture must give the one notification the
// page acts on, with the overflow marker turning a day's clicks into "open the whole day".
#include "ui/support/picture.h"
#include "ui/widgets/wmdatectrl.h"
#include "ui/widgets/wmdategeometry.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace vexa::ui::datectrl;

namespace {

QDateTime At(const QDate &date, int hour, int minute)
{
    return QDateTime(date, QTime(hour, minute));
}

TEST(DateCtrlGeometry, FirstCellIsTheMondayOnOrBeforeTheFirst)
{
    const struct
    {
        QDate date;
        QDate first;
    } cases[] = {
        {QDate(2026, 6, 17), QDate(2026, 6, 1)},  // June 2026 starts on a Monday
        {QDate(2026, 3, 31), QDate(2026, 2, 23)}, // March 2026 starts on a Sunday: six days before
        {QDate(2026, 1, 1), QDate(2025, 12, 29)}, // a Thursday, across the year
    };
    for (const auto &c : cases)
        EXPECT_EQ(FirstCellDate(c.date), c.first) << c.date.toString().toStdString();
    EXPECT_EQ(WeekMonday(QDate(2026, 6, 14)), QDate(2026, 6, 8)); // a Sunday's week
    EXPECT_EQ(WeekMonday(QDate(2026, 6, 8)), QDate(2026, 6, 8));
}

TEST(DateCtrlGeometry, RectanglesOfTheMonthAndWeekViews)
{
    // 700 x 600 with a strip of 16: columns of 116, rows of 98.
    const auto month = MonthLayout(700, 600, 16);
    const struct
    {
        int cell;
        QRect box;
        QRect header;
    } monthCases[] = {{1, Ltrb(0, 16, 117, 114), Ltrb(2, 17, 116, 33)},
                      {2, Ltrb(117, 16, 234, 114), Ltrb(119, 17, 233, 33)},
                      {6, Ltrb(585, 16, 699, 65), Ltrb(586, 16, 700, 33)},  // Saturday, upper half
                      {7, Ltrb(585, 66, 699, 115), Ltrb(586, 66, 700, 83)}, // Sunday, lower half
                      {8, Ltrb(0, 114, 117, 212), Ltrb(2, 115, 116, 131)},  // second row
                      {42, Ltrb(585, 556, 699, 605), Ltrb(586, 556, 700, 573)}};
    for (const auto &c : monthCases) {
        EXPECT_EQ(month[size_t(c.cell - 1)].cell, c.box) << c.cell;
        EXPECT_EQ(month[size_t(c.cell - 1)].header, c.header) << c.cell;
    }
    const auto week = WeekLayout(700, 600, 16);
    const QRect weekCases[]
        = {Ltrb(0, 0, 350, 200),    Ltrb(0, 201, 350, 400),   Ltrb(0, 401, 350, 600),
           Ltrb(351, 0, 700, 200),  Ltrb(351, 201, 700, 400), Ltrb(351, 401, 700, 500),
           Ltrb(351, 501, 700, 600)};
    for (size_t i = 0; i < 7; ++i)
        EXPECT_EQ(week[i], weekCases[i]) << i;
    EXPECT_EQ(WeekHeader(week[0], 16), Ltrb(1, 1, 350, 17));

    const QRect cell = Ltrb(0, 16, 117, 114);
    EXPECT_EQ(ItemLine(cell, 16, 0), Ltrb(1, 35, 116, 50));
    EXPECT_EQ(ItemLine(cell, 16, 1), Ltrb(1, 51, 116, 67));
    EXPECT_EQ(ItemLine(cell, 16, 4), Ltrb(1, 99, 116, 115));
    EXPECT_TRUE(ItemFits(ItemLine(cell, 16, 3), cell));
    EXPECT_FALSE(ItemFits(ItemLine(cell, 16, 4), cell)); // its bottom edge lies below the day
    EXPECT_EQ(MarkerRect(cell), Ltrb(97, 105, 117, 114));
}

TEST(DateCtrlGeometry, ItemTextsInBothClocksAndViews)
{
    const QDateTime start = At(QDate(2026, 6, 10), 9, 0);
    const QDateTime end = At(QDate(2026, 6, 10), 10, 30);
    EXPECT_EQ(ItemText(start, end, "Subject", false, false), "09:00AM  10:30AM  Subject");
    EXPECT_EQ(ItemText(start, end, "Subject", false, true), "09:00AM  Subject");
    EXPECT_EQ(ItemText(start, end, "Subject", true, false), "0900 - 1030  Subject");
    EXPECT_EQ(ItemText(start, end, "Subject", true, true), "0900  Subject");
    EXPECT_EQ(TwelveHourTime(QTime(0, 5)), "12:05AM");
    EXPECT_EQ(TwelveHourTime(QTime(12, 30)), "12:30PM");
    EXPECT_EQ(TwelveHourTime(QTime(23, 59)), "11:59PM");
}

TEST(DateCtrl, ItemsLandOnTheirDayAndIdsAreNeverReused)
{
    CWMDateCtrl view;
    view.SetDate(QDate(2026, 3, 18), 0, CWMDateCtrl::MonthView);
    EXPECT_EQ(view.Cell(1)->Date, QDate(2026, 2, 23));
    EXPECT_EQ(view.Cell(42)->Date, QDate(2026, 4, 5));
    QDate first, last;
    view.GetDisplayedRange(first, last);
    EXPECT_EQ(first, QDate(2026, 2, 23));
    EXPECT_EQ(last, QDate(2026, 4, 5));
    view.SetViewMode(CWMDateCtrl::WeekView, false);
    EXPECT_EQ(view.GetViewMode(), CWMDateCtrl::WeekView);
    view.GetDisplayedRange(first, last);
    EXPECT_EQ(first, QDate(2026, 3, 16));
    EXPECT_EQ(last, QDate(2026, 3, 22));
    view.SetViewMode(4711, false); // unknown codes change nothing
    EXPECT_EQ(view.GetViewMode(), CWMDateCtrl::WeekView);

    EXPECT_EQ(view.AddItem(At(QDate(2026, 2, 22), 9, 0), At(QDate(2026, 2, 22), 10, 0), "x", 0),
              -1);
    EXPECT_EQ(view.AddItem(At(QDate(2026, 4, 6), 9, 0), At(QDate(2026, 4, 6), 10, 0), "x", 0), -1);
    const int a = view.AddItem(At(QDate(2026, 2, 23), 9, 0), At(QDate(2026, 2, 23), 9, 30), "A", 0);
    const int b = view.AddItem(At(QDate(2026, 4, 5), 9, 0), At(QDate(2026, 4, 5), 9, 30), "B", 0);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(view.Cell(42)->Items.size(), 1u);
    EXPECT_EQ(view.Cell(1)->Items.front()->Colour, QColor(255, 244, 188)); // other month's day
    view.SetItemData(b, 77);
    EXPECT_EQ(view.GetItemData(b), 77);
    EXPECT_EQ(view.GetItemData(99), 0);
    view.RemoveItem(a);
    EXPECT_TRUE(view.Cell(1)->Items.empty());
    view.RemoveAllItems();
    EXPECT_EQ(view.AddItem(At(QDate(2026, 3, 1), 8, 0), At(QDate(2026, 3, 1), 9, 0), "C", 0), 3);
}

class DateCtrlMouse : public ::testing::Test
{
protected:
    DateCtrlMouse()
    {
        view.resize(700, 600);
        view.SetDate(Wednesday, 0, CWMDateCtrl::MonthView);
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
        view.Layout();
    }
    CWVCellData &CellOf(const QDate &date)
    {
        for (int i = 1; i <= CellCount; ++i)
            if (view.Cell(i)->Date == date)
                return *view.Cell(i);
        throw std::logic_error("no such day");
    }
    int Add(const QDate &date, const QString &text)
    {
        const int id = view.AddItem(At(date, 9, 0), At(date, 10, 30), text, -1);
        view.Layout();
        return id;
    }

    static inline const QDate Wednesday{2026, 6, 10};
    CWMDateCtrl view;
    QSignalSpy notices{&view, &CWMDateCtrl::Notify};
    DATECTRL_NOTIFY Last() const { return notices.last().at(0).value<DATECTRL_NOTIFY>(); }
};

TEST_F(DateCtrlMouse, ClicksOnItemsFreeSpaceAndTheRightButtonGiveTheirNotifications)
{
    const int id = Add(Wednesday, "Dentist");
    CWVCellData &day = CellOf(Wednesday);
    const QPoint onItem = day.Items.front()->Rect.center();
    QTest::mousePress(&view, Qt::LeftButton, {}, onItem);
    ASSERT_EQ(notices.count(), 1);
    EXPECT_EQ(Last().code, DATECTRL_NOTIFY::NM_CLICK);
    EXPECT_EQ(Last().itemID, id);
    EXPECT_EQ(Last().cell, &day);
    EXPECT_EQ(Last().markerFlag, 0);
    EXPECT_TRUE(day.Items.front()->Selected);
    QTest::mouseRelease(&view, Qt::LeftButton, {}, onItem);

    // A press on free space of a day selects it but tells nothing; a double click there tells
    // a double click with no item.
    const QPoint free(day.CellRect.center().x(), Bottom(day.CellRect) - 3);
    QTest::mousePress(&view, Qt::LeftButton, {}, free);
    EXPECT_EQ(notices.count(), 1);
    EXPECT_EQ(view.SelectedCell(), &day);
    QTest::mouseDClick(&view, Qt::LeftButton, {}, free);
    ASSERT_EQ(notices.count(), 2);
    EXPECT_EQ(Last().code, DATECTRL_NOTIFY::NM_DBLCLK);
    EXPECT_EQ(Last().item, nullptr);
    EXPECT_EQ(Last().itemID, 0);
    EXPECT_EQ(Last().cell->Date, Wednesday);

    // The right button tells on its release, on the day it lands on.
    CWVCellData &thursday = CellOf(Wednesday.addDays(1));
    QTest::mousePress(&view, Qt::RightButton, {}, thursday.CellRect.center());
    EXPECT_EQ(notices.count(), 2);
    QTest::mouseRelease(&view, Qt::RightButton, {}, thursday.CellRect.center());
    ASSERT_EQ(notices.count(), 3);
    EXPECT_EQ(Last().code, DATECTRL_NOTIFY::NM_RCLICK);
    EXPECT_EQ(Last().cell, &thursday);
}

TEST_F(DateCtrlMouse, TheOverflowMarkerIsSilentOnPressAndFlaggedOnDoubleClick)
{
    for (int i = 0; i < 10; ++i)
        Add(Wednesday, QStringLiteral("Patient %1").arg(i));
    CWVCellData &day = CellOf(Wednesday);
    ASSERT_FALSE(day.MarkerRect.isEmpty());
    const QPoint marker = day.MarkerRect.center();
    QTest::mousePress(&view, Qt::LeftButton, {}, marker);
    EXPECT_EQ(notices.count(), 0);
    EXPECT_TRUE(day.MarkerHit);
    QTest::mouseRelease(&view, Qt::LeftButton, {}, marker);
    QTest::mouseDClick(&view, Qt::LeftButton, {}, marker);
    ASSERT_EQ(notices.count(), 1);
    EXPECT_EQ(Last().code, DATECTRL_NOTIFY::NM_DBLCLK);
    EXPECT_EQ(Last().markerFlag, 1);

    // A right press on the marker turns its release into a double click too.
    QTest::mousePress(&view, Qt::RightButton, {}, marker);
    QTest::mouseRelease(&view, Qt::RightButton, {}, marker);
    ASSERT_EQ(notices.count(), 2);
    EXPECT_EQ(Last().code, DATECTRL_NOTIFY::NM_DBLCLK);
    EXPECT_EQ(Last().markerFlag, 1);
    vexa::test::SavePicture(view, "wmdatectrl-month.png");
}

TEST_F(DateCtrlMouse, AnItemIsPaintedInItsColourAndTheWeekViewShowsItsTimes)
{
    view.SetViewMode(CWMDateCtrl::WeekView, true);
    const int id = Add(Wednesday, "Check-up");
    view.SetItemColour(id, QColor(158, 203, 246));
    Add(Wednesday.addDays(2), "Scaling");
    const QImage picture = view.grab().toImage();
    const QRect line = CellOf(Wednesday).Items.front()->Rect;
    EXPECT_EQ(QColor(picture.pixel(Right(line) - 3, line.center().y())), QColor(158, 203, 246));
    vexa::test::SavePicture(picture, "wmdatectrl-week.png");
}

} // namespace
