// The incoming-SMS view and the vote results are scrollable dialogs: made smaller than their
// design they must scroll in their own units within exact ranges, show the size grip only at or
// above the design and never while maximised, and show the contents from the top-left again
// after every resize.
#include "ui/support/picture.h"
#include "ui/widgets/gripper.h"
#include "ui/widgets/scrolldialog.h"

#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A dialog designed 400 by 300 pixels.
class Designed : public CScrollDialog
{
public:
    Designed()
    {
        auto *layout = new QVBoxLayout(Content());
        layout->addWidget(new QLabel("Incoming SMS"));
        auto *list = new QListWidget;
        for (int i = 1; i <= 12; ++i)
            list->addItem(QString("+6591234%1  Reply YES to confirm").arg(i, 3, 10, QChar('0')));
        layout->addWidget(list);
        resize(400, 300);
        OnInitDialog();
        show();
    }
    int Extent() const { return style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this); }
    // Resizes so that the client area (the dialog less the bars showing) has that size.
    void ResizeClient(QSize client, bool acrossBar, bool downBar)
    {
        resize(client + QSize(downBar ? Extent() : 0, acrossBar ? Extent() : 0));
    }
};

} // namespace

TEST(ScrollDialog, BelowTheDesignItScrollsInItsUnitsAndHidesTheGrip)
{
    Designed dialog;
    dialog.ResizeClient({300, 200}, true, true);
    EXPECT_EQ(dialog.ClientSize(), QSize(300, 200));
    EXPECT_EQ(dialog.HorizontalBar()->maximum(), 12); // 100 / 8
    EXPECT_EQ(dialog.VerticalBar()->maximum(), 25);   // 100 / 4
    EXPECT_TRUE(dialog.HorizontalBar()->isVisible());
    EXPECT_TRUE(dialog.VerticalBar()->isVisible());
    EXPECT_FALSE(dialog.Gripper()->isVisible());
    vexa::test::SavePicture(dialog, "scroll-dialog.png");

    dialog.VerticalBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(dialog.VerticalBar()->value(), 25); // a page is the whole excess: 25 units
    EXPECT_EQ(dialog.Content()->pos(), QPoint(0, -100));

    dialog.HorizontalBar()->setValue(10);
    dialog.HorizontalBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(dialog.HorizontalBar()->value(), 12); // a page of 8, limited to 2
    EXPECT_EQ(dialog.Content()->pos(), QPoint(-96, -100));
    dialog.HorizontalBar()->setValue(0);
    dialog.HorizontalBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(dialog.HorizontalBar()->value(), 0); // line left at 0 does nothing
    dialog.HorizontalBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(dialog.Content()->pos(), QPoint(-8, -100));

    // A resize shows the contents from the top-left corner again.
    dialog.ResizeClient({320, 220}, true, true);
    EXPECT_EQ(dialog.Content()->pos(), QPoint(0, 0));
    EXPECT_EQ(dialog.HorizontalBar()->value(), 0);
    EXPECT_EQ(dialog.VerticalBar()->maximum(), 20);
    EXPECT_EQ(dialog.VerticalBar()->pageStep(), 20);
}

TEST(ScrollDialog, AtOrAboveTheDesignTheBarsGoAndTheGripShowsInTheCorner)
{
    Designed dialog;
    dialog.ResizeClient({300, 200}, true, true);
    for (const QSize size : {QSize(400, 300), QSize(520, 360)}) {
        dialog.resize(size);
        EXPECT_EQ(dialog.HorizontalBar()->maximum(), 0);
        EXPECT_EQ(dialog.VerticalBar()->maximum(), 0);
        EXPECT_FALSE(dialog.HorizontalBar()->isVisible());
        EXPECT_FALSE(dialog.VerticalBar()->isVisible());
        EXPECT_TRUE(dialog.Gripper()->isVisible());
        EXPECT_EQ(dialog.Gripper()->geometry().bottomRight(),
                  QPoint(size.width() - 1, size.height() - 1));
        EXPECT_EQ(dialog.Content()->size(), size); // the layout takes the room
    }
    // Too narrow only: the grip hides, one bar shows.
    dialog.ResizeClient({380, 300}, true, false);
    EXPECT_FALSE(dialog.Gripper()->isVisible());
    EXPECT_EQ(dialog.HorizontalBar()->maximum(), 2);
}

TEST(ScrollDialog, MaximisedTheGripIsHiddenAndNotMoved)
{
    Designed dialog;
    dialog.resize(420, 320);
    const QPoint corner = dialog.Gripper()->pos();
    dialog.showMaximized();
    ASSERT_TRUE(dialog.windowState() & Qt::WindowMaximized);
    EXPECT_FALSE(dialog.Gripper()->isVisible());
    EXPECT_EQ(dialog.Gripper()->pos(), corner);
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowMinimizeButtonHint);
}
