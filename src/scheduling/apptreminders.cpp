// The reminder worker of the appointment book manager and the replies people send back.
#include "apptbkmanager.h"

#include "apptdue.h"
#include "apptresponseset.h"
#include "notsubscribedlog.h"
#include "scheduler.h"
#include "tablehelpers.h"

#include "core/debugtool.h"
#include "core/resourcehandler.h"
#include "eim/eimanager.h"
#include "eim/interfaceroute.h"
#include "eim/recipientnumbers.h"
#include "platform/clock.h"

#include <algorithm>

namespace {

// Fills message tags 7 to 9 with the appointment's date, start time and name, when the scheduler's
// template editor is there to give the tags' texts.
void ReplaceApptTags(QString &message, const CApptItem &appt)
{
    CScheduler *scheduler = CResourceHandler::GetInstance()->GetScheduler();
    const CTemplateEditor *editor = scheduler ? scheduler->GetTemplateEditor() : nullptr;
    if (!editor)
        return;
    const QString values[] = {
        QStringLiteral("%1/%2/%3").arg(appt.ApptDay).arg(appt.ApptMonth).arg(appt.ApptYr),
        QString::asprintf("%02d:%02d", appt.StartHour, appt.StartMinute),
        appt.ApptName,
    };
    const int tags[] = {MsgTagID::ApptDate, MsgTagID::ApptTime, MsgTagID::ApptName};
    for (size_t i = 0; i < std::size(tags); ++i) {
        QString tag;
        editor->GetMsgTag(tags[i], tag);
        CTemplateEditor::ReplaceMsgTag(message, tag, values[i], 0);
    }
}

auto WithApptID(int apptID)
{
    return [apptID](const CApptItem &appt) { return appt.ApptID == apptID; };
}

} // namespace

void CApptBkManager::ProcessReminders()
{
    // One reading of the clock per pass, so every appointment is judged at the same moment.
    const QDateTime now = vexa::platform::Clock::Now();
    std::vector<RefusedJob> refused;
    {
        // Sending writes the job and the reminder's status through the database: the database
        // lock comes before the appointment lock, as for every edit, so no edit comes between
        // the walk and the statuses it writes.
        auto databaseLock = CResourceHandler::GetInstance()->LockDatabase();
        std::lock_guard apptLock(m_apptLock);
        for (CApptItem &appt : m_appts)
            if (ApptAwaitsReminder(appt, now))
                CheckAndSendReminder(appt, now, refused);
    }
    TellRefusedForGood(QStringLiteral("Appointment Book Manager"), refused);
}

int CApptBkManager::CheckAndSendReminder(CApptItem &appt, const QDateTime &now,
                                         std::vector<RefusedJob> &refused) const
{
    const int k = DueReminder(appt, now);
    if (k < 0)
        return 0;
    const CApptReminderFields &reminder = ApptReminders[size_t(k)];
    CResourceHandler *handler = CResourceHandler::GetInstance();

    JOB_HEADER header;
    header.InterfaceName = RouteInterfaceName(handler->GetMode(), appt.*reminder.DCS);
    header.SubmitTime = now;
    header.JobType = SMSJobType;
    header.IgnoreDNC = handler->GetIgnoreDNCApptBk();
    header.Origin = AppointmentOrigin;
    header.SenderID = appt.SenderID;

    SMS_JOB body;
    body.Message = appt.*reminder.Message;
    body.DCS = appt.*reminder.DCS;
    body.Priority = appt.Priority == CApptItem::High || appt.Priority == CApptItem::VeryHigh
                        ? HighPriority
                        : NormalPriority;
    const bool anySent = appt.FirstSMSStatus == CApptItem::Sent
                         || appt.SecondSMSStatus == CApptItem::Sent
                         || appt.ThirdSMSStatus == CApptItem::Sent;
    body.Numbers = ApplyReminderPolicy(
        m_sendSubsequentReminder, RecipientJobNumbers(appt.Recipients), appt.Responses, anySent);

    // Nothing changes: the same reminder is tried again next pass, the later ones wait behind it.
    if (body.Numbers.isEmpty() || !handler->IsEIManagerStarted())
        return 0;
    ReplaceApptTags(body.Message, appt);
    // The reminder counts as sent only in the write that hands its job over; a refused job or a
    // failed write leaves it pending, to be tried again at the next pass. A job no interface of
    // this program can take would be refused at every pass until the appointment: the reminder
    // is taken in the write that records its numbers as failed, and the shop is told.
    CApptItem sent = appt;
    sent.*reminder.SMSStatus = CApptItem::Sent;
    const APPT_UPDATE update{appt.ApptID, sent.FirstSMSStatus, sent.SecondSMSStatus,
                             sent.ThirdSMSStatus};
    QString error;
    bool submitted = false; // not when another program sharing the database took it first
    const int code = SubmitAndRecord(
        LockName(),
        [&] {
            submitted = true;
            return handler->GetEIManager()->SubmitJob(header, body);
        },
        [&] {
            submitted = false; // a retried write starts again
            return CApptSet(SchedulingSource()).TakeReminder(update, k);
        },
        DatabaseFailed, &error, RefusalForGood::Done);
    if (RefusedForGood(code)) {
        refused.push_back(
            {QStringLiteral("Reminder %1 of appointment \"%2\"").arg(k + 1).arg(appt.ApptName),
             header.InterfaceName});
    } else if (code != 0) {
        handler->Log(CDebugTool::Attention,
                     code == DatabaseFailed
                         ? QStringLiteral("Appointment Book Manager: a reminder of appointment %1 "
                                          "was not sent; its status could not be saved: %2")
                               .arg(appt.ApptID)
                               .arg(error)
                         : QStringLiteral("Appointment Book Manager: a reminder of appointment %1 "
                                          "was not sent; the external interface manager refused "
                                          "it (code %2)")
                               .arg(appt.ApptID)
                               .arg(code));
        return 0;
    } else if (submitted) {
        LogNotSubscribed(QStringLiteral("Appointment \"%1\"").arg(appt.ApptName), body.Numbers,
                         header.IgnoreDNC);
    }
    appt.*reminder.SMSStatus = CApptItem::Sent;
    return 1;
}

int CApptBkManager::StoreResponses(const CApptResponseItem &response,
                                   const std::vector<int> &apptIDs)
{
    auto databaseLock = CResourceHandler::GetInstance()->LockDatabase();
    // Only appointments that exist get a row: a row kept for a deleted appointment would be
    // attached, after a restart, to a new appointment given the same ApptID.
    std::vector<int> known;
    {
        std::lock_guard apptLock(m_apptLock);
        for (const int apptID : apptIDs)
            if (std::any_of(m_appts.begin(), m_appts.end(), WithApptID(apptID)))
                known.push_back(apptID);
    }
    const CApptResponseSet responseSet(SchedulingSource());
    if (!WriteAll(QStringLiteral("storing a reply from %1").arg(response.SenderNumber), [&] {
            return ForEach(known, [&](int apptID) { return responseSet.Store(apptID, response); });
        }))
        return DatabaseFailed;

    std::lock_guard apptLock(m_apptLock);
    for (const int apptID : known) {
        const auto appt = std::find_if(m_appts.begin(), m_appts.end(), WithApptID(apptID));
        if (appt == m_appts.end())
            continue;
        const auto same = FindResponse(appt->Responses, response.SenderNumber);
        if (same == appt->Responses.end()) {
            appt->Responses.push_back(response);
        } else {
            same->Response = response.Response;
            same->RcvDate = response.RcvDate;
        }
    }
    return Ok;
}
