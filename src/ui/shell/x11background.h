#pragma once

class QImage;
class QWidget;

namespace vexa::ui {

// Makes the picture the background of the window's X window (creating the native window), so
// the X server itself fills every part of the window that comes into view: when it is mapped,
// and when a window over it goes away, also while this program's user-interface thread is busy
// and paints nothing. Without it an X window shows whatever was on the screen before until the
// program paints. Works on the xcb platform with a 24- or 32-bit true-colour window; false
// elsewhere, where the window is painted by Qt alone.
bool SetX11Background(QWidget &window, const QImage &picture);

} // namespace vexa::ui
