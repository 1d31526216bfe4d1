#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QString>
#include <chrono>
#include <vector>

struct xcb_connection_t;

namespace vexa::test {

// An X server of the test's own (Debian's Xvfb, of the screen size given, at 24 bits) on a
// display number it picks itself, for tests of what a screen really shows; it ends with the
// object, and so does the window manager started on it. Programs started with Environment() run
// their windows on it.
class XvfbDisplay
{
public:
    explicit XvfbDisplay(QSize screen = {1024, 768});
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay &) = delete;
    XvfbDisplay &operator=(const XvfbDisplay &) = delete;

    // Empty once the server accepts connections, else why it did not start.
    QString Error() const { return m_error; }
    QString Name() const { return m_name; }
    QProcessEnvironment Environment() const;

    // Starts a window manager (Debian's openbox), as a desktop has one: windows are then mapped
    // by it, a moment after the program asked. Empty once it manages the screen, else why not.
    QString StartWindowManager();
    // Where the X window is on the screen once it is viewable (mapped, and so are its
    // ancestors); empty when it is not within the deadline.
    QRect ViewableRect(quint32 window, std::chrono::milliseconds deadline);
    // The top-level windows on the screen (viewable children of the root window), bottom first.
    std::vector<quint32> ViewableWindows();
    // Sends the window a press and a release of the key (an X key code: 65 is the space bar, 9
    // Escape), as the keyboard would to the window that has the focus.
    bool PressKey(quint32 window, quint8 keyCode);

private:
    xcb_connection_t *Connection();

    QProcess m_server;
    QProcess m_windowManager;
    QString m_name;
    QString m_error;
    xcb_connection_t *m_connection = nullptr;
};

} // namespace vexa::test
