/*
 * Holds two checks: the end-before-start message that the import's ConvertRow also uses, and the
 * full validation of an appointment. ValidateAppointment tests in a fixed order and stops at the
 * first failure, leaving its text in message. The reminder checks run only when SMSReminder is
 * set, so an appointment without reminders passes once its name, subject, priority, times and
 * unique name are accepted.
 */
#include "apptrules.h"

#include "apptlist.h"

#include "scheduling/apptbkmanager.h"

namespace vexa::ui {

QString EndBeforeStartMessage(QTime start, QTime end)
{
    // Equal times pass. Times of one day are compared, so an end of 00:00 comes before any later
    // start.
    if (end >= start)
        return QString();
    return QStringLiteral("The end time %1 is before the start time %2!")
        .arg(end.toString(QStringLiteral("HH:mm")), start.toString(QStringLiteral("HH:mm")));
}

bool ValidateAppointment(const CApptItem &appt, const ApptSelections &selections, QString &message)
{
    CApptBkManager *manager = ApptBooks();
    if (appt.ApptName.isEmpty())
        message = QStringLiteral("Please enter an appointment name!");
    else if (appt.Subject.isEmpty())
        message = QStringLiteral("Subject cannot be empty!");
    else if (!selections.priority)
        message = QStringLiteral("Please select a valid priority level!");
    else if (const QString order = EndBeforeStartMessage(QTime(appt.StartHour, appt.StartMinute),
                                                         QTime(appt.EndHour, appt.EndMinute));
             !order.isEmpty())
        message = order;
    else if (manager && manager->IsApptNameInUse(appt.ApptID, appt.ApptName))
        message = QStringLiteral(
            "Appointment name already in use. Please select another appointment name.");
    else if (!appt.SMSReminder)
        return true;
    else if (appt.Recipients.empty())
        message = QStringLiteral("Please select at least one valid recipient!");
    else if (!appt.IsFirstSMS && !appt.IsSecondSMS && !appt.IsThirdSMS)
        message = QStringLiteral("Please select at least one SMS reminder date!");
    else {
        // Indexed with k, so each reminder's message names its position.
        static const char *const Ordinals[] = {"1st", "2nd", "3rd"};
        // Disabled reminders are skipped; the first enabled one with a problem sets the message
        // and ends the check.
        for (size_t k = 0; k < ApptReminders.size(); ++k) {
            const CApptReminderFields &fields = ApptReminders[k];
            if (!(appt.*fields.IsSMS))
                continue;
            // The unit and message-type selections are checked per reminder, at the same index k.
            if (!selections.unit[k])
                message = QStringLiteral("Please select a valid SMS reminder date type!");
            else if (!selections.messageType[k])
                message = QStringLiteral("Please select a valid message type!");
            else if ((appt.*fields.Message).isEmpty())
                message = QStringLiteral("Message content for %1 SMS reminder cannot be empty!")
                              .arg(QLatin1String(Ordinals[k]));
            else
                continue;
            return false;
        }
        return true;
    }
    return false;
}

} // namespace vexa::ui
