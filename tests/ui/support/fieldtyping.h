#pragma once

#include <QString>

class QDateTimeEdit;

namespace vexa::test {

// Clicks a date or time field of the active window on the character at that place of its shown
// text (0: the first), as the user does, then types the text key by key.
void ClickAndType(QDateTimeEdit &field, int charIndex, const QString &typed);

// Clicks a date or time field of the active window inside its section (0: the first), found as
// that run of letters or digits in the shown text.
void ClickSection(QDateTimeEdit &field, int section);

// A key a keyboard sends as a press and a release of its own, around the key it changes.
enum class ModifierKey
{
    Shift,
    AltGr,
    CapsLock
};
const char *ModifierName(ModifierKey key);

// Types the text into the focus widget as a keyboard sends it, each character a press and a
// release. A character that is neither letter nor digit (a separator), and with Shift a capital
// letter, comes with the modifier's own key events: Shift or AltGr pressed before the character
// and released after it (before the character's own release, as a quick typist does); Caps Lock
// pressed and released before the character and again after it.
void TypeAsKeyboard(const QString &text, ModifierKey modifier);

} // namespace vexa::test
