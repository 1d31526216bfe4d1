/*
 * Paints a one-day timeline with the shown date in a header, hour rows starting at m_firstHour,
 * and a filled box for each stored entry placed by its start and end times. AddEntry and GoToDate
 * only change state and ask for a repaint. All drawing happens in paintEvent, which reads the
 * entries, the shown date and the first hour together.
 */
#include "calendar2.h"

#include <QLocale>
#include <QPainter>
#include <algorithm>

namespace {

// Pixel height of one hour row. Minutes are scaled against it, so 30 minutes take 20 pixels.
constexpr int HourHeight = 40;
constexpr int TimeColumn = 56;
constexpr int HeadHeight = 24;

} // namespace

CCalendar2::CCalendar2(QWidget *parent) : QWidget(parent)
{
    // The header plus eight hour rows gives a minimum height of 24 + 8 * 40 = 344 pixels.
    setMinimumSize(360, HeadHeight + 8 * HourHeight);
}

void CCalendar2::AddEntry(const QDateTime &start, const QDateTime &end, const QString &title,
                          const QString &description)
{
    m_entries.push_back({start, end, title, description});
    update();
}

void CCalendar2::GoToDate(const QDateTime &dateTime)
{
    m_shown = dateTime;
    // Clamped to 16 so that hours 16 to 23, eight rows, still fill the minimum height; a time of
    // 20:30 shows hours from 16:00.
    m_firstHour = std::clamp(dateTime.time().hour(), 0, 16);
    update();
}

void CCalendar2::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.fillRect(QRect(0, 0, width(), HeadHeight), QColor(236, 233, 216));
    painter.setPen(Qt::black);
    if (m_shown.isValid())
        painter.drawText(QRect(4, 0, width() - 8, HeadHeight), Qt::AlignVCenter | Qt::AlignLeft,
                         QLocale(QLocale::English)
                             .toString(m_shown.date(), QStringLiteral("dddd, MMMM dd, yyyy")));
    for (int hour = m_firstHour; hour < 24; ++hour) {
        const int y = HeadHeight + (hour - m_firstHour) * HourHeight;
        // Rows that would start below the widget's bottom edge are not drawn.
        if (y > height())
            break;
        painter.setPen(QColor(172, 168, 153));
        painter.drawLine(0, y, width(), y);
        painter.setPen(Qt::black);
        painter.drawText(QRect(2, y, TimeColumn - 6, HourHeight), Qt::AlignTop | Qt::AlignRight,
                         QString::asprintf("%.2d:00", hour));
    }
    painter.drawLine(TimeColumn, HeadHeight, TimeColumn, height());
    for (const Entry &entry : m_entries) {
        // With no shown date every entry is drawn; otherwise only entries whose start falls on the
        // shown day are drawn.
        if (m_shown.isValid() && entry.start.date() != m_shown.date())
            continue;
        const auto y = [this](const QTime &time) {
            return HeadHeight + (time.hour() - m_firstHour) * HourHeight
                   + time.minute() * HourHeight / 60;
        };
        const int top = y(entry.start.time());
        // Boxes are at least half an hour tall, so an entry that ends as it starts still shows.
        // For example, with a first hour of 8, a start of 09:15 gives top = 24 + 40 + 10 = 74 and
        // a minimum bottom of 94.
        const int bottom = std::max(top + HourHeight / 2, y(entry.end.time()));
        const QRect box(TimeColumn + 4, top, width() - TimeColumn - 8, bottom - top);
        painter.fillRect(box, QColor(158, 203, 246));
        painter.setPen(QColor(40, 60, 140));
        painter.drawRect(box.adjusted(0, 0, -1, -1));
        painter.setPen(Qt::black);
        painter.drawText(box.adjusted(4, 2, -4, -2),
                         Qt::AlignTop | Qt::AlignLeft | Qt::TextWordWrap,
                         entry.title + QLatin1Char('\n') + entry.description);
    }
}
