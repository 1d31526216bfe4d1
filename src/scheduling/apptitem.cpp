#include "apptitem.h"

#include "platform/clock.h"

CApptItem::CApptItem() : ApptDateTime(vexa::platform::Clock::Now())
{
    const QDate today = ApptDateTime.date();
    ApptYr = today.year();
    ApptMonth = quint8(today.month());
    ApptDay = quint8(today.day());
}

void CApptItem::ComputeApptDateTime()
{
    // QDateTime places a start time that falls into the spring-forward gap after the gap.
    const QDate date = ApptDate();
    ApptDateTime = date.isValid() ? QDateTime(date, QTime(StartHour, StartMinute)) : QDateTime();
}
