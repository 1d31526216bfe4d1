// The scheduler calendar reads its day from this calendar as a date at midnight (a time of day
// would shift every comparison with stored dates); the contact and group pages tick groups in
// the check list.
#include "ui/support/picture.h"
#include "ui/widgets/monthcalctrlex.h"
#include "ui/widgets/mychecklistbox.h"

#include <QScrollBar>
#include <gtest/gtest.h>

TEST(MonthCalCtrlEx, TheSelectedDateComesBackAtMidnight)
{
    CMonthCalCtrlEx calendar;
    calendar.setSelectedDate(QDate(2024, 3, 5));
    QDateTime date(QDate(2000, 1, 1), QTime(13, 45, 12));
    EXPECT_EQ(calendar.GetCurSel(date), 1);
    EXPECT_EQ(date, QDateTime(QDate(2024, 3, 5), QTime(0, 0, 0)));
    calendar.resize(300, 220);
    vexa::test::SavePicture(calendar, "month-calendar.png");
}

TEST(MonthCalCtrlEx, NothingSelectableLeavesTheDateAlone)
{
    CMonthCalCtrlEx calendar;
    calendar.setSelectionMode(QCalendarWidget::NoSelection);
    const QDateTime before(QDate(2000, 1, 1), QTime(13, 45, 12));
    QDateTime date = before;
    EXPECT_EQ(calendar.GetCurSel(date), 0);
    EXPECT_EQ(date, before);
}

TEST(MyCheckListBox, TicksReadBackInAFramedListThatScrolls)
{
    CMyCheckListBox list;
    for (int i = 1; i <= 12; ++i)
        list.AddString(QString("Group %1").arg(i), 100 + i);
    list.SetCheck(1, 1);
    list.SetCheck(4, 1);
    list.SetCheck(4, 0);
    list.SetCheck(7, 1);
    list.SetCheck(40, 1); // no such line
    EXPECT_EQ(list.GetCount(), 12);
    std::vector<int> ticked;
    for (int i = 0; i < list.GetCount(); ++i)
        if (list.GetCheck(i))
            ticked.push_back(i);
    EXPECT_EQ(ticked, std::vector<int>({1, 7}));
    EXPECT_EQ(list.GetItemData(7), 108);
    EXPECT_EQ(list.GetCheck(40), 0);
    EXPECT_NE(list.frameShape(), QFrame::NoFrame);
    list.resize(180, 120);
    list.show();
    EXPECT_TRUE(list.verticalScrollBar()->isVisible()); // twelve lines do not fit
    vexa::test::SavePicture(list, "check-list.png");
}
