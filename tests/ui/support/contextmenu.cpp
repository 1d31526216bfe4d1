/*
 * Picks a command from a row's context menu the way a user does. A zero-delay timer is queued
 * before the context-menu event is sent synchronously, so it fires inside the menu's own event
 * loop, makes the command the active action and presses Return.
 */
#include "contextmenu.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace vexa::test {

void ChooseFromRowMenu(QAbstractItemView &list, int row, const QString &command)
{
    const QPoint at = list.visualRect(list.model()->index(row, 0)).center();
    // Shared with the timer, which may fire after a click that opened nothing has returned.
    const auto opened = std::make_shared<bool>(false);
    QTimer::singleShot(0, [command, opened] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        *opened = true;
        // If several actions carry the same text, the last one stays active.
        for (QAction *action : menu->actions())
            if (action->text() == command)
                menu->setActiveAction(action);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, list.viewport()->mapToGlobal(at));
    QApplication::sendEvent(list.viewport(), &click);
    // Read right after sendEvent returns; a menu that ran has already let the timer set it.
    EXPECT_TRUE(*opened) << "no menu opened on row " << row;
}

} // namespace vexa::test
