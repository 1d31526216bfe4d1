// The appointment screens show each priority in its colour; the index a user picks is the
// priority stored with the appointment, so the list's order and colours must hold, and the
// swatch must show the colour of the item it stands for.
#include "ui/support/picture.h"
#include "ui/widgets/colorpickercb.h"

#include <QAbstractItemView>
#include <QTest>
#include <gtest/gtest.h>

TEST(ColorPickerCB, PrioritiesInOrderWithTheirColoursAndLowFirst)
{
    CColorPickerCB picker;
    EXPECT_EQ(picker.currentIndex(), 0);
    EXPECT_EQ(picker.currentText(), "Low");
    const struct
    {
        const char *name;
        QColor colour;
    } expected[] = {{"Low", QColor(246, 217, 158)},
                    {"Medium", QColor(193, 248, 156)},
                    {"High", QColor(158, 203, 246)},
                    {"Very High", QColor(255, 149, 207)}};
    ASSERT_EQ(picker.count(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(picker.itemText(i), expected[i].name);
        EXPECT_EQ(picker.itemData(i).value<QColor>(), expected[i].colour) << expected[i].name;
        EXPECT_EQ(vexa::ui::PriorityTable()[i].name, expected[i].name);
        EXPECT_EQ(vexa::ui::PriorityTable()[i].colour, expected[i].colour);
    }
    CColorPickerCB second;
    EXPECT_EQ(second.count(), 4) << "each picker fills itself once";
}

TEST(ColorPickerCB, TheSwatchShowsTheItemsColour)
{
    CColorPickerCB picker;
    picker.resize(200, 28);
    picker.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
    std::vector<QImage> pictures;
    for (int i = 0; i < picker.count(); ++i) {
        picker.setCurrentIndex(i);
        const QImage closed = picker.grab().toImage();
        pictures.push_back(closed);
        // The swatch sits in the left quarter of the field, inside its black frame.
        const QColor middle = closed.pixelColor(closed.width() / 8, closed.height() / 2);
        EXPECT_EQ(middle, picker.itemData(i).value<QColor>()) << picker.itemText(i).toStdString();
    }
    picker.showPopup();
    QAbstractItemView *list = picker.view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
    const QImage open = list->window()->grab().toImage();
    const QRect veryHigh = list->visualRect(list->model()->index(3, 0));
    const QPoint inSwatch = list->viewport()->mapTo(list->window(), veryHigh.center())
                            - QPoint(veryHigh.width() / 2 - veryHigh.width() / 8, 0);
    EXPECT_EQ(open.pixelColor(inSwatch * open.devicePixelRatio()), QColor(255, 149, 207));
    pictures.push_back(open);
    vexa::test::SavePicture(vexa::test::SideBySide(pictures), "colorpickercb.png");
    picker.hidePopup();
}
