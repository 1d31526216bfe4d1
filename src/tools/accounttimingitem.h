#pragma once

#include <QDateTime>
#include <QString>
#include <QTime>

// One of the day's time slots by which the accounts desk splits its takings. Only the times of
// day of FromTime and ToTime are meant.
struct CAccountTimingItem
{
    enum SlotID
    {
        Morning = 0,
        Afternoon = 1,
        Night = 2
    };

    qint32 TimeSlotID = Morning;
    QString TimeSlotDesc;
    QDateTime FromTime;
    QDateTime ToTime;

    // Whether the slot holds the time, to the minute, both ends included. A slot whose start comes
    // after its end runs over midnight: 19:00 to 02:00 holds 19:00 to 23:59 and 00:00 to 02:00.
    bool Holds(const QTime &time) const;
};

// A time of day as the slots store it: on the date that stands for "no date".
QDateTime AccountsTimeOfDay(const QTime &time);
