/*
 * Trims the edit back to its first maxLength characters after any change that goes past the limit.
 */
#include "textlimit.h"

#include <QPlainTextEdit>
#include <QSignalBlocker>

namespace vexa::ui {

void LimitText(QPlainTextEdit *edit, int maxLength)
{
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, maxLength] {
        const QString text = edit->toPlainText();
        if (text.size() <= maxLength)
            return;
        // Blocked so the trim does not re-enter this handler.
        const QSignalBlocker quiet(edit);
        edit->setPlainText(text.left(maxLength));
        edit->moveCursor(QTextCursor::End);
    });
}

} // namespace vexa::ui
