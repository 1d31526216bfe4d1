#include "splashwnd.h"

#include "mainframe.h"
#include "shellpictures.h"

#include <QApplication>
#include <QDialog>
#include <QPainter>
#include <QScreen>

namespace {

struct SplashState
{
    CSplashWnd *current = nullptr;
    bool enabled = false;
    bool initialised = false;
    int firstId = 0;
    int secondId = 0;
    bool useSecond = false;
};

SplashState &State()
{
    static SplashState state;
    return state;
}

// While the splash is up, the first dialog that shows (the modem detection window, the login)
// takes it down: the splash must never stand in front of a window that waits for the user.
class DialogWatch : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            const auto *dialog = qobject_cast<QDialog *>(watched);
            if (dialog && dialog->isWindow())
                CSplashWnd::HideSplashScreen();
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

void CSplashWnd::ShowSplashScreen(QWidget *parent)
{
    SplashState &state = State();
    if (!state.enabled || state.current || !state.initialised)
        return;
    const QPixmap first = vexa::ui::ShellPicture(state.firstId);
    const QPixmap second = vexa::ui::ShellPicture(state.secondId);
    if (first.isNull() || second.isNull())
        return; // no picture, no splash: start-up goes on
    state.current = new CSplashWnd(first, second, parent);
    state.current->show();
    state.current->repaint();
    qApp->installEventFilter(&Watch());
}

void CSplashWnd::HideSplashScreen()
{
    if (!State().initialised)
        return;
    if (CSplashWnd *splash = State().current) {
        State().current = nullptr;
        qApp->removeEventFilter(&Watch());
        splash->close(); // deletes itself
    }
    for (QWidget *window : QApplication::topLevelWidgets())
        if (qobject_cast<CMainFrame *>(window))
            window->repaint();
}

void CSplashWnd::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, State().useSecond ? m_second : m_first);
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
