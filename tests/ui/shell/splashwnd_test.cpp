// The splash window is configured and driven through static calls from start-up; a second show
// must not stack windows and a missing picture must not stop start-up.
#include "ui/shell/splashwnd.h"

#include <gtest/gtest.h>

TEST(SplashWnd, ShowOnceHideAndMissingPicture)
{
    CSplashWnd::HideSplashScreen(); // before any set-up: ignored
    vexa::ui::SplashScreen splash;
    splash.Show();
    CSplashWnd *window = CSplashWnd::Current();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->size(), QSize(503, 309));
    EXPECT_TRUE(window->isVisible());
    CSplashWnd::ShowSplashScreen(nullptr);
    EXPECT_EQ(CSplashWnd::Current(), window) << "a second show changes nothing";
    splash.Hide();
    EXPECT_EQ(CSplashWnd::Current(), nullptr);
    splash.Hide(); // nothing shown: harmless

    CSplashWnd::SetSplashBitmaps(999, 999);
    CSplashWnd::ShowSplashScreen(nullptr);
    EXPECT_EQ(CSplashWnd::Current(), nullptr) << "no picture, no window";
}
