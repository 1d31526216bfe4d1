#pragma once

#include <QList>
#include <gtest/gtest.h>

class QLineEdit;
class QWidget;

namespace vexa::test {

// The read-only text fields the window shows now (a spin box's or combo box's own excepted).
QList<QLineEdit *> ReadOnlyFields(const QWidget &window);

// Whether every read-only text field the shown window has looks and acts read-only, as a person
// at the screen finds out: each drawn on another background than the same field drawn editable
// in the same place, Tab and Shift+Tab from every control that takes the focus never land on
// one, and each shows its whole value (ShowsWholeValue), the one it has and a long one it is
// given for the check (a folder path), which it has again afterwards. Fails when the window shows
// no read-only field. Activates the window.
::testing::AssertionResult ReadOnlyFieldsLookReadOnly(QWidget &window);

} // namespace vexa::test
