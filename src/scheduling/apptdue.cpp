/*
 * Decides from an appointment's fields which of its three reminders is due and which numbers
 * receive it. ReminderDay and DueReminder reach reminder k's fields through the member pointers in
 * ApptReminders, so one loop serves all three. ApplyReminderPolicy filters numbers against the
 * stored replies through FindResponse, and may reorder the caller's reply vector.
 */
#include "apptdue.h"

#include <algorithm>

std::vector<CApptResponseItem>::iterator FindResponse(std::vector<CApptResponseItem> &responses,
                                                      const QString &number)
{
    return std::find_if(responses.begin(), responses.end(), [&](const CApptResponseItem &r) {
        return r.SenderNumber.compare(number, Qt::CaseInsensitive) == 0;
    });
}

QDate ReminderDay(const CApptItem &appt, size_t k)
{
    const CApptReminderFields &r = ApptReminders[k];
    // qint64 keeps Num times 7 from overflowing int. For example, Num 2 in weeks lands 14 days
    // before the appointment date, and Num 2 in days lands 2 days before.
    const qint64 days = qint64(appt.*r.Num) * (appt.*r.DateType == CApptItem::Weeks ? 7 : 1);
    // An invalid appointment date stays invalid here, and DueReminder skips it.
    return appt.ApptDate().addDays(-days);
}

bool ApptAwaitsReminder(const CApptItem &appt, const QDateTime &now)
{
    return appt.SMSReminder != 0 && appt.ApptDateTime.isValid() && appt.ApptDateTime > now;
}

int DueReminder(const CApptItem &appt, const QDateTime &now)
{
    const QDate today = now.date();
    for (size_t k = 0; k < ApptReminders.size(); ++k) {
        const CApptReminderFields &r = ApptReminders[k];
        if (appt.*r.IsSMS == 0 || appt.*r.SMSStatus != CApptItem::Pending)
            continue;
        const QDate day = ReminderDay(appt, k);
        if (!day.isValid())
            continue;
        // Take a preferred time of 09:30 on the reminder's own day: at 09:29 it waits, at 09:30 it
        // is due by the minute, and at 10:00 it is due by the hour alone.
        const bool due = day == today ? now.time().hour() > appt.*r.PreferHour
                                            || (now.time().hour() == appt.*r.PreferHour
                                                && now.time().minute() >= appt.*r.PreferMinute)
                                      : day < today;
        // When several are due, the lowest index wins.
        if (due)
            return int(k);
    }
    return -1;
}

QStringList ApplyReminderPolicy(quint8 policy, const QStringList &numbers,
                                std::vector<CApptResponseItem> &responses, bool anySent)
{
    if (policy == RemindEveryone)
        return numbers;
    QStringList kept;
    if (policy == RemindUnansweredOnly) {
        for (const QString &number : numbers)
            if (FindResponse(responses, number) == responses.end())
                kept << number;
        return kept;
    }
    // Confirmed-only reminds everyone until some reminder of the appointment has gone out.
    if (!anySent)
        return numbers;
    // Sorted newest first, so the first match FindResponse returns is that number's newest reply.
    // Being stable, the sort keeps equal entries in their order.
    std::stable_sort(responses.begin(), responses.end());
    for (const QString &number : numbers) {
        const auto newest = FindResponse(responses, number);
        if (newest != responses.end() && newest->Response == CApptResponseItem::Confirm)
            kept << number;
    }
    return kept;
}
