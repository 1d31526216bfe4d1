// The splash window is configured and driven through static calls from start-up; a second show
// must not stack windows, a missing picture must not stop start-up, and it must never hide a
// dialog that waits for the user.
#include "ui/shell/splashdlg.h"
#include "ui/shell/splashwnd.h"
#include "ui/support/picture.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QScopeGuard>
#include <QTimer>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Acts once, the moment the splash window shows: whatever reacts to a new window may open a
// dialog right then.
class OnSplashShown : public QObject
{
public:
    explicit OnSplashShown(std::function<void()> action) : m_action(std::move(action))
    {
        qApp->installEventFilter(this);
    }
    ~OnSplashShown() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_action && event->type() == QEvent::Show && qobject_cast<CSplashWnd *>(watched))
            std::exchange(m_action, nullptr)();
        return false;
    }

private:
    std::function<void()> m_action;
};

} // namespace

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

TEST(SplashWnd, FirstDialogShownTakesTheSplashDown)
{
    vexa::ui::SplashScreen splash;
    splash.Show();
    ASSERT_TRUE(CSplashWnd::Current());
    QWidget plain;
    plain.show();
    EXPECT_TRUE(CSplashWnd::Current()) << "a plain window does not wait for the user";
    QDialog dialog;
    dialog.show();
    EXPECT_EQ(CSplashWnd::Current(), nullptr);
    splash.Show();
    EXPECT_TRUE(CSplashWnd::Current()) << "the splash can come back after the dialog";
    splash.Hide();
}

TEST(SplashWnd, ADialogOpenedAsTheSplashComesBackStandsInFront)
{
    vexa::ui::SplashScreen splash;
    splash.Show();
    const auto hideSplash = qScopeGuard([&] { splash.Hide(); });
    QDialog first;
    first.show();
    ASSERT_EQ(CSplashWnd::Current(), nullptr);
    QDialog second;
    const OnSplashShown opener([&] { second.show(); });
    first.close(); // the splash comes back, and the second dialog opens as it shows
    EXPECT_EQ(CSplashWnd::Current(), nullptr);
    EXPECT_TRUE(second.isVisible());
    second.close();
    EXPECT_TRUE(CSplashWnd::Current()) << "the splash is back once the last dialog went";
}

TEST(SplashDlg, ShowsPicture312AndClosesWithOkAfterTwoSeconds)
{
    CSplashDlg dialog;
    EXPECT_TRUE(dialog.windowFlags() & Qt::FramelessWindowHint);
    const auto *picture = dialog.findChild<QLabel *>("splashPicture");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->pixmap().size(), QSize(400, 300));
    QTimer::singleShot(0, &dialog, [&] { vexa::test::SavePicture(dialog, "splashdlg.png"); });
    const auto opened = std::chrono::steady_clock::now();
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_GE(std::chrono::steady_clock::now() - opened, std::chrono::milliseconds(2000));
    EXPECT_EQ(dialog.size(), QSize(400, 300));
}
