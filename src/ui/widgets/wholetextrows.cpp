#include "wholetextrows.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHash>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionViewItem>
#include <algorithm>

namespace vexa::ui {

namespace {

// The letters people type: the printable ASCII characters and the Latin letters with marks of
// the European languages (Latin-1 and Latin Extended-A).
QString SampleLetters()
{
    QString sample;
    for (char16_t code = 0x21; code < 0x7f; ++code)
        sample += QChar(code);
    for (char16_t code = 0xc0; code < 0x180; ++code)
        if (QChar(code).isLetter())
            sample += QChar(code);
    return sample;
}

// How many pixels the letters of the font reach past the ascent or the descent that its line
// height is made of: the marks over capitals ("Å", "Ö", "É") and the tails below, as the font
// draws them at its size. DejaVu Sans at 9 points, the program's usual font, puts the dots of
// "Ö" two pixels above its ascent. 0 when every letter fits the line.
int LetterOverhang(const QFont &font)
{
    // Lists ask for every row they lay out: each font is measured once.
    static QHash<QString, int> measured;
    const QString key = font.key();
    if (const auto found = measured.constFind(key); found != measured.cend())
        return *found;
    static const QString sample = SampleLetters();
    const QFontMetrics metrics(font);
    const QRect ink = metrics.tightBoundingRect(sample);
    const int overhang = std::max(
        {0, -ink.top() - metrics.ascent(), ink.top() + ink.height() - metrics.descent()});
    measured.insert(key, overhang);
    return overhang;
}

// The application's style, with the rows of item views measured for their letters' ink.
class WholeTextRowStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &contents,
                           const QWidget *widget) const override
    {
        QSize size = QProxyStyle::sizeFromContents(type, option, contents, widget);
        const auto *item = qstyleoption_cast<const QStyleOptionViewItem *>(option);
        if (type != CT_ItemViewItem || !item
            || !(item->features & QStyleOptionViewItem::HasDisplay))
            return size;
        const int overhang = LetterOverhang(item->font);
        if (overhang == 0)
            return size;
        // The text is centred on the row: it needs the overhang both above and below its lines,
        // whatever the check box or the icon beside it needs. Without either, the size is the
        // text's (a grid fits thousands of rows to their text: each is measured once).
        const auto besides
            = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration;
        int textHeight = size.height();
        if (item->features & besides) {
            QStyleOptionViewItem textOnly(*item);
            textOnly.features &= ~besides;
            textHeight = QProxyStyle::sizeFromContents(type, &textOnly, contents, widget).height();
        }
        size.setHeight(std::max(size.height(), textHeight + 2 * overhang));
        return size;
    }
};

} // namespace

void LayOutWholeTextRowsInEveryList()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    // The proxy owns the style it wraps; the application then owns the proxy.
    QApplication::setStyle(
        new WholeTextRowStyle(QStyleFactory::create(QApplication::style()->name())));
}

} // namespace vexa::ui
