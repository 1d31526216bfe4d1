#pragma once

class QWidget;

namespace vexa::ui {

// Controls that code finds by number: the character-counter labels of the message boxes and the
// controls the rule editor builds at run time (3001 upward). The number is kept on the widget.
void SetControlID(QWidget *control, int id);
// The control's number; 0 when it has none.
int ControlID(const QWidget *control);
// The window's control with that number, at any depth below it; null when none.
QWidget *FindControl(const QWidget *window, int id);
// The control with that number nearest to the given control: searched below its parent, then
// below each ancestor in turn up to its window. Pages of one window may each have a control of
// the same number (every message page has its counter 1107); each control finds its own page's.
QWidget *FindNearestControl(const QWidget *control, int id);

} // namespace vexa::ui
