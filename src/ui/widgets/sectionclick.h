#pragma once

class QDateTimeEdit;

namespace vexa::ui {

// Makes a click into a date or time field select the section under it (the hour, the minute),
// so that what is typed next replaces that section, as a field taken by Tab already does.
// Without it a click only places the cursor, the typed digits do not fit the section, and
// "14:00" typed after a click leaves "00:00". A field is set up once; a second call does nothing.
void SelectSectionOnClick(QDateTimeEdit *field);

// The same for every date and time field of the program, each as it is first shown: fields made
// later (a dialog opened, a grid's cell editor) included. Called once, after the application
// object exists.
void SelectSectionOnClickInEveryField();

} // namespace vexa::ui
