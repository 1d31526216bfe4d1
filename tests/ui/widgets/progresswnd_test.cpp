// The clean-up drives its progress window without an event loop of its own: the window must
// follow every call at once and never run past its range.
#include "ui/widgets/progresswnd.h"

#include <gtest/gtest.h>

TEST(ProgressWnd, FollowsTheCallsAndStopsAtTheTop)
{
    vexa::ui::ProgressWnd progress;
    QProgressDialog *window = progress.Window();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowModality(), Qt::ApplicationModal);
    progress.SetTitle("Clean-up Progress");
    progress.SetRange(0, 20);
    progress.SetStep(4);
    progress.SetText("Cleaning up of EIM components...");
    progress.StepIt();
    EXPECT_EQ(window->windowTitle(), "Clean-up Progress");
    EXPECT_EQ(window->labelText(), "Cleaning up of EIM components...");
    EXPECT_EQ(window->value(), 4);
    for (int i = 0; i < 10; ++i)
        progress.StepIt();
    EXPECT_EQ(window->value(), 20);
    progress.SetPos(7);
    EXPECT_EQ(window->value(), 7);
}
