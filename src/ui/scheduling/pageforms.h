#pragma once

#include <QString>

class CShadeButton;
class QListWidget;
class QWidget;

namespace vexa::ui {

// What the scheduler, template and event pages share beyond the address book's edit buttons.

// The message type the forms select after Clear: EIM.ini [General] DefaultDCS of the external
// interface manager; 0 while there is none.
int DefaultMessageType();

// The form's length check on a text the user may have made longer than its field: false, after
// the data exchange's "Enter no more than %d characters.", when the text is longer.
bool WithinMaxChars(QWidget *page, const QString &text, int maxChars);

// No entry of the list selected, and none becomes selected or current when the list takes the
// focus: a list box selects only what the user or the page chooses. Call after every refill.
void ClearListSelection(QListWidget *list);

// A shaded button of the pages that is not one of the four edit buttons.
void StyleShadeButton(CShadeButton *button);

} // namespace vexa::ui
