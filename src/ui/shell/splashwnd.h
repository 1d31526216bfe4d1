#pragma once

#include "platform/splash.h"

#include <QPixmap>
#include <QWidget>

// The borderless picture shown in the middle of the screen while the managers start. Configured,
// shown and hidden through static operations, so start-up holds no pointer to it. Between show
// and hide it gives way to every dialog that opens and comes back when the last one closes. On X
// the display server paints the picture itself, so it shows while start-up holds the thread.
class CSplashWnd : public QWidget
{
    Q_OBJECT
public:
    static void SetSplashBitmaps(int firstId, int secondId);
    static void EnableSplashScreen(bool enable);
    static void ShowSplashScreen(QWidget *parent = nullptr);
    static void HideSplashScreen();
    static CSplashWnd *Current();
    // The window itself; ShowSplashScreen decides when one is made.
    static CSplashWnd *Create(const QPixmap &first, const QPixmap &second, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    CSplashWnd(const QPixmap &first, const QPixmap &second, QWidget *parent);
    ~CSplashWnd() override;
    const QPixmap &Picture() const;

    QPixmap m_first;
    QPixmap m_second;
};

namespace vexa::ui {

// The start-up sequence's splash: picture 140, enabled, no parent.
class SplashScreen : public platform::ISplash
{
public:
    void Show() override;
    void Hide() override;
};

} // namespace vexa::ui
