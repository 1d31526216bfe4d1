#pragma once

#include "apptitem.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <vector>

// The reminder rules of the appointment book manager, free of threads and tables so that tests can
// give them tables of cases. All dates and times are local.

// Who gets a reminder, ApptBk.ini [Default] SendSubsequentReminder.
enum ReminderPolicy : quint8
{
    RemindEveryone = 0,       // whatever they answered
    RemindConfirmedOnly = 1,  // after the first reminder, only numbers whose newest reply confirms
    RemindUnansweredOnly = 2, // only numbers that never answered
};

// The day reminder k (0 to 2) of the appointment falls on: the appointment's date minus its number
// of calendar days, or of weeks (unit 1), so a change of summer time never moves it to another day.
// Units other than weeks count as days.
QDate ReminderDay(const CApptItem &appt, size_t k);

// Whether the appointment is looked at for reminders at all: reminders on and its date-time valid
// and still ahead.
bool ApptAwaitsReminder(const CApptItem &appt, const QDateTime &now);

// The reminder (0 to 2) to send now, or -1: the first enabled, pending reminder that is due. One
// due on today's date waits for its preferred hour and minute; one whose day has passed is due at
// once; one whose day lies ahead waits.
int DueReminder(const CApptItem &appt, const QDateTime &now);

// The first response from that number, case ignored; end() when none.
std::vector<CApptResponseItem>::iterator FindResponse(std::vector<CApptResponseItem> &responses,
                                                      const QString &number);

// The numbers that get the reminder under the policy, in the order given. responses is sorted
// newest first in place for the confirmed-only policy; anySent says whether a reminder of the
// appointment went out already.
QStringList ApplyReminderPolicy(quint8 policy, const QStringList &numbers,
                                std::vector<CApptResponseItem> &responses, bool anySent);
