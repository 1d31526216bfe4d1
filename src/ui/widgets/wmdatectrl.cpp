/*
 * Draws a calendar of dated cells, either as a month grid or as one week, whose items are single
 * coloured lines of text, and reports clicks on them through the Notify signal. CWMDateCtrl owns a
 * fixed set of CWVCellData cells, one per date from FirstCellDate onward, and each cell owns its
 * CWVCellDataItem objects. SetDate gives the cells their dates and colours. AddItem files an item
 * under the cell of its start date and returns the ID that the other item calls take. Layout
 * recomputes every rectangle before each paint and each mouse hit test, from the widget's size and
 * the style's scroll-bar width, using the datectrl geometry helpers.
 */
#include "wmdatectrl.h"

#include "controlid.h"
#include "wmdategeometry.h"

#include <QLinearGradient>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

using namespace vexa::ui::datectrl;

namespace {

// Fixed colours for the day-name strip, its shadow lines, and the bottom of today's header
// gradient.
const QColor StripColour(236, 233, 216);
const QColor ShadowColour(172, 168, 153);
const QColor TodayBottom(249, 204, 95);

// Day and month names are English whatever the system's language, as the view always showed them.
QString English(const QDate &date, const char *format)
{
    // Qt date patterns: "dddd" is the full day name, "ddd" the short one, "MMMM" the month name,
    // "dd" the two-digit day.
    return QLocale(QLocale::English).toString(date, QLatin1String(format));
}

void DrawLabel(QPainter &painter, const QRect &rect, const QString &text, Qt::Alignment align)
{
    // Text wider than the rectangle is shortened with an ellipsis on the right rather than cut
    // off.
    const QString shown = painter.fontMetrics().elidedText(text, Qt::ElideRight, rect.width());
    painter.drawText(rect, int(align) | Qt::TextSingleLine, shown);
}

} // namespace

CWVCellDataItem *CWVCellData::AddItem(const QDateTime &start, const QDateTime &end,
                                      const QString &text, int imageIndex)
{
    // The item takes the cell's current 24-hour mode, colour and image list. Of these, later
    // changes to the cell reach existing items only for the colour, through SetColour.
    auto item = std::make_unique<CWVCellDataItem>();
    item->Text = text;
    item->Start = start;
    item->End = end;
    item->Use24Hour = Use24Hour;
    item->Colour = Colour;
    item->ImageList = ImageList;
    item->ImageIndex = imageIndex;
    // The new item becomes the cell's current one. Items holds it by unique_ptr, so the returned
    // pointer stays valid while the vector grows, until the item is removed.
    CurrentItem = item.get();
    Items.push_back(std::move(item));
    return CurrentItem;
}

CWVCellDataItem *CWVCellData::HitTestItem(const QPoint &point)
{
    // Clears the selection of every item and returns the last item whose rectangle holds the
    // point, or null. The rectangles must have been set by Layout first.
    CurrentItem = nullptr;
    for (const auto &item : Items) {
        item->Selected = false;
        if (item->Rect.contains(point))
            CurrentItem = item.get();
    }
    return CurrentItem;
}

void CWVCellData::RemoveAllItems()
{
    // CurrentItem is reset because it would otherwise point at a freed item.
    Items.clear();
    CurrentItem = nullptr;
}

void CWVCellData::SetColour(const QColor &colour)
{
    // Only the fill colour changes; each item's TextColour is left alone.
    Colour = colour;
    for (const auto &item : Items)
        item->Colour = colour;
}

CWMDateCtrl::CWMDateCtrl(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Cells are numbered from 1 to CellCount in date order; the Index % 7 test in DrawMonth relies
    // on that numbering.
    for (int index = 1; index <= CellCount; ++index)
        m_cells.push_back(std::make_unique<CWVCellData>(index, m_background));
    // Only the month start follows today here; the cells get their dates when SetDate runs.
    const QDate today = QDate::currentDate();
    m_monthStart = QDate(today.year(), today.month(), 1);
    // Gives the widget the stored face and size from the start.
    SetFont(m_fontFace, m_fontSize);
}

CWMDateCtrl::~CWMDateCtrl() = default;

void CWMDateCtrl::SetDate(const QDate &date, int use24Hour, int viewCode)
{
    m_use24Hour = use24Hour;
    // Any code other than WeekView shows the month, whereas SetViewMode ignores codes it does not
    // know.
    m_monthView = viewCode != WeekView;
    m_currentDate = date;
    m_monthStart = QDate(date.year(), date.month(), 1);
    // Cells take consecutive days from FirstCellDate. Days outside the given date's month get
    // m_otherMonth, so the grid shows which days belong to the month.
    QDate day = FirstCellDate(date);
    for (const auto &cell : m_cells) {
        cell->Use24Hour = use24Hour;
        cell->Date = day;
        cell->SetColour(day.month() == date.month() ? m_background : m_otherMonth);
        day = day.addDays(1);
    }
    // The selected cell is forgotten because its date has just changed.
    m_selectedCell = nullptr;
    update();
}

void CWMDateCtrl::SetViewMode(int viewCode, bool redraw)
{
    if (viewCode == WeekView)
        m_monthView = false;
    else if (viewCode == MonthView)
        m_monthView = true;
    if (redraw)
        update();
}

void CWMDateCtrl::GetDisplayedRange(QDate &first, QDate &last) const
{
    if (m_monthView) {
        first = Cell(1)->Date;
        last = Cell(CellCount)->Date;
    } else {
        // In week view the range is the seven days from WeekMonday's date, whatever the cells
        // hold.
        first = WeekMonday(m_currentDate);
        last = first.addDays(6);
    }
}

int CWMDateCtrl::AddItem(const QDateTime &start, const QDateTime &end, const QString &text,
                         int imageIndex)
{
    // An item goes only to the cell whose date equals its start date, so an item that spans days
    // appears on its first day only. A start outside the cells adds nothing and returns -1.
    for (const auto &cell : m_cells) {
        if (cell->Date != start.date())
            continue;
        // The cell receives the control's image list first, so the new item takes it.
        cell->ImageList = m_imageList;
        CWVCellDataItem *item = cell->AddItem(start, end, text, imageIndex);
        // IDs come from a counter that only grows, so a removed item's ID is not handed out again.
        item->ID = ++m_lastItemID;
        update();
        return item->ID;
    }
    return -1;
}

CWVCellDataItem *CWMDateCtrl::FindItem(int itemID) const
{
    // Searches every item of every cell; an unknown ID gives null.
    for (const auto &cell : m_cells)
        for (const auto &item : cell->Items)
            if (item->ID == itemID)
                return item.get();
    return nullptr;
}

void CWMDateCtrl::SetItemData(int itemID, int data)
{
    if (CWVCellDataItem *item = FindItem(itemID))
        item->ItemData = data;
}

int CWMDateCtrl::GetItemData(int itemID) const
{
    const CWVCellDataItem *item = FindItem(itemID);
    // An unknown ID reads as 0, the same as an item whose data is 0.
    return item ? item->ItemData : 0;
}

void CWMDateCtrl::SetItemColour(int itemID, const QColor &colour)
{
    if (CWVCellDataItem *item = FindItem(itemID)) {
        item->Colour = colour;
        update();
    }
}

void CWMDateCtrl::RemoveItem(int itemID)
{
    for (const auto &cell : m_cells) {
        auto &items = cell->Items;
        for (auto it = items.begin(); it != items.end(); ++it) {
            if ((*it)->ID != itemID)
                continue;
            // Clears the cell's current item first, so it never points at the item about to be
            // freed.
            if (cell->CurrentItem == it->get())
                cell->CurrentItem = nullptr;
            // Erasing invalidates the iterator, hence the return right after; only the first match
            // is removed.
            items.erase(it);
            update();
            return;
        }
    }
}

void CWMDateCtrl::RemoveAllItems()
{
    for (const auto &cell : m_cells)
        cell->RemoveAllItems();
    update();
}

void CWMDateCtrl::SetBackgroundColour(const QColor &colour)
{
    m_background = colour;
    for (const auto &cell : m_cells)
        cell->SetColour(colour);
    update();
}

void CWMDateCtrl::SetFont(const QString &face, int tenthsOfPoint)
{
    m_fontFace = face;
    m_fontSize = tenthsOfPoint;
    // The size comes in tenths of a point: 90 gives a 9-point font.
    QFont font(face);
    font.setPointSizeF(tenthsOfPoint / 10.0);
    QWidget::setFont(font);
}

int CWMDateCtrl::Strip() const
{
    // The height of the day-name strip, of the headers and of each item line follows the style's
    // scroll-bar width.
    return style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
}

void CWMDateCtrl::Layout()
{
    const int h = Strip();
    for (const auto &cell : m_cells) {
        // Every rectangle is cleared first, so a cell outside the shown week has none and can be
        // neither hit nor drawn.
        cell->CellRect = QRect();
        cell->HeaderRect = QRect();
        cell->MarkerRect = QRect();
    }
    if (m_monthView) {
        // MonthLayout gives one box per cell, in cell order.
        const auto boxes = MonthLayout(width(), height(), h);
        for (int i = 0; i < CellCount; ++i) {
            m_cells[size_t(i)]->CellRect = boxes[size_t(i)].cell;
            m_cells[size_t(i)]->HeaderRect = boxes[size_t(i)].header;
        }
    } else {
        const QDate monday = WeekMonday(m_currentDate);
        const auto days = WeekLayout(width(), height(), h);
        for (const auto &cell : m_cells) {
            // Only cells dated 0 to 6 days after WeekMonday's date are placed; days[0] is that
            // first day.
            const qint64 offset = monday.daysTo(cell->Date);
            if (offset >= 0 && offset < 7) {
                cell->CellRect = days[size_t(offset)];
                cell->HeaderRect = WeekHeader(cell->CellRect, h);
            }
        }
    }
    for (const auto &cell : m_cells) {
        bool overflow = false;
        // Item i sits on line i of its cell; any line that does not fit marks the cell as
        // overflowing.
        for (size_t i = 0; i < cell->Items.size(); ++i) {
            CWVCellDataItem &item = *cell->Items[i];
            item.Rect = ItemLine(cell->CellRect, h, int(i));
            if (!ItemFits(item.Rect, cell->CellRect))
                overflow = true;
        }
        // A cell gets the more-marker only when it has a rectangle and at least one item that does
        // not fit.
        if (overflow && !cell->CellRect.isEmpty())
            cell->MarkerRect = MarkerRect(cell->CellRect);
    }
}

CWVCellData *CWMDateCtrl::CellAt(const QPoint &point) const
{
    for (const auto &cell : m_cells)
        if (cell->CellRect.contains(point))
            return cell.get();
    return nullptr;
}

void CWMDateCtrl::Send(int code, const QPoint &point)
{
    DATECTRL_NOTIFY notify;
    // ControlID tells the listener which control sent the notice.
    notify.idFrom = vexa::ui::ControlID(this);
    notify.cell = m_selectedCell;
    notify.item = m_selectedCell ? m_selectedCell->CurrentItem : nullptr;
    notify.x = point.x();
    notify.y = point.y();
    // A press on the more-marker turns any notice into NM_DBLCLK.
    notify.markerFlag = m_selectedCell && m_selectedCell->MarkerHit ? 1 : 0;
    notify.itemID = notify.item ? notify.item->ID : 0;
    notify.code = notify.markerFlag ? DATECTRL_NOTIFY::NM_DBLCLK : code;
    Q_EMIT Notify(notify);
}

void CWMDateCtrl::Press(const QPoint &point, bool left)
{
    // Layout runs first, so hit tests use the current geometry even if no paint has happened since
    // a resize.
    Layout();
    for (const auto &cell : m_cells) {
        cell->Selected = false;
        for (const auto &item : cell->Items)
            item->Selected = false;
    }
    // A press outside every cell leaves no cell selected.
    m_selectedCell = CellAt(point);
    if (m_selectedCell) {
        m_selectedCell->Selected = true;
        if (m_selectedCell->MarkerRect.contains(point)) {
            m_selectedCell->MarkerHit = true;
        } else {
            m_selectedCell->MarkerHit = false;
            // Only a left press on an item sends NM_CLICK. A right press only selects the cell;
            // its release then sends NM_RCLICK.
            if (left) {
                if (CWVCellDataItem *item = m_selectedCell->HitTestItem(point)) {
                    item->Selected = true;
                    Send(DATECTRL_NOTIFY::NM_CLICK, point);
                }
            }
        }
    }
    update();
}

void CWMDateCtrl::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)
        Press(event->position().toPoint(), event->button() == Qt::LeftButton);
}

void CWMDateCtrl::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    Layout();
    const QPoint point = event->position().toPoint();
    if (CWVCellData *cell = CellAt(point)) {
        // Sets the cell's CurrentItem. Send reports it through m_selectedCell, which the press
        // starting the double click set.
        cell->HitTestItem(point);
        // A double click on a cell sends NM_DBLCLK whether or not it hits an item.
        Send(DATECTRL_NOTIFY::NM_DBLCLK, point);
    }
    update();
}

void CWMDateCtrl::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::RightButton)
        return;
    Layout();
    const QPoint point = event->position().toPoint();
    // NM_RCLICK goes only when the release is over a cell; the notice carries the cell chosen at
    // the press.
    if (CellAt(point))
        Send(DATECTRL_NOTIFY::NM_RCLICK, point);
}

void CWMDateCtrl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // With WA_OpaquePaintEvent set, the whole area must be filled here before anything else is
    // drawn.
    painter.fillRect(rect(), m_background);
    painter.setFont(font());
    // Layout comes before drawing so the rectangles match the current size.
    Layout();
    if (m_monthView)
        DrawMonth(painter);
    else
        DrawWeek(painter);
}

void CWMDateCtrl::DrawTodayHeader(QPainter &painter, const QRect &rect)
{
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    // The gradient starts from the background in month view and from the strip colour in week
    // view, and ends in TodayBottom at the bottom.
    gradient.setColorAt(0, m_monthView ? m_background : StripColour);
    gradient.setColorAt(1, TodayBottom);
    painter.fillRect(rect, gradient);
    painter.setPen(m_underline);
    painter.drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
}

void CWMDateCtrl::DrawDayNames(QPainter &painter)
{
    const int h = Strip();
    const int w = width();
    const QRect strip = Ltrb(0, 0, w, h);
    painter.fillRect(strip, StripColour);
    painter.setPen(Qt::white);
    painter.drawLine(0, 0, w - 1, 0);
    painter.drawLine(0, 0, 0, h - 1);
    painter.setPen(ShadowColour);
    painter.drawLine(0, h - 1, w - 1, h - 1);
    painter.drawLine(w - 1, 0, w - 1, h - 1);

    // Six columns: five weekdays, then two days sharing the last column, each w / 6 wide. A
    // 600-pixel widget gives 100-pixel columns.
    const int c = w / 6;
    QDate day = WeekMonday(m_currentDate);
    QRect label = Ltrb(2, 2, c - 1, h - 1);
    painter.setPen(Qt::black);
    for (int column = 1; column <= 6; ++column) {
        if (column < 6) {
            DrawLabel(painter, label, English(day, "dddd"), Qt::AlignCenter);
        } else {
            const QString weekend
                = English(day, "ddd") + QLatin1Char('/') + English(day.addDays(1), "ddd");
            DrawLabel(painter, label, weekend, Qt::AlignHCenter | Qt::AlignBottom);
        }
        day = day.addDays(1);
        // Labels step c + 1 pixels, the same column pitch DrawMonth's grid lines use.
        label.translate(c + 1, 0);
    }
    // Each separator pairs a shadow line with a white line beside it.
    for (int k = 1; k < 6; ++k) {
        painter.setPen(ShadowColour);
        painter.drawLine(k * c, 2, k * c, h - 2);
        painter.setPen(Qt::white);
        painter.drawLine(k * c + 1, 2, k * c + 1, h - 2);
    }
}

void CWMDateCtrl::DrawMonth(QPainter &painter)
{
    DrawDayNames(painter);
    const int h = Strip();
    const int w = width();
    const int c = w / 6;
    // Row height is a sixth of the widget's height less two pixels: 300 pixels give rows of 48.
    const int r = height() / 6 - 2;
    for (const auto &cell : m_cells) {
        painter.fillRect(cell->CellRect, cell->Colour);
        // Cells whose Index % 7 is 6 (cells 6, 13, 20 and so on) also fill their header rectangle.
        if (cell->Index % 7 == 6)
            painter.fillRect(cell->HeaderRect, cell->Colour);
    }
    painter.setPen(Qt::black);
    for (int j = 1; j <= 6; ++j)
        painter.drawLine(0, h + j * r, w, h + j * r);
    for (int k = 1; k <= 5; ++k)
        painter.drawLine(k * (c + 1), h, k * (c + 1), height());
    // Lines at half a row split the last column's cells into upper and lower halves.
    for (int j = 0; j < 6; ++j)
        painter.drawLine(5 * (c + 1), h + r / 2 + j * r, w, h + r / 2 + j * r);

    bool first = true;
    for (const auto &cell : m_cells) {
        // The first cell and each 1st of a month show the month name with the day, such as "March
        // 1"; other cells show a two-digit day, such as "07".
        const QString label
            = first || cell->Date.day() == 1
                  ? QStringLiteral("%1 %2").arg(English(cell->Date, "MMMM")).arg(cell->Date.day())
                  : English(cell->Date, "dd");
        first = false;
        if (cell->Date == m_currentDate) {
            // Today's header sits one pixel to the left. When today is selected, only a
            // right-aligned highlight as wide as the measured date text is drawn over it.
            const QRect header = cell->HeaderRect.translated(-1, 0);
            DrawTodayHeader(painter, header);
            if (cell->Selected) {
                const QString width = cell->Date.day() == 1 ? English(cell->Date, "MMMM, dd")
                                                            : English(cell->Date, "dd");
                const int wide = painter.fontMetrics().horizontalAdvance(width);
                painter.fillRect(
                    Ltrb(Right(header) - wide, header.top(), Right(header), Bottom(header)),
                    palette().color(QPalette::Highlight));
            }
        } else if (cell->Selected) {
            // Another selected cell gets its header highlighted, shifted one pixel left and one
            // pixel down.
            painter.fillRect(cell->HeaderRect.translated(-1, 1),
                             palette().color(QPalette::Highlight));
        }
        // White text on the highlight, black otherwise.
        painter.setPen(cell->Selected ? Qt::white : Qt::black);
        DrawLabel(painter, cell->HeaderRect, label, Qt::AlignRight | Qt::AlignBottom);
        DrawItems(painter, *cell);
    }
}

void CWMDateCtrl::DrawWeek(QPainter &painter)
{
    const int w = width();
    const int t = height() / 3;
    painter.setPen(Qt::black);
    const QDate monday = WeekMonday(m_currentDate);
    // For each of the seven days the matching cell is looked up; a day with no cell is skipped.
    for (int offset = 0; offset < 7; ++offset) {
        CWVCellData *cell = nullptr;
        for (const auto &candidate : m_cells)
            if (candidate->Date == monday.addDays(offset))
                cell = candidate.get();
        if (!cell)
            continue;
        painter.fillRect(cell->CellRect, cell->Colour);
        const QRect strip = cell->HeaderRect;
        // A full label such as "Wednesday, March 05".
        const QString label = English(cell->Date, "dddd, MMMM dd");
        QColor text = Qt::black;
        if (cell->Date == m_currentDate) {
            const QRect header = strip.translated(-1, 0);
            DrawTodayHeader(painter, header);
            if (cell->Selected) {
                const int wide = painter.fontMetrics().horizontalAdvance(label);
                painter.fillRect(
                    Ltrb(Right(header) - wide, header.top(), Right(header), Bottom(header)),
                    palette().color(QPalette::Highlight));
                text = Qt::white;
            }
        } else if (cell->Selected) {
            painter.fillRect(strip, palette().color(QPalette::Highlight));
            text = Qt::white;
        } else {
            // Days that are neither today nor selected get the palette's button colour in their
            // header.
            painter.fillRect(strip, palette().color(QPalette::Button));
        }
        painter.setPen(text);
        DrawLabel(painter, strip, label, Qt::AlignRight | Qt::AlignBottom);
        painter.setPen(Qt::black);
        DrawItems(painter, *cell);
    }
    painter.setPen(Qt::black);
    // The week grid lines: a vertical split at mid-width, horizontal lines at a third and two
    // thirds of the height, and a half-row line in the right half of the bottom third.
    painter.drawLine(w / 2, 0, w / 2, height());
    painter.drawLine(0, t, w, t);
    painter.drawLine(0, 2 * t, w, 2 * t);
    painter.drawLine(w / 2, 2 * t + t / 2, w, 2 * t + t / 2);
}

void CWMDateCtrl::DrawItems(QPainter &painter, CWVCellData &cell)
{
    // Items whose line falls outside the cell are not drawn; the more-marker stands for them.
    for (const auto &item : cell.Items)
        if (ItemFits(item->Rect, cell.CellRect))
            DrawItem(painter, *item);
    if (!cell.MarkerRect.isEmpty())
        DrawMoreMarker(painter, cell);
}

void CWMDateCtrl::DrawItem(QPainter &painter, CWVCellDataItem &item)
{
    // The shown text depends on the view as well as on the item's 24-hour setting.
    const QString text
        = ItemText(item.Start, item.End, item.Text, item.Use24Hour != 0, m_monthView);
    painter.fillRect(item.Rect, item.Selected ? palette().color(QPalette::Highlight) : item.Colour);
    QRect textRect = item.Rect;
    // An icon is drawn only for an index inside the image list; the text then starts 20 pixels to
    // the right.
    if (item.ImageList && item.ImageIndex >= 0 && item.ImageIndex < item.ImageList->size()) {
        painter.drawPixmap(item.Rect.topLeft(), item.ImageList->at(item.ImageIndex));
        textRect.setLeft(textRect.left() + 20);
    }
    painter.setPen(item.Selected ? QColor(Qt::white) : item.TextColour);
    DrawLabel(painter, textRect, text, Qt::AlignLeft | Qt::AlignVCenter);
    painter.setPen(item.TextColour);
}

void CWMDateCtrl::DrawMoreMarker(QPainter &painter, CWVCellData &cell)
{
    const QRect marker = cell.MarkerRect;
    painter.setPen(Qt::black);
    painter.setBrush(cell.Colour);
    // A QRect outline drawn with a one-pixel pen reaches one pixel past its right and bottom
    // edges, so the rectangle is shrunk to keep the frame inside the marker.
    painter.drawRect(marker.adjusted(0, 0, -1, -1));
    painter.setBrush(Qt::NoBrush);
    const int L = marker.left();
    const int T = marker.top();
    // Four rows, each one pixel narrower at both ends, go from 7 pixels wide down to 1 and form a
    // downward triangle; three small squares at offsets 10, 13 and 16 follow it.
    for (int i = 0; i < 4; ++i)
        painter.drawLine(L + 2 + i, T + 2 + i, L + 8 - i, T + 2 + i);
    for (const int x : {10, 13, 16})
        painter.fillRect(Ltrb(L + x, T + 2, L + x + 2, T + 4), Qt::black);
}
