/*
 * Paints a 24 by 24 calendar icon on a transparent pixmap: a white rounded leaf with a dark
 * outline, a red band over its top 5 units, three rows of four dark day squares, and two rounded
 * rings rising above the leaf's top edge.
 */
#include "schedulingpictures.h"

#include <QPainter>
#include <QPixmap>

namespace vexa::ui {

QIcon CalendarPicture()
{
    constexpr int Size = 24;
    QPixmap pixmap(Size, Size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-unit offsets centre the 1-wide outline on whole pixels.
    const QRectF leaf(2.5, 4.5, 19, 17);
    painter.setPen(QPen(QColor(0x4a, 0x4a, 0x4a), 1));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(leaf, 2, 2);
    painter.setBrush(QColor(0xc0, 0x30, 0x30));
    painter.drawRect(QRectF(leaf.left(), leaf.top(), leaf.width(), 5));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x4a, 0x4a, 0x4a));
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            painter.drawRect(QRectF(5 + column * 4, 11.5 + row * 3.3, 2, 2));
    painter.setBrush(QColor(0x4a, 0x4a, 0x4a));
    for (const qreal x : {7.0, 16.0})
        painter.drawRoundedRect(QRectF(x, 2, 1.8, 5), 0.8, 0.8);
    return QIcon(pixmap);
}

} // namespace vexa::ui
