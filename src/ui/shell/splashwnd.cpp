#include "splashwnd.h"

#include "mainframe.h"
#include "shellpictures.h"
#include "x11background.h"

#include <QApplication>
#include <QDialog>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <utility>

namespace {

struct SplashState
{
    CSplashWnd *current = nullptr;
    bool enabled = false;
    bool initialised = false;
    int firstId = 0;
    int secondId = 0;
    bool useSecond = false;
    // Shown and not yet hidden by start-up: the picture is on screen whenever no dialog is.
    bool wanted = false;
    QPointer<QWidget> parent;
    // The dialogs that took the picture down and may still be on screen.
    QList<QPointer<QDialog>> covering;
    // The window is being shown: a take-down asked meanwhile waits until show() has returned.
    bool showing = false;
    bool takeDownWhenShown = false;
};

SplashState &State()
{
    static SplashState state;
    return state;
}

bool AnyCoveringVisible(const QDialog *except = nullptr)
{
    for (const QPointer<QDialog> &dialog : State().covering)
        if (dialog && dialog != except && dialog->isVisible())
            return true;
    return false;
}

void TakeDown()
{
    SplashState &state = State();
    if (state.showing) {
        state.takeDownWhenShown = true;
        return;
    }
    if (CSplashWnd *splash = state.current) {
        state.current = nullptr;
        splash->close(); // deletes itself
    }
}

// Creates and paints the window; nothing when it is up already or a picture is missing.
void BringUp()
{
    SplashState &state = State();
    if (state.current)
        return;
    const QPixmap first = vexa::ui::ShellPicture(state.firstId);
    const QPixmap second = vexa::ui::ShellPicture(state.secondId);
    if (first.isNull() || second.isNull())
        return; // no picture, no splash: start-up goes on
    CSplashWnd *splash = CSplashWnd::Create(first, second, state.parent);
    state.current = splash;
    // Whatever reacts to the new window may open a dialog while it is being shown; the splash
    // gives way to it once show() has returned, as closing a window inside its own show is unsafe.
    state.showing = true;
    splash->show();
    state.showing = false;
    if (std::exchange(state.takeDownWhenShown, false)) {
        TakeDown();
        return;
    }
    splash->repaint();
}

// While start-up wants the splash, a dialog that shows (the modem detection window, the login, a
// message) takes it down: the splash must never stand in front of a window that waits for the
// user. When the last such dialog closes, the splash comes back at once, before the dialog goes,
// so a program window is on screen at every moment until the main window shows.
class DialogWatch : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const auto type = event->type();
        if (type != QEvent::Show && type != QEvent::Close && type != QEvent::Hide)
            return false;
        auto *dialog = qobject_cast<QDialog *>(watched);
        if (!dialog || !dialog->isWindow())
            return false;
        SplashState &state = State();
        if (type == QEvent::Show) {
            if (!state.covering.contains(dialog))
                state.covering.append(dialog);
            TakeDown();
            return false;
        }
        if (!state.covering.contains(dialog))
            return false;
        if (type == QEvent::Hide)
            state.covering.removeAll(dialog);
        if (AnyCoveringVisible(dialog))
            return false;
        BringUp();
        if (type == QEvent::Close) {
            // A dialog may refuse to close: then it stays in front.
            QTimer::singleShot(0, this, [] {
                if (AnyCoveringVisible())
                    TakeDown();
            });
        }
        return false;
    }
};

DialogWatch &Watch()
{
    static DialogWatch watch;
    return watch;
}

} // namespace

CSplashWnd::CSplashWnd(const QPixmap &first, const QPixmap &second, QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), m_first(first), m_second(second)
{
    setObjectName(QStringLiteral("splash"));
    setAttribute(Qt::WA_DeleteOnClose);
    setCursor(Qt::ArrowCursor);
    setFixedSize(m_first.size());
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    // Start-up holds the user-interface thread while the splash is up, so Qt's own painting
    // reaches the screen late or never: the display server paints the picture itself.
    vexa::ui::SetX11Background(*this, Picture().toImage());
}

const QPixmap &CSplashWnd::Picture() const
{
    return State().useSecond ? m_second : m_first;
}

CSplashWnd::~CSplashWnd()
{
    if (State().current == this)
        State().current = nullptr;
}

CSplashWnd *CSplashWnd::Current()
{
    return State().current;
}

void CSplashWnd::SetSplashBitmaps(int firstId, int secondId)
{
    State().firstId = firstId;
    State().secondId = secondId;
    State().initialised = true;
}

void CSplashWnd::EnableSplashScreen(bool enable)
{
    if (State().initialised)
        State().enabled = enable;
}

CSplashWnd *CSplashWnd::Create(const QPixmap &first, const QPixmap &second, QWidget *parent)
{
    return new CSplashWnd(first, second, parent);
}

void CSplashWnd::ShowSplashScreen(QWidget *parent)
{
    SplashState &state = State();
    if (!state.enabled || state.current || !state.initialised)
        return;
    state.parent = parent;
    if (!state.wanted) {
        state.wanted = true;
        qApp->installEventFilter(&Watch());
    }
    // Asked for now: dialogs open before this moment no longer hold it back.
    state.covering.clear();
    BringUp();
}

void CSplashWnd::HideSplashScreen()
{
    SplashState &state = State();
    if (!state.initialised)
        return;
    if (state.wanted) {
        state.wanted = false;
        state.covering.clear();
        qApp->removeEventFilter(&Watch());
    }
    TakeDown();
    for (QWidget *window : QApplication::topLevelWidgets())
        if (qobject_cast<CMainFrame *>(window))
            window->repaint();
}

void CSplashWnd::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, Picture());
}

namespace vexa::ui {

void SplashScreen::Show()
{
    CSplashWnd::SetSplashBitmaps(140, 140);
    CSplashWnd::EnableSplashScreen(true);
    CSplashWnd::ShowSplashScreen(nullptr);
}

void SplashScreen::Hide()
{
    CSplashWnd::HideSplashScreen();
}

} // namespace vexa::ui
