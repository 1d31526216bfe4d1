#include "fieldtyping.h"

#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

namespace vexa::test {

void ClickAndType(QDateTimeEdit &field, int charIndex, const QString &typed)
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
    while (x < text->width() && text->cursorPositionAt(QPoint(x, y)) <= charIndex)
        ++x;
    const QPoint at(std::max(0, x - 1), y);
    QTest::mouseClick(text, Qt::LeftButton, {}, at);
    QCoreApplication::processEvents(); // what follows the click on the event loop
    QTest::keyClicks(&field, typed);
}

} // namespace vexa::test
