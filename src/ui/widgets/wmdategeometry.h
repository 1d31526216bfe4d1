#pragma once

#include <QDate>
#include <QDateTime>
#include <QRect>
#include <QString>
#include <array>

// Where the day and week view puts its days, headers, item lines and overflow marker, as plain
// functions of the client size (W, H) and the strip height h (the style's scroll-bar extent), so
// every rectangle can be checked without painting. Rectangles are given as left, top, right,
// bottom with the right and bottom edges outside, as window rectangles are.
namespace vexa::ui::datectrl {

constexpr int CellCount = 42; // six Monday-to-Sunday weeks

// The rectangle from left, top to right, bottom (both outside); empty when right <= left.
inline QRect Ltrb(int left, int top, int right, int bottom)
{
    return QRect(left, top, right - left, bottom - top);
}
// The edges outside the rectangle, as Ltrb takes them.
inline int Right(const QRect &rect)
{
    return rect.left() + rect.width();
}
inline int Bottom(const QRect &rect)
{
    return rect.top() + rect.height();
}

// The date of cell 1: the Monday on or before the first of the date's month.
QDate FirstCellDate(const QDate &date);
// The Monday of the date's week.
QDate WeekMonday(const QDate &date);

struct DayBox
{
    QRect cell;
    QRect header;
};

// The month view's 42 days in cell order (index 0 is cell 1): columns Monday to Friday, then
// Saturday over Sunday in the sixth column.
std::array<DayBox, CellCount> MonthLayout(int width, int height, int strip);
// The week view's seven days, Monday to Sunday: three days down the left half, four down the
// right, Saturday and Sunday sharing the last third.
std::array<QRect, 7> WeekLayout(int width, int height, int strip);
// The header strip of a week-view day.
QRect WeekHeader(const QRect &cell, int strip);
// The line of the item at that position (from 0) in a day's list.
QRect ItemLine(const QRect &cell, int strip, int index);
// Whether the line's bottom-left corner lies inside the day: only such items are drawn.
bool ItemFits(const QRect &line, const QRect &cell);
// The overflow marker in the day's bottom-right corner.
QRect MarkerRect(const QRect &cell);

// An item's line text. Without the 24-hour flag: month view "09:00AM  Subject", week view
// "09:00AM  10:30AM  Subject"; with it: "0900  Subject" and "0900 - 1030  Subject".
QString ItemText(const QDateTime &start, const QDateTime &end, const QString &text, bool use24,
                 bool monthView);
// A time as "%I:%M%p" prints it: "09:05AM", "12:30PM".
QString TwelveHourTime(const QTime &time);

} // namespace vexa::ui::datectrl
