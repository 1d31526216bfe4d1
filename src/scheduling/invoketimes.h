#pragma once

#include "scheduledevent.h"

#include <QDateTime>
#include <vector>

// The send times of a schedule, in generation order: the specific-date time first, then the
// repetitions from StartDateTime up to and including EndDateTime. Every step keeps the wall-clock
// time of day in the time zone of the date-times given, also across daylight-saving changes.
std::vector<QDateTime> GenerateInvokeTimes(const CScheduledEvent &schedule);

// The monthly step for t in January to November: the next month, keeping the start day where the
// month allows it (February always gets 28).
QDateTime AddOneMonth(const QDateTime &start, const QDateTime &t);

// What one loop pass does with a pending send time.
enum class TimingDecision
{
    Gone, // its time has passed: marked handled, nothing sent
    Due,  // inside the fire window: sent now
    Wait  // later: left pending
};

inline constexpr qint64 FireWindowSeconds = 10;

// Decided on whole seconds: a time 0 to 9 seconds ahead of now is due.
TimingDecision DecideTiming(const QDateTime &invokeTime, const QDateTime &now);
