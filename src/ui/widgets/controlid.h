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

} // namespace vexa::ui
