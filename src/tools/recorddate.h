#pragma once

#include <QDate>
#include <QDateTime>

// The date-time a tools record holds before it is given one: 1 January of the year 100.
inline QDateTime RecordNullDate()
{
    return QDateTime(QDate(100, 1, 1), QTime(0, 0));
}
