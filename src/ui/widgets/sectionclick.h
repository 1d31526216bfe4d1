#pragma once

class QWidget;

namespace vexa::ui {

// Makes a click into a date or time field select the section under it (the hour, the minute),
// so that what is typed next replaces that section, as a field taken by Tab already does.
// Without it a click only places the cursor, the typed digits do not fit the section, and
// "14:00" typed after a click leaves "00:00". Applies to every date and time field under root
// that exists when called.
void SelectSectionOnClick(QWidget *root);

} // namespace vexa::ui
