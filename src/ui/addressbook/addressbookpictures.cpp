/*
 * Paints the address book's tab pictures and button icons with QPainter instead of loading image
 * files. TabPicture draws one person for the contact tab and two overlapping people for the group
 * tab. ButtonPixmap draws one of five symbols on a transparent 24 x 24 pixmap, lighter when it is
 * for the pointer-over state. SetIconPair attaches an IconPair, parented to the button, that swaps
 * the two icons as the pointer enters and leaves.
 */
#include "addressbookpictures.h"

#include <QAbstractButton>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace vexa::ui {

namespace {

constexpr int IconSize = 24;

// The head is a circle 0.4 of the box width, centred at the top. The body is a curve rising from
// both bottom corners to 0.45 of the width below the top. The outline is darker(150) of the colour
// and 1/14 of the width thick, so a box 10 wide gets a 4-wide head and a pen about 0.71 thick.
void DrawPerson(QPainter &painter, const QRectF &box, const QColor &colour)
{
    painter.setBrush(colour);
    painter.setPen(QPen(colour.darker(150), box.width() / 14.0));
    const qreal w = box.width();
    painter.drawEllipse(QRectF(box.left() + w * 0.3, box.top(), w * 0.4, w * 0.4));
    QPainterPath body;
    body.moveTo(box.left(), box.bottom());
    body.cubicTo(box.left(), box.top() + w * 0.45, box.right(), box.top() + w * 0.45, box.right(),
                 box.bottom());
    body.closeSubpath();
    painter.drawPath(body);
}

} // namespace

QPixmap TabPicture(AddressBookTab tab)
{
    // 14 x 14 matches the icon size the address book sheet sets on its tabs.
    QPixmap pixmap(14, 14);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    if (tab == AddressBookTab::Contact) {
        DrawPerson(painter, QRectF(2, 1, 10, 12), QColor(0x2f, 0x6f, 0xc0));
    } else {
        // The green figure is drawn first, so the blue one overlaps it in front.
        DrawPerson(painter, QRectF(5.5, 0.5, 8, 9.5), QColor(0x3f, 0x9f, 0x4f));
        DrawPerson(painter, QRectF(0.5, 3.5, 8, 10), QColor(0x2f, 0x6f, 0xc0));
    }
    return pixmap;
}

QPixmap ButtonPixmap(ButtonPicture picture, bool pointerOver)
{
    QPixmap pixmap(IconSize, IconSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto shade
        = [pointerOver](QColor colour) { return pointerOver ? colour.lighter(125) : colour; };
    // Every coordinate is a fraction of s, so changing IconSize rescales every picture; at 24,
    // Add's strokes run from 4.32 to 19.68 and are 4.8 wide.
    const qreal s = IconSize;
    switch (picture) {
    case ButtonPicture::Add:
        painter.setPen(QPen(shade(QColor(0x2e, 0x8b, 0x3e)), s / 5, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(s / 2, s * 0.18), QPointF(s / 2, s * 0.82));
        painter.drawLine(QPointF(s * 0.18, s / 2), QPointF(s * 0.82, s / 2));
        break;
    case ButtonPicture::Delete:
        painter.setPen(QPen(shade(QColor(0xc0, 0x2b, 0x2b)), s / 5, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(s * 0.22, s * 0.22), QPointF(s * 0.78, s * 0.78));
        painter.drawLine(QPointF(s * 0.78, s * 0.22), QPointF(s * 0.22, s * 0.78));
        break;
    case ButtonPicture::Update: {
        painter.setPen(QPen(shade(QColor(0x1f, 0x5f, 0xa8)), s / 7, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        const QRectF ring(s * 0.18, s * 0.18, s * 0.64, s * 0.64);
        // Qt arc angles are in sixteenths of a degree: the ring starts at 30° and sweeps 280°,
        // leaving an 80° gap beside the arrowhead.
        painter.drawArc(ring, 30 * 16, 280 * 16);
        QPainterPath head;
        head.moveTo(s * 0.62, s * 0.06);
        head.lineTo(s * 0.92, s * 0.3);
        head.lineTo(s * 0.58, s * 0.38);
        head.closeSubpath();
        painter.setBrush(shade(QColor(0x1f, 0x5f, 0xa8)));
        painter.drawPath(head);
        break;
    }
    case ButtonPicture::Clear: {
        // Only the paper fill and the orange stroke take the pointer-over shade; the grey outline
        // stays the same.
        const QColor paper = shade(QColor(0xf4, 0xf4, 0xf4));
        painter.setPen(QPen(QColor(0x70, 0x70, 0x70), 1.2));
        painter.setBrush(paper);
        painter.drawRect(QRectF(s * 0.2, s * 0.1, s * 0.6, s * 0.8));
        painter.setPen(QPen(shade(QColor(0xe0, 0x8a, 0x1e)), s / 8, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(s * 0.3, s * 0.7), QPointF(s * 0.75, s * 0.25));
        break;
    }
    case ButtonPicture::Search:
        painter.setPen(QPen(shade(QColor(0x55, 0x55, 0x55)), s / 8, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(shade(QColor(0xcf, 0xe8, 0xff)));
        painter.drawEllipse(QRectF(s * 0.12, s * 0.12, s * 0.5, s * 0.5));
        painter.drawLine(QPointF(s * 0.56, s * 0.56), QPointF(s * 0.88, s * 0.88));
        break;
    }
    return pixmap;
}

namespace {

// Swaps a button's icon as the pointer enters and leaves it.
class IconPair : public QObject
{
public:
    // Parented to the button, so it is deleted along with the button.
    IconPair(QAbstractButton *button, ButtonPicture picture)
        : QObject(button), m_over(ButtonPixmap(picture, true)),
          m_normal(ButtonPixmap(picture, false))
    {
        button->setIcon(m_normal);
        button->setIconSize(QSize(IconSize, IconSize));
        button->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The filter is installed only on the button given to the constructor, so watched is
        // always that button.
        auto *button = static_cast<QAbstractButton *>(watched);
        if (event->type() == QEvent::Enter)
            button->setIcon(m_over);
        else if (event->type() == QEvent::Leave)
            button->setIcon(m_normal);
        // Returning false lets the button still handle Enter and Leave itself.
        return false;
    }

private:
    QIcon m_over;
    QIcon m_normal;
};

} // namespace

void SetIconPair(QAbstractButton *button, ButtonPicture picture)
{
    // The button owns the new object through its parent, so nothing keeps the pointer.
    new IconPair(button, picture);
}

} // namespace vexa::ui
