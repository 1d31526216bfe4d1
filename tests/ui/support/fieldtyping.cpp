/*
 * Drives date and time fields and the keyboard as a person would. A click first makes the field's
 * window active, then lands on a chosen character of the field's inner line edit. Keys go as
 * separate press and release events to whichever widget has focus. ClickSection works out which
 * character to click from the shown text. TypeAsKeyboard surrounds each character that needs a
 * modifier with that key's own events.
 */
#include "fieldtyping.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

namespace vexa::test {

namespace {

void ClickOnCharacter(QDateTimeEdit &field, int charIndex)
{
    auto *text = field.findChild<QLineEdit *>();
    ASSERT_TRUE(text);
    // The user's window is the active one when they click into it.
    field.window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(field.window()));
    // A point on that character: just before its middle, where a click puts the cursor
    // in front of it.
    const int y = text->height() / 2;
    int x = 0;
    // Scans right until the cursor would land past the character. For "12:30" and index 3, the
    // scan stops at the middle of "3", where the position becomes 4, so x - 1 is just before that
    // middle. If no x gets past it, the click falls at the right edge.
    while (x < text->width() && text->cursorPositionAt(QPoint(x, y)) <= charIndex)
        ++x;
    const QPoint at(std::max(0, x - 1), y);
    QTest::mouseClick(text, Qt::LeftButton, {}, at);
    // Lets what the click queued run before the caller types.
    QCoreApplication::processEvents(); // what follows the click on the event loop
}

void Send(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers, const QString &text = {})
{
    QWidget *focus = QApplication::focusWidget();
    // A failed assertion ends only this call; the caller goes on with its next event.
    ASSERT_TRUE(focus) << "no widget has the keyboard";
    QKeyEvent event(type, key, modifiers, text);
    QCoreApplication::sendEvent(focus, &event);
}

} // namespace

void ClickAndType(QDateTimeEdit &field, int charIndex, const QString &typed)
{
    ClickOnCharacter(field, charIndex);
    QTest::keyClicks(&field, typed);
}

void ClickSection(QDateTimeEdit &field, int section)
{
    const QString shown = field.findChild<QLineEdit *>()->text();
    // Counts only where a run of letters or digits starts. In "12:30 PM" the sections start at 0,
    // 3 and 6, so section 1 clicks index 4.
    int run = -1;
    for (int i = 0; i < shown.size(); ++i)
        if (shown[i].isLetterOrNumber() && (i == 0 || !shown[i - 1].isLetterOrNumber())
            && ++run == section) {
            ClickOnCharacter(field, i + 1); // inside the section, past its first character
            return;
        }
    ADD_FAILURE() << "no section " << section << " in " << shown.toStdString();
}

const char *ModifierName(ModifierKey key)
{
    switch (key) {
    case ModifierKey::Shift:
        return "Shift";
    case ModifierKey::AltGr:
        return "AltGr";
    case ModifierKey::CapsLock:
        return "Caps Lock";
    }
    // Reached only for a value outside the enum.
    return "";
}

void TypeAsKeyboard(const QString &text, ModifierKey modifier)
{
    for (const QChar c : text) {
        // Qt names a Latin key by its capital letter.
        const int key = c.toUpper().unicode();
        // Digits and lower-case letters go plain. Separators such as ':' always take the modifier
        // path, and capitals do so only with Shift. A capital under AltGr or Caps Lock is sent
        // plain, with its own character as text.
        const bool modified
            = !c.isLetterOrNumber() || (modifier == ModifierKey::Shift && c.isUpper());
        if (!modified) {
            Send(QEvent::KeyPress, key, Qt::NoModifier, c);
            Send(QEvent::KeyRelease, key, Qt::NoModifier, c);
            continue;
        }
        switch (modifier) {
        case ModifierKey::Shift:
        case ModifierKey::AltGr: {
            const int own = modifier == ModifierKey::Shift ? Qt::Key_Shift : Qt::Key_AltGr;
            const Qt::KeyboardModifiers held
                = modifier == ModifierKey::Shift ? Qt::ShiftModifier : Qt::GroupSwitchModifier;
            // Order: modifier down, character down with the modifier flag, modifier up, then
            // character up with no flags.
            Send(QEvent::KeyPress, own, held);
            Send(QEvent::KeyPress, key, held, c);
            Send(QEvent::KeyRelease, own, Qt::NoModifier);
            Send(QEvent::KeyRelease, key, Qt::NoModifier, c);
            break;
        }
        case ModifierKey::CapsLock:
            // Caps Lock is toggled before and after the character, and no event carries a modifier
            // flag; the character keeps its own text.
            Send(QEvent::KeyPress, Qt::Key_CapsLock, Qt::NoModifier);
            Send(QEvent::KeyRelease, Qt::Key_CapsLock, Qt::NoModifier);
            Send(QEvent::KeyPress, key, Qt::NoModifier, c);
            Send(QEvent::KeyRelease, key, Qt::NoModifier, c);
            Send(QEvent::KeyPress, Qt::Key_CapsLock, Qt::NoModifier);
            Send(QEvent::KeyRelease, Qt::Key_CapsLock, Qt::NoModifier);
            break;
        }
    }
}

} // namespace vexa::test
