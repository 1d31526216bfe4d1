// The outbox thread's send cycle of the PDU-mode driver.
#include "core/debugtool.h"
#include "messageparts.h"
#include "wcpdugsmterminal.h"

#include <thread>

using vexa::platform::StopEvent;

int CWcPDUGSMTerminal::CheckOutBox()
{
    return SendQueue(m_outBox, m_outBoxWorkCount, m_trafficLock, m_traffic, false);
}

int CWcPDUGSMTerminal::SendSysMessages()
{
    return SendQueue(m_sysOutBox, m_sysOutBoxWorkCount, m_sysTrafficLock, m_sysTraffic, true);
}

int CWcPDUGSMTerminal::SendQueue(CMailBox<SMS_ITEM> &box, std::atomic<int> &workCount,
                                 std::mutex &trafficLock, QStringList &traffic, bool system)
{
    const StopEvent &stop = m_outboxThread.StopSignal();
    const std::vector<SMS_ITEM> work = box.TakeAll();
    workCount = int(work.size());
    {
        std::lock_guard lock(trafficLock);
        traffic.clear();
        AppendNumbers(traffic, work);
    }
    if (!system && SendSysMessages() == 1)
        return 1;
    const bool server = m_services.serverMode && m_services.serverMode();
    for (size_t i = 0; i < work.size(); ++i) {
        const SMS_ITEM &item = work[i];
        for (qsizetype n = 0; n < item.Numbers.size(); ++n) {
            const QString &number = item.Numbers[n];
            {
                std::lock_guard lock(trafficLock);
                traffic = item.Numbers.mid(n);
                AppendNumbers(traffic, work, i + 1);
            }
            if (!WaitForGate(m_pauseGate, stop))
                return 1;
            // The forbidden period is looked at before every recipient, so sending stops when it
            // begins rather than at the next periodic check.
            while ((m_services.sendingHeld && m_services.sendingHeld()) || !m_sendWindow.IsSet())
                if (stop.Wait(m_services.timings.outboxPeriod))
                    return 1;
            if (!system && SendSysMessages() == 1)
                return 1;
            if (item.IgnoreDNC != 1 && m_services.contacts) {
                long userID = 0;
                if (m_services.contacts->FindUserIDByMobile(userID, number)
                    && !m_services.contacts->IsSMSSubscribed(userID))
                    continue;
            }
            bool success = true;
            if (SendToRecipient(item, number, success) == 1)
                return 1;
            if (server && m_services.reportSendResult && item.JobID != 0
                && !item.Requester.isEmpty())
                m_services.reportSendResult(item, success);
        }
    }
    workCount = 0;
    return 0;
}

int CWcPDUGSMTerminal::SendToRecipient(const SMS_ITEM &item, const QString &number, bool &success)
{
    QString text = item.Message;
    PersonalizeMessage(text, number);
    const bool concat = m_services.supportConcat && m_services.supportConcat();
    const int retries = m_services.numOfRetry ? m_services.numOfRetry() : 0;
    const int maxPerGroup = m_services.totalSubMsg ? m_services.totalSubMsg() : 1;
    const QStringList parts = vexa::modem::SplitIntoParts(text, item.DCS, concat);
    int budget = retries;
    qsizetype next = 0;
    for (const int groupSize : vexa::modem::GroupSizes(int(parts.size()), maxPerGroup)) {
        for (int sequence = 1; sequence <= groupSize; ++sequence) {
            const QString &part = parts[next++];
            for (;;) {
                const int sent = SendPart(part, number, char(item.DCS), groupSize,
                                          m_concatReference, sequence);
                if (sent < 0)
                    return 1;
                if (m_services.addTransaction)
                    m_services.addTransaction(
                        {item.JobID, 0, part, number, sent, m_imsi, QDateTime()});
                if (sent == 1) {
                    if (m_services.addSentCount)
                        m_services.addSentCount(m_imsi);
                    budget = retries;
                    break;
                }
                if (budget > 0) {
                    --budget;
                    continue;
                }
                budget = retries;
                success = false;
                break;
            }
        }
        ++m_concatReference; // wraps from 255 to 0
    }
    return 0;
}

int CWcPDUGSMTerminal::SendPart(const QString &part, const QString &number, char coding, int total,
                                unsigned char reference, int sequence)
{
    if (!PackSMS(part, number, coding, total, reference, sequence))
        return 0;
    const StopEvent &stop = m_outboxThread.StopSignal();
    const GSMTerminalTimings &t = m_services.timings;
    std::lock_guard lock(m_portLock);
    const auto confirmation = m_decoder.SendConfirmation();
    if (confirmation)
        confirmation->Reset(); // a reply that came too late for the last send confirms nothing
    Send(m_encoder.GetCommand(), true);
    int sent = 0;
    for (int wait = 0; wait < t.confirmationWaits; ++wait) {
        if (confirmation) {
            if (const auto verdict = confirmation->Wait(t.confirmationWait)) {
                // A refusal ends the wait at once: the modem will not confirm this send.
                sent = *verdict == vexa::modem::CSendConfirmation::Confirmed;
                break;
            }
        }
        if (stop.IsSet())
            return -1;
    }
    std::this_thread::sleep_for(t.afterSend);
    return sent;
}

int CWcPDUGSMTerminal::PackSMS(const QString &text, const QString &number, char coding, int total,
                               unsigned char reference, int sequence)
{
    return m_encoder.GetSendCommand(text, number, coding, total, reference, sequence);
}

void CWcPDUGSMTerminal::PersonalizeMessage(QString &text, const QString &number) const
{
    // The name and number tags come from the template editor, which this program does not have
    // yet; the address-book field tags are filled now.
    if (!m_services.contacts)
        return;
    long userID = 0;
    if (!m_services.contacts->FindUserIDByMobile(userID, number))
        return;
    if (text.contains("<<"))
        m_services.contacts->ReplaceContactTags(text, userID);
}
