/*
 * Draws every program picture in code with QPainter, with no image files. A rounded square in the
 * brand colour with a white letter serves as the program icon at several sizes. An outlined yellow
 * envelope serves as the new-SMS icon. A gradient card, with the program icon reused at 96 pixels,
 * serves as the splash picture. ShellPicture maps the splash ids to pictures and gives a null
 * pixmap for any other id, which callers test with isNull.
 */
#include "shellpictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace vexa::ui {

namespace {

// One colour shared by the icon background, the envelope outline and both ends of the splash
// gradient.
const QColor Brand(0x1f, 0x5f, 0xa8);

QPixmap ProgramPixmap(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Brand);
    painter.setPen(Qt::NoPen);
    // The corner radius is a fifth of the side, so a 16-pixel icon gets 3.2-pixel corners.
    painter.drawRoundedRect(QRectF(0, 0, size, size), size / 5.0, size / 5.0);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    // Integer arithmetic truncates the glyph height: 16 gives 10 pixels and 64 gives 42.
    font.setPixelSize(size * 2 / 3);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("V"));
    return pixmap;
}

QPixmap EnvelopePixmap(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The body is 84% wide and 56% tall and sits centred; at 48 pixels it starts at about (3.8,
    // 10.6) and spans about 40.3 by 26.9.
    const QRectF body(size * 0.08, size * 0.22, size * 0.84, size * 0.56);
    painter.setPen(QPen(Brand, size / 16.0));
    painter.setBrush(QColor(0xff, 0xd8, 0x4a));
    painter.drawRect(body);
    QPainterPath flap;
    flap.moveTo(body.topLeft());
    flap.lineTo(body.center().x(), body.center().y());
    flap.lineTo(body.topRight());
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(flap);
    return pixmap;
}

QPixmap SplashPicture()
{
    // The pixmap is not cleared first because the gradient fill below covers every pixel.
    QPixmap pixmap(503, 309);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient background(0, 0, 0, pixmap.height());
    background.setColorAt(0, Brand.lighter(130));
    background.setColorAt(1, Brand.darker(140));
    painter.fillRect(pixmap.rect(), background);
    painter.drawPixmap(40, 40, ProgramPixmap(96));
    QFont title(QStringLiteral("DejaVu Sans"));
    title.setBold(true);
    title.setPixelSize(56);
    painter.setFont(title);
    painter.setPen(Qt::white);
    painter.drawText(QRect(160, 40, 320, 96), Qt::AlignVCenter | Qt::AlignLeft,
                     QStringLiteral("Vexa"));
    QFont line(QStringLiteral("DejaVu Sans"));
    line.setPixelSize(18);
    painter.setFont(line);
    painter.drawText(QRect(40, 170, 430, 30), Qt::AlignLeft,
                     QStringLiteral("SMS messaging server for small businesses"));
    painter.drawText(QRect(40, 250, 430, 30), Qt::AlignLeft, QStringLiteral("Starting ..."));
    return pixmap;
}

} // namespace

QIcon ProgramIcon()
{
    QIcon icon;
    // QIcon keeps each size and picks the closest one when the icon is drawn.
    for (int size : {16, 32, 48, 64})
        icon.addPixmap(ProgramPixmap(size));
    return icon;
}

QIcon NewSMSIcon()
{
    QIcon icon;
    for (int size : {16, 32, 48})
        icon.addPixmap(EnvelopePixmap(size));
    return icon;
}

QPixmap ShellPicture(int id)
{
    switch (id) {
    case 140:
        return SplashPicture();
    case 312: // the splash dialog's smaller copy
        // Ignoring the aspect ratio scales the width by about 0.80 but the height by about 0.97,
        // so the copy is squeezed sideways.
        return SplashPicture().scaled(400, 300, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    default:
        return QPixmap();
    }
}

} // namespace vexa::ui
