#pragma once

#include <QIcon>

namespace vexa::ui {

// The picture of the "Scheduler\nCalendar" button: a calendar leaf, drawn in code.
QIcon CalendarPicture();

} // namespace vexa::ui
