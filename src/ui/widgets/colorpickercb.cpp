#include "colorpickercb.h"

#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QStyledItemDelegate>

namespace vexa::ui {

const std::array<PriorityColour, 4> &PriorityTable()
{
    static const std::array<PriorityColour, 4> table{{
        {QStringLiteral("Low"), QColor(246, 217, 158)},
        {QStringLiteral("Medium"), QColor(193, 248, 156)},
        {QStringLiteral("High"), QColor(158, 203, 246)},
        {QStringLiteral("Very High"), QColor(255, 149, 207)},
    }};
    return table;
}

} // namespace vexa::ui

namespace {

// One item: its swatch takes the left quarter of the rectangle less 2 pixels on each side,
// framed in black; the text starts 2 pixels right of it. A disabled item is drawn in grey.
void DrawItem(QPainter &painter, const QRect &rect, const QString &text, QColor swatch,
              bool selected, bool enabled, const QPalette &palette)
{
    painter.save();
    painter.fillRect(rect, palette.brush(selected ? QPalette::Highlight : QPalette::Base));
    QColor textColour = palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    if (!enabled) {
        swatch = palette.color(QPalette::Disabled, QPalette::Text);
        textColour = swatch;
    }
    const QRect box(rect.left() + 2, rect.top() + 2, rect.width() / 4 - 2, rect.height() - 4);
    painter.fillRect(box, swatch);
    painter.setPen(Qt::black);
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    painter.setPen(textColour);
    const QRect textRect(box.right() + 3, rect.top(), rect.right() - box.right() - 3,
                         rect.height());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, text);
    painter.restore();
}

class SwatchDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        DrawItem(*painter, option.rect, index.data(Qt::DisplayRole).toString(),
                 index.data(Qt::UserRole).value<QColor>(),
                 option.state.testFlag(QStyle::State_Selected),
                 option.state.testFlag(QStyle::State_Enabled), option.palette);
    }
};

} // namespace

CColorPickerCB::CColorPickerCB(QWidget *parent) : QComboBox(parent)
{
    setItemDelegate(new SwatchDelegate(this));
    for (const vexa::ui::PriorityColour &priority : vexa::ui::PriorityTable())
        addItem(priority.name, priority.colour);
    setCurrentIndex(0);
}

namespace {

// The swatch takes a quarter of the field, so the text's room is widened by a third.
QSize WithSwatch(QSize size)
{
    return {size.width() + size.width() / 3 + 3, size.height()};
}

} // namespace

QSize CColorPickerCB::sizeHint() const
{
    return WithSwatch(QComboBox::sizeHint());
}

QSize CColorPickerCB::minimumSizeHint() const
{
    return WithSwatch(QComboBox::minimumSizeHint());
}

void CColorPickerCB::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText.clear(); // the item is drawn below, with its swatch
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    if (currentIndex() < 0)
        return;
    const QRect field
        = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    DrawItem(painter, field, currentText(), currentData().value<QColor>(), false, isEnabled(),
             palette());
}
