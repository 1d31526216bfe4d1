#include "wholetext.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyleOptionComboBox>
#include <QTextDocument>

namespace vexa::test {

namespace {

const QString Marked = QStringLiteral("Örjan Ödman");
const QString Plain = QStringLiteral("Orjan Odman");
const QString Ringed = QStringLiteral("Åsa Åberg");

QImage CellPicture(QAbstractItemView &view, int row, int column,
                   const std::function<void(const QString &)> &show, const QString &text)
{
    show(text);
    QCoreApplication::processEvents();
    view.doItemsLayout();
    const QModelIndex cell = view.model()->index(row, column);
    view.scrollTo(cell);
    return view.viewport()->grab(view.visualRect(cell)).toImage();
}

// The first and the last pixel line on which the two pictures differ; {0, -1} when none does.
std::pair<int, int> LinesDiffering(const QImage &one, const QImage &other)
{
    std::pair<int, int> lines{0, -1};
    bool found = false;
    for (int y = 0; y < one.height(); ++y)
        for (int x = 0; x < one.width(); ++x)
            if (one.pixel(x, y) != other.pixel(x, y)) {
                if (!found)
                    lines.first = y;
                found = true;
                lines.second = y;
                break;
            }
    return lines;
}

// How many pixel lines the text's ink spans, drawn alone and uncut in the font.
int InkLines(const QString &text, QFont font)
{
    font.setPixelSize(QFontInfo(font).pixelSize()); // the screen's size, not the image's
    const QFontMetrics metrics(font);
    QImage blank(metrics.horizontalAdvance(text) + 8, metrics.height() * 3, QImage::Format_ARGB32);
    blank.fill(Qt::white);
    QImage drawn = blank;
    QPainter painter(&drawn);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(4, metrics.height() * 2, text);
    painter.end();
    const auto [first, last] = LinesDiffering(drawn, blank);
    return last - first + 1;
}

} // namespace

::testing::AssertionResult DrawsNameWhole(QAbstractItemView &view, int row, int column,
                                          const std::function<void(const QString &)> &show)
{
    const QImage blank = CellPicture(view, row, column, show, QString());
    const QImage plain = CellPicture(view, row, column, show, Plain);
    if (blank.isNull() || blank.size() != plain.size())
        return ::testing::AssertionFailure() << "the cell is not drawn, or not alike each time";
    QFont font = view.font();
    if (const QVariant own = view.model()->index(row, column).data(Qt::FontRole); own.isValid())
        font = own.value<QFont>().resolve(font);
    for (const QString &name : {Marked, Ringed}) {
        const QImage drawn = CellPicture(view, row, column, show, name);
        if (drawn.size() != blank.size())
            return ::testing::AssertionFailure() << "the cell is not alike each time";
        if (name == Marked && drawn == plain)
            return ::testing::AssertionFailure()
                   << '"' << Marked.toStdString() << "\" is drawn as \"" << Plain.toStdString()
                   << "\" in a cell " << drawn.height() << " pixels high";
        const auto [first, last] = LinesDiffering(drawn, blank);
        const int whole = InkLines(name, font);
        if (last - first + 1 != whole)
            return ::testing::AssertionFailure()
                   << '"' << name.toStdString() << "\" spans lines " << first << " to " << last
                   << " of a cell " << drawn.height() << " pixels high, " << whole
                   << " lines drawn whole in " << QFontInfo(font).family().toStdString() << ' '
                   << QFontInfo(font).pixelSize() << " px";
    }
    return ::testing::AssertionSuccess();
}

QStringList CutTexts(const QWidget &window)
{
    QStringList cut;
    // Blanks at the end draw nothing: a text may end outside them.
    static const QRegularExpression trailingBlanks(QStringLiteral("\\s+$"));
    for (const QLabel *label : window.findChildren<QLabel *>()) {
        const QString text = label->text().remove(trailingBlanks);
        if (!label->isVisibleTo(&window) || text.isEmpty() || label->wordWrap()
            || label->textFormat() == Qt::RichText
            || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
            continue;
        const int flags = label->buddy() ? Qt::TextShowMnemonic : 0;
        const int room = label->contentsRect().width() - 2 * label->margin();
        if (label->fontMetrics().size(flags, text).width() > room)
            cut << text;
    }
    for (const QAbstractButton *box : window.findChildren<QAbstractButton *>()) {
        if (!(qobject_cast<const QCheckBox *>(box) || qobject_cast<const QRadioButton *>(box))
            || !box->isVisibleTo(&window))
            continue;
        const QString text = box->text();
        const int blanks
            = box->fontMetrics().horizontalAdvance(text)
              - box->fontMetrics().horizontalAdvance(QString(text).remove(trailingBlanks));
        if (box->width() < box->sizeHint().width() - blanks)
            cut << text;
    }
    for (const QComboBox *combo : window.findChildren<QComboBox *>()) {
        if (!combo->isVisibleTo(&window) || combo->isEditable())
            continue;
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = false;
        option.frame = combo->hasFrame();
        // The entry is drawn a pixel in from each side of the field.
        const int room = combo->style()
                             ->subControlRect(QStyle::CC_ComboBox, &option,
                                              QStyle::SC_ComboBoxEditField, combo)
                             .width()
                         - 2;
        for (int entry = 0; entry < combo->count(); ++entry)
            if (combo->fontMetrics().horizontalAdvance(combo->itemText(entry)) > room)
                cut << combo->itemText(entry);
    }
    return cut;
}

} // namespace vexa::test
