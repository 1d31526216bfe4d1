#pragma once

class QPlainTextEdit;

namespace vexa::ui {

// Keeps a multi-line edit to at most maxLength characters, as a line edit's maxLength does.
void LimitText(QPlainTextEdit *edit, int maxLength);

} // namespace vexa::ui
