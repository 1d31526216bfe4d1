#pragma once

#include "addressbook/recipient.h"

#include <QDateTime>
#include <QString>
#include <list>

// One schedule: a text, its recipients and when it goes out (once on a specific date, at a
// regular interval between a start and an end, or both). A null date-time stands for "no time".
class CScheduledEvent
{
public:
    enum IntervalKind : quint8
    {
        Daily = 0,
        Weekly = 1,
        Monthly = 2,
        Annually = 3,
        Customized = 4 // every CustomizedInterval days
    };
    enum State : quint8
    {
        Active = 0,   // a send time is still pending
        Completed = 1 // none left
    };

    virtual ~CScheduledEvent() = default;

    void Clear() { *this = CScheduledEvent(); }

    int EventID = 0;
    QString EventName;
    QString Message;
    quint8 DCS = 0;
    quint8 Status = Active;
    int HasSpecificDate = 0;
    int DaysBeforeSpecificDate = 0;
    QDateTime SpecificDateTime;
    int HasRegularInterval = 0;
    quint8 IntervalType = Daily;
    QDateTime StartDateTime;
    QDateTime EndDateTime;
    int CustomizedInterval = 0;
    QString SenderID;
    std::list<CRecipient> Recipients;
};

// One send time of one schedule.
class CEventTiming
{
public:
    enum State : quint8
    {
        Pending = 0,
        Handled = 1 // sent, or passed over because its time had gone
    };

    CEventTiming() = default;
    CEventTiming(int eventID, int timeID, QDateTime invokeTime, quint8 status = Pending)
        : EventID(eventID), TimeID(timeID), InvokeTime(std::move(invokeTime)), Status(status)
    {
    }
    virtual ~CEventTiming() = default;
    CEventTiming(const CEventTiming &) = default;
    CEventTiming &operator=(const CEventTiming &) = default;

    int EventID = 0;
    int TimeID = 0;
    QDateTime InvokeTime;
    quint8 Status = Pending;
};

// One entry of the schedule list: the schedule and its latest pending send time (null when none).
class CEventSummary
{
public:
    CEventSummary() = default;
    CEventSummary(int eventID, QString eventName, QDateTime invokeTime)
        : EventID(eventID), EventName(std::move(eventName)), InvokeTime(std::move(invokeTime))
    {
    }
    virtual ~CEventSummary() = default;
    CEventSummary(const CEventSummary &) = default;
    CEventSummary &operator=(const CEventSummary &) = default;

    int EventID = 0;
    QString EventName;
    QDateTime InvokeTime;
};
