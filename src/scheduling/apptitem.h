#pragma once

#include "apptresponseitem.h"

#include "addressbook/recipient.h"

#include <QDateTime>
#include <QString>
#include <array>
#include <vector>

// One appointment: its date and times, the people it concerns and up to three SMS reminders, each
// due a number of days or weeks before the appointment from a preferred time of day on.
//
// The appointment date-time (local time) is derived from the date and start-time fields; whoever
// changes those calls ComputeApptDateTime. A date that does not exist (30 February) gives an
// invalid date-time, which never has a reminder due.
class CApptItem
{
public:
    enum Priority : quint8
    {
        Low = 0,
        Medium = 1,
        High = 2,
        VeryHigh = 3
    };
    enum DateType : quint8
    {
        Days = 0,
        Weeks = 1
    };
    enum SMSStatus : quint8
    {
        Sent = 0,
        Pending = 1
    };

    CApptItem(); // today at 00:00, reminders pending, date-time now
    virtual ~CApptItem() = default;
    CApptItem(const CApptItem &) = default;
    CApptItem &operator=(const CApptItem &) = default;

    // Earlier appointments sort first.
    bool operator<(const CApptItem &other) const { return ApptDateTime < other.ApptDateTime; }

    // ApptYr, ApptMonth, ApptDay at StartHour:StartMinute:00, local time.
    void ComputeApptDateTime();
    QDate ApptDate() const { return QDate(ApptYr, ApptMonth, ApptDay); }

    int ApptID = 0;
    int ApptBookID = 0;
    QString ApptName; // replies are matched against it; message tag 9
    QString Subject;
    quint8 Priority = Low;
    quint8 StartHour = 0;
    quint8 StartMinute = 0;
    quint8 EndHour = 0;
    quint8 EndMinute = 0;
    int ApptYr = 0;
    quint8 ApptMonth = 0;
    quint8 ApptDay = 0;
    QString Remarks;
    int SMSReminder = 0;
    int IsFirstSMS = 0;
    int IsSecondSMS = 0;
    int IsThirdSMS = 0;
    int FirstNum = 0;
    int SecondNum = 0;
    int ThirdNum = 0;
    quint8 FirstDateType = Days;
    quint8 SecondDateType = Days;
    quint8 ThirdDateType = Days;
    quint8 FirstPreferHour = 0;
    quint8 FirstPreferMinute = 0;
    quint8 SecondPreferHour = 0;
    quint8 SecondPreferMinute = 0;
    quint8 ThirdPreferHour = 0;
    quint8 ThirdPreferMinute = 0;
    quint8 FirstSMSStatus = Pending;
    quint8 SecondSMSStatus = Pending;
    quint8 ThirdSMSStatus = Pending;
    quint8 DCS1 = 0; // message type; also chooses the route
    quint8 DCS2 = 0;
    quint8 DCS3 = 0;
    QString Message1; // with message tags 7, 8 and 9
    QString Message2;
    QString Message3;
    QString SenderID; // the sender identification of every reminder job
    QDateTime ApptDateTime;
    std::vector<CRecipient> Recipients;
    std::vector<CApptResponseItem> Responses;
};

// The fields of one of the three reminders, as members, so code written once serves all three:
// appt.*ApptReminders[k].SMSStatus is reminder k+1's status.
struct CApptReminderFields
{
    int CApptItem::*IsSMS;
    int CApptItem::*Num;
    quint8 CApptItem::*DateType;
    quint8 CApptItem::*PreferHour;
    quint8 CApptItem::*PreferMinute;
    quint8 CApptItem::*SMSStatus;
    quint8 CApptItem::*DCS;
    QString CApptItem::*Message;
};

inline constexpr std::array<CApptReminderFields, 3> ApptReminders{{
    {&CApptItem::IsFirstSMS, &CApptItem::FirstNum, &CApptItem::FirstDateType,
     &CApptItem::FirstPreferHour, &CApptItem::FirstPreferMinute, &CApptItem::FirstSMSStatus,
     &CApptItem::DCS1, &CApptItem::Message1},
    {&CApptItem::IsSecondSMS, &CApptItem::SecondNum, &CApptItem::SecondDateType,
     &CApptItem::SecondPreferHour, &CApptItem::SecondPreferMinute, &CApptItem::SecondSMSStatus,
     &CApptItem::DCS2, &CApptItem::Message2},
    {&CApptItem::IsThirdSMS, &CApptItem::ThirdNum, &CApptItem::ThirdDateType,
     &CApptItem::ThirdPreferHour, &CApptItem::ThirdPreferMinute, &CApptItem::ThirdSMSStatus,
     &CApptItem::DCS3, &CApptItem::Message3},
}};
