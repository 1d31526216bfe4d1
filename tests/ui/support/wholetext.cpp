/*
 * Checks, mostly made from pixels, that text is drawn whole: in table cells, list entries, line
 * edits, table header sections and names with marks over their letters. A last check uses font
 * metrics to find labels, check boxes, radio buttons and combo entries that have too little room.
 * Most pixel checks work the same way. They grab what the widget shows, grab it again after giving
 * it much more room, and take as ink the pixels where that roomy grab differs from a picture of
 * background alone. The text counts as whole when that ink appears pixel for pixel in the first
 * grab. Row heights, sizes, header offsets, scroll values, texts and cursors changed for a roomy
 * grab are put back before the result is judged.
 */
#include "wholetext.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <QTextDocument>

#include <algorithm>
#include <vector>

namespace vexa::test {

namespace {

// Marked and Plain differ only in the marks over two letters, so a cell that crops those marks
// draws them alike; Ringed has rings above its capitals.
const QString Marked = QStringLiteral("Örjan Ödman");
const QString Plain = QStringLiteral("Orjan Odman");
const QString Ringed = QStringLiteral("Åsa Åberg");

QImage CellPicture(QAbstractItemView &view, int row, int column,
                   const std::function<void(const QString &)> &show, const QString &text)
{
    // The caller's show puts the text into the cell. Pending events and a fresh item layout come
    // before the grab, so the picture reflects the new text; the grab holds only the cell's
    // rectangle.
    show(text);
    QCoreApplication::processEvents();
    view.doItemsLayout();
    const QModelIndex cell = view.model()->index(row, column);
    view.scrollTo(cell);
    return view.viewport()->grab(view.visualRect(cell)).toImage();
}

// The smallest rectangle holding every pixel in which the two pictures differ; empty when none
// does.
QRect InkBox(const QImage &drawn, const QImage &blank)
{
    // Starting from an empty rectangle, the first differing pixel sets the box and each later one
    // widens it.
    QRect box;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            if (drawn.pixel(x, y) != blank.pixel(x, y))
                box |= QRect(x, y, 1, 1);
    return box;
}

// The first and the last pixel line on which the two pictures differ; {0, -1} when none does.
std::pair<int, int> LinesDiffering(const QImage &one, const QImage &other)
{
    const QRect box = InkBox(one, other);
    // {0, -1} makes last - first + 1 zero when nothing is drawn.
    return box.isEmpty() ? std::pair{0, -1} : std::pair{box.top(), box.bottom()};
}

// How many pixel lines the text's ink spans, drawn alone and uncut in the font.
int InkLines(const QString &text, QFont font)
{
    font.setPixelSize(QFontInfo(font).pixelSize()); // the screen's size, not the image's
    const QFontMetrics metrics(font);
    // The canvas is three lines tall with the baseline at two line heights and 4 pixels to spare
    // on each side, so marks above and descenders below are never cut.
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

// Whether the part appears, pixel for pixel, anywhere in the picture.
bool Contains(const QImage &picture, const QImage &part)
{
    // Every placement of the part inside the picture is tried; a part larger than the picture is
    // never found.
    for (int top = 0; top + part.height() <= picture.height(); ++top)
        for (int left = 0; left + part.width() <= picture.width(); ++left) {
            bool same = true;
            for (int y = 0; same && y < part.height(); ++y)
                for (int x = 0; same && x < part.width(); ++x)
                    same = picture.pixel(left + x, top + y) == part.pixel(x, y);
            if (same)
                return true;
        }
    return false;
}

// Whether the ink that `roomy` draws over `blank` appears whole in `shown`.
bool InkShownWhole(const QImage &shown, const QImage &roomy, const QImage &blank)
{
    const QRect box = InkBox(roomy, blank);
    // Text that draws nothing counts as shown whole.
    return box.isEmpty() || Contains(shown, roomy.copy(box));
}

// The picture with every line (or every column) the same as the given one of it: what it shows
// of its background alone, where that runs evenly across (or down) it.
QImage Repeated(const QImage &picture, int at, Qt::Orientation lines)
{
    // With Horizontal and at = height - 2, line height - 2 is copied into every row of the new
    // picture.
    QImage plain(picture.size(), picture.format());
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            plain.setPixel(x, y,
                           lines == Qt::Horizontal ? picture.pixel(x, at) : picture.pixel(at, y));
    return plain;
}

} // namespace

::testing::AssertionResult DrawsCellWhole(QTableView &view, int row, int column)
{
    // Pending layout runs first, so the row's current height and contents are what gets grabbed.
    QCoreApplication::processEvents();
    const QModelIndex cell = view.model()->index(row, column);
    view.scrollTo(cell);
    const QImage shown = view.viewport()->grab(view.visualRect(cell)).toImage();
    const int height = view.rowHeight(row);
    // Room for two lines more, above and below; the text stays centred in it.
    view.setRowHeight(row, height + 4 * view.fontMetrics().height());
    view.scrollTo(cell);
    const QImage roomy = view.viewport()->grab(view.visualRect(cell)).toImage();
    // The height is restored right after the roomy grab, before anything is judged.
    view.setRowHeight(row, height);
    // Below the text lies the cell's background alone.
    const QImage blank = Repeated(roomy, roomy.height() - 2, Qt::Horizontal);
    if (InkShownWhole(shown, roomy, blank))
        return ::testing::AssertionSuccess();
    // The message gives the cell's text, the row height and how many pixel lines the uncut ink
    // needs.
    return ::testing::AssertionFailure()
           << '"' << cell.data().toString().toStdString() << "\" is cut in a row " << height
           << " pixels high; its ink spans " << InkBox(roomy, blank).height() << " pixel lines";
}

::testing::AssertionResult ReadsEntryWhole(QAbstractItemView &view, const QModelIndex &entry)
{
    // The list laid out as it stands now, the scroll bar's range and the entries' places alike.
    const auto layOut = [&view] {
        QCoreApplication::processEvents();
        view.doItemsLayout();
    };
    // The starting scroll value is kept so it can be set back once all grabs are done.
    layOut();
    QScrollBar *across = view.horizontalScrollBar();
    const int value = across->value();
    // The entry's row of the viewport, and where the entry begins in it.
    const auto row = [&] {
        const QRect place = view.visualRect(entry);
        const QRect strip(0, place.top(), view.viewport()->width(), place.height());
        return std::pair{view.viewport()->grab(strip).toImage(), place.left()};
    };
    view.scrollTo(entry);
    std::vector<std::pair<QImage, int>> stops;
    // The scroll bar goes from its minimum to its maximum in steps of half a page, at least 1, and
    // the last step is clamped so it stops exactly at the maximum. A range of 0 to 250 with a page
    // of 200 stops at 0, 100, 200 and 250. Each stop keeps the entry's row and the entry's left
    // edge.
    for (int at = across->minimum();;
         at = std::min(at + std::max(across->pageStep() / 2, 1), across->maximum())) {
        across->setValue(at);
        stops.push_back(row());
        if (at == across->maximum())
            break;
    }
    const QSize size = view.size();
    const QString text = entry.data().toString();
    // Widening the list by the text's advance plus 60 pixels lets the entry fit with no scrolling;
    // this gives the reference row the stops are compared with.
    view.resize(size.width() + view.fontMetrics().horizontalAdvance(text) + 60, size.height());
    layOut();
    view.scrollTo(entry);
    across->setValue(across->minimum());
    const auto [roomy, roomyLeft] = row();
    view.resize(size);
    layOut();
    // Size and scroll value go back to what they were before the stops are judged.
    across->setValue(value);
    // At the viewport's right end, well past the text, lies the row's background alone.
    const QRect ink = InkBox(roomy, Repeated(roomy, roomy.width() - 2, Qt::Vertical));
    if (ink.isEmpty())
        return ::testing::AssertionFailure() << '"' << text.toStdString() << "\" draws nothing";
    // There is one flag for each column of ink. A column is marked once some stop shows, pixel for
    // pixel, the whole visible stretch of ink that contains it.
    std::vector<bool> seen(size_t(ink.width()), false);
    for (const auto &[shown, left] : stops) {
        if (shown.height() != roomy.height())
            return ::testing::AssertionFailure() << "the entry's row is not alike each time";
        // The columns of the roomy row that this stop shows, and whether it shows them alike.
        const int shift = left - roomyLeft;
        const QRect part = ink.intersected(QRect(-shift, 0, shown.width(), shown.height()));
        // A stop that shows none of the ink counts for nothing.
        bool alike = !part.isEmpty();
        for (int x = part.left(); alike && x <= part.right(); ++x)
            for (int y = part.top(); alike && y <= part.bottom(); ++y)
                alike = shown.pixel(x + shift, y) == roomy.pixel(x, y);
        if (alike)
            std::fill(seen.begin() + (part.left() - ink.left()),
                      seen.begin() + (part.right() - ink.left() + 1), true);
    }
    if (std::find(seen.begin(), seen.end(), false) != seen.end())
        return ::testing::AssertionFailure()
               << '"' << text.toStdString()
               << "\" is not shown whole: " << std::count(seen.begin(), seen.end(), false)
               << " of its " << ink.width()
               << " columns of ink are cut or never in sight in a list " << view.viewport()->width()
               << " pixels wide";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult ShowsWholeValue(QLineEdit &field)
{
    QCoreApplication::processEvents(); // the window lays itself out for the value
    const QImage shown = field.grab().toImage();
    const QString value = field.text();
    const int cursor = field.cursorPosition();
    const QRect place = field.geometry();
    // The field is widened by the value's advance plus 40 so it needs no scrolling. The blank grab
    // is the same widened field with no text, so the ink is the value alone.
    field.resize(place.width() + field.fontMetrics().horizontalAdvance(value) + 40, place.height());
    const QImage roomy = field.grab().toImage();
    field.setText(QString());
    const QImage blank = field.grab().toImage();
    field.setText(value);
    // The cursor is set back because setText moves it to the end, which can scroll a narrow field
    // to another part of the value.
    field.setCursorPosition(cursor);
    field.setGeometry(place);
    if (InkShownWhole(shown, roomy, blank))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << field.objectName().toStdString() << " shows \"" << value.toStdString()
           << "\" in part, " << shown.width() << " pixels wide";
}

QStringList CutHeaders(const QWidget &window)
{
    QStringList cut;
    for (QHeaderView *header : window.findChildren<QHeaderView *>()) {
        // Only shown horizontal headers with a model are measured; hidden sections are skipped
        // below.
        if (!header->isVisibleTo(&window) || header->orientation() != Qt::Horizontal
            || !header->model())
            continue;
        for (int section = 0; section < header->count(); ++section) {
            if (header->isSectionHidden(section))
                continue;
            const QString text = header->model()->headerData(section, Qt::Horizontal).toString();
            const QVariant aligned
                = header->model()->headerData(section, Qt::Horizontal, Qt::TextAlignmentRole);
            // The measuring assumes the text begins at the section's left edge, so a section
            // aligned otherwise is reported with a note instead of measured.
            if (!((aligned.isValid() ? Qt::Alignment(aligned.toInt()) : header->defaultAlignment())
                  & Qt::AlignLeft)) {
                cut << text + " (not aligned left: not measured)";
                continue;
            }
            const int offset = header->offset();
            // Scrolling the header until the section starts at the viewport's left keeps all of it
            // in sight for both grabs.
            header->setOffset(header->sectionPosition(section)); // at the left, in sight
            const int size = header->sectionSize(section);
            const QRect place(header->sectionViewportPosition(section), 0, size, header->height());
            const QImage shown = header->viewport()->grab(place).toImage();
            const int advance = header->fontMetrics().horizontalAdvance(text);
            // A text 70 pixels wide in a header 24 pixels high widens the section by 154 pixels
            // for the roomy grab.
            const int room = advance + 60 + header->height();
            header->resizeSection(section, size + room);
            const QImage roomy = header->viewport()->grab(place.adjusted(0, 0, room, 0)).toImage();
            header->resizeSection(section, size);
            header->setOffset(offset);
            // Past the text and short of a sort arrow, which keeps to the section's right end,
            // lies the header's background alone. The arrow is no part of the text.
            const int background = advance + 25;
            const QImage blank = Repeated(roomy, background, Qt::Vertical);
            if (!InkShownWhole(shown, roomy.copy(0, 0, background, roomy.height()),
                               blank.copy(0, 0, background, roomy.height())))
                cut << text;
        }
    }
    return cut;
}

::testing::AssertionResult DrawsNameWhole(QAbstractItemView &view, int row, int column,
                                          const std::function<void(const QString &)> &show)
{
    // The empty and unmarked grabs must both exist and have one size, since all comparisons below
    // go pixel by pixel.
    const QImage blank = CellPicture(view, row, column, show, QString());
    const QImage plain = CellPicture(view, row, column, show, Plain);
    if (blank.isNull() || blank.size() != plain.size())
        return ::testing::AssertionFailure() << "the cell is not drawn, or not alike each time";
    QFont font = view.font();
    // The cell's own font, filled in from the view's font, is what InkLines measures with, so both
    // heights use the same font.
    if (const QVariant own = view.model()->index(row, column).data(Qt::FontRole); own.isValid())
        font = own.value<QFont>().resolve(font);
    for (const QString &name : {Marked, Ringed}) {
        const QImage drawn = CellPicture(view, row, column, show, name);
        if (drawn.size() != blank.size())
            return ::testing::AssertionFailure() << "the cell is not alike each time";
        // A marked name drawn exactly like the unmarked one means its marks are not shown at all.
        if (name == Marked && drawn == plain)
            return ::testing::AssertionFailure()
                   << '"' << Marked.toStdString() << "\" is drawn as \"" << Plain.toStdString()
                   << "\" in a cell " << drawn.height() << " pixels high";
        const auto [first, last] = LinesDiffering(drawn, blank);
        const int whole = InkLines(name, font);
        // The ink's height in the cell must equal the height of the name drawn uncut; any other
        // count means lines were cut off or drawn otherwise.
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
        // Hidden, empty, word-wrapped and rich-text labels are skipped, since one line of metrics
        // cannot tell how wide they draw.
        if (!label->isVisibleTo(&window) || text.isEmpty() || label->wordWrap()
            || label->textFormat() == Qt::RichText
            || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
            continue;
        // With a buddy, an ampersand marks a mnemonic and is not drawn, so the text is measured
        // without it.
        const int flags = label->buddy() ? Qt::TextShowMnemonic : 0;
        // The room is the contents width less the margin on both sides.
        const int room = label->contentsRect().width() - 2 * label->margin();
        if (label->fontMetrics().size(flags, text).width() > room)
            cut << text;
    }
    for (const QAbstractButton *box : window.findChildren<QAbstractButton *>()) {
        if (!(qobject_cast<const QCheckBox *>(box) || qobject_cast<const QRadioButton *>(box))
            || !box->isVisibleTo(&window))
            continue;
        const QString text = box->text();
        // sizeHint includes the width of trailing blanks, which draw nothing, so that width is
        // allowed off: with a sizeHint of 120 and 6 pixels of blanks, a box 114 wide passes.
        const int blanks
            = box->fontMetrics().horizontalAdvance(text)
              - box->fontMetrics().horizontalAdvance(QString(text).remove(trailingBlanks));
        if (box->width() < box->sizeHint().width() - blanks)
            cut << text;
    }
    for (const QComboBox *combo : window.findChildren<QComboBox *>()) {
        if (!combo->isVisibleTo(&window) || combo->isEditable())
            continue;
        // A non-editable option is built so the style reports the field in which the current entry
        // is drawn; every entry, not only the current one, is measured against that width.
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
