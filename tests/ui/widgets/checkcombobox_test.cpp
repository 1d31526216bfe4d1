// The appointment print and accounts dialogs read which items a user ticked in this box; ticks
// set by the dialog must read back, and a click in the open list must tick without closing it.
#include "ui/support/picture.h"
#include "ui/widgets/checkcombobox.h"

#include <QAbstractItemView>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

TEST(CheckComboBox, TicksRoundTripAndShowInTheClosedBox)
{
    CCheckComboBox box;
    for (const char *name : {"Low", "Medium", "High", "Very High"})
        box.AddString(name);
    QSignalSpy changes(&box, &CCheckComboBox::CheckChanged);
    box.SetCheckedIndexes({1, 3});
    EXPECT_EQ(box.CheckedIndexes(), QList<int>({1, 3}));
    EXPECT_TRUE(box.GetCheck(3));
    EXPECT_FALSE(box.GetCheck(0));
    EXPECT_FALSE(box.GetCheck(7)); // no such item
    EXPECT_EQ(box.CheckedText(), "Medium, Very High");
    EXPECT_EQ(changes.count(), 2);
    box.SetCheck(1, true); // already ticked: no change
    EXPECT_EQ(changes.count(), 2);
    box.CheckAll(true);
    EXPECT_EQ(box.CheckedIndexes(), QList<int>({0, 1, 2, 3}));
    box.CheckAll(false);
    EXPECT_TRUE(box.CheckedIndexes().isEmpty());
    EXPECT_EQ(box.CheckedText(), "");
}

TEST(CheckComboBox, AClickInTheOpenListTicksAndKeepsItOpen)
{
    CCheckComboBox box;
    box.AddString("Dr Tan", 11);
    box.AddString("Dr Lim", 12);
    box.AddString("Dr Wong", 13);
    box.SetCheck(0, true);
    box.resize(220, 28);
    box.show();
    box.showPopup();
    QAbstractItemView *list = box.view();
    ASSERT_TRUE(list->isVisible());
    const QRect item = list->visualRect(list->model()->index(2, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(box.CheckedIndexes(), QList<int>({0, 2}));
    EXPECT_EQ(box.itemData(2).toInt(), 13);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
    EXPECT_EQ(box.CheckedIndexes(), QList<int>({0}));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());

    const QImage open = list->window()->grab().toImage();
    box.hidePopup();
    vexa::test::SavePicture(vexa::test::SideBySide({box.grab().toImage(), open}),
                            "check-combo.png");
}
