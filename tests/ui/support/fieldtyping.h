#pragma once

#include <QString>

class QDateTimeEdit;

namespace vexa::test {

// Clicks a date or time field of the active window on the character at that place of its shown
// text (0: the first), as the user does, then types the text key by key.
void ClickAndType(QDateTimeEdit &field, int charIndex, const QString &typed);

} // namespace vexa::test
