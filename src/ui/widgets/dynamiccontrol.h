#pragma once

#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

// Extra styles the rule editor gives its run-time controls (the values are the Windows style
// bits the panels are written with).
namespace DynamicStyle {
inline constexpr quint32 RightAligned = 0x0002;   // edit: text flush right
inline constexpr quint32 AutoScroll = 0x0080;     // edit: text may run past the box's width
inline constexpr quint32 ReadOnly = 0x0800;       // edit: shown, not editable
inline constexpr quint32 DigitsOnly = 0x2000;     // edit: only the digits 0-9 can be typed
inline constexpr quint32 GroupStart = 0x00020000; // radio button: the first of a new group
} // namespace DynamicStyle

// What the six run-time controls share: a caption, an extra style and a rectangle in the parent's
// coordinates, and a window made later by Create(parent, control number). The constructors take
// the rectangle as left, right, top, bottom; the window is placed at (left, top), sized
// (right - left) by (bottom - top). Windows made belong to their parent.
class CDynamicControl
{
public:
    CDynamicControl() = default;
    CDynamicControl(const QString &caption, int left, int right, int top, int bottom, quint32 style)
        : m_caption(caption), m_style(style),
          m_rect(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)))
    {
    }
    virtual ~CDynamicControl() = default;
    CDynamicControl(const CDynamicControl &) = delete;
    CDynamicControl &operator=(const CDynamicControl &) = delete;

    // Makes the window as a child of the parent with the control number; null when nothing is
    // made.
    virtual QWidget *Create(QWidget *parent, int controlID) = 0;

    QString Caption() const { return m_caption; }
    quint32 Style() const { return m_style; }
    QRect Rect() const { return m_rect; }
    // The window made by Create; null before it, or once its parent deleted it.
    QWidget *Window() const { return m_window; }

protected:
    enum class Font
    {
        Parents,
        System
    };
    // Numbers and places the new window, gives it the parent's font (or the system one), shows it.
    QWidget *Place(QWidget *window, QWidget *parent, int controlID, Font font = Font::Parents);

    QString m_caption;
    quint32 m_style = 0;
    QRect m_rect;
    QPointer<QWidget> m_window;
};
