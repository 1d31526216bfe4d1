/*
 * Turns a date into the Monday that starts its week or month grid, and a client size with a strip
 * height into each rectangle the day and week view paints. Every function is plain arithmetic on
 * its arguments, so painting and hit testing get the same rectangles for the same size.
 */
#include "wmdategeometry.h"

namespace vexa::ui::datectrl {

QDate WeekMonday(const QDate &date)
{
    // dayOfWeek counts Monday as 1 and Sunday as 7, so a Wednesday steps back 2 days and a Sunday
    // 6.
    return date.addDays(1 - date.dayOfWeek());
}

QDate FirstCellDate(const QDate &date)
{
    return WeekMonday(QDate(date.year(), date.month(), 1));
}

std::array<DayBox, CellCount> MonthLayout(int width, int height, int strip)
{
    std::array<DayBox, CellCount> boxes{};
    // Each row is two pixels short of a sixth of the height. Boxes are numbered week by week from
    // Monday, so Saturday of week j is index 7j+5 and Sunday 7j+6.
    const int column = width / 6;
    const int row = height / 6 - 2;
    int index = 0;
    for (int j = 0; j < 6; ++j) {
        const int top = strip + j * row;
        for (int k = 0; k < 5; ++k) {
            const int left = k * (column + 1);
            DayBox &box = boxes[size_t(index++)];
            box.cell = Ltrb(left, top, left + column + 1, top + row);
            box.header = Ltrb(left + 2, top + 1, left + column, top + strip + 1);
        }
        const int left = 5 * (column + 1);
        const int right = left + column + 1;
        DayBox &saturday = boxes[size_t(index++)];
        // Saturday takes the top half of the row and Sunday starts one pixel below it; with a row
        // of 78, each is 39 high.
        saturday.cell = Ltrb(left, top, right - 3, top + row / 2);
        saturday.header = Ltrb(left + 1, top, width, top + strip + 1);
        const int sundayTop = Bottom(saturday.cell) + 1;
        DayBox &sunday = boxes[size_t(index++)];
        sunday.cell = Ltrb(left, sundayTop, right - 3, sundayTop + row / 2);
        sunday.header = Ltrb(left + 1, sundayTop, width, sundayTop + strip + 1);
    }
    return boxes;
}

std::array<QRect, 7> WeekLayout(int width, int height, int)
{
    const int half = width / 2;
    // With height 300, t is 100: Saturday spans 201 to 250 and Sunday 251 to 300.
    const int t = height / 3;
    return {
        Ltrb(0, 0, half, t),
        Ltrb(0, t + 1, half, 2 * t),
        Ltrb(0, 2 * t + 1, half, height),
        Ltrb(half + 1, 0, width, t),
        Ltrb(half + 1, t + 1, width, 2 * t),
        Ltrb(half + 1, 2 * t + 1, width, 2 * t + t / 2),
        Ltrb(half + 1, 2 * t + t / 2 + 1, width, height),
    };
}

QRect WeekHeader(const QRect &cell, int strip)
{
    return Ltrb(cell.left() + 1, cell.top() + 1, Right(cell), cell.top() + 1 + strip);
}

QRect ItemLine(const QRect &cell, int strip, int index)
{
    const int left = cell.left() + 1;
    const int right = Right(cell) - 1;
    const int first = cell.top() + strip + 3;
    // With strip 17 and the day's top at 0, item 0 spans 20 to 36, item 1 spans 37 to 54 and item
    // 2 spans 54 to 71.
    if (index == 0)
        return Ltrb(left, first, right, cell.top() + 2 * strip + 2);
    const int top = first + index * strip;
    return Ltrb(left, top, right, top + strip);
}

bool ItemFits(const QRect &line, const QRect &cell)
{
    // QRect::contains tests the inside bottom row, so the line's outside bottom edge must lie
    // above the day's outside bottom edge.
    return cell.contains(QPoint(line.left(), Bottom(line)));
}

QRect MarkerRect(const QRect &cell)
{
    return Ltrb(Right(cell) - 20, Bottom(cell) - 9, Right(cell), Bottom(cell));
}

QString TwelveHourTime(const QTime &time)
{
    // Hours 0 and 12 print as 12, so 00:05 gives "12:05AM" and 13:30 gives "01:30PM".
    const int hour = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    return QString::asprintf("%.2d:%.2d%s", hour, time.minute(), time.hour() < 12 ? "AM" : "PM");
}

QString ItemText(const QDateTime &start, const QDateTime &end, const QString &text, bool use24,
                 bool monthView)
{
    if (use24) {
        const QString from = start.time().toString(QStringLiteral("HHmm"));
        if (monthView)
            return from + QStringLiteral("  ") + text;
        return from + QStringLiteral(" - ") + end.time().toString(QStringLiteral("HHmm"))
               + QStringLiteral("  ") + text;
    }
    const QString from = TwelveHourTime(start.time());
    if (monthView)
        return from + QStringLiteral("  ") + text;
    return from + QStringLiteral("  ") + TwelveHourTime(end.time()) + QStringLiteral("  ") + text;
}

} // namespace vexa::ui::datectrl
