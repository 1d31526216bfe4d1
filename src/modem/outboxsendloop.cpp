// The outbox thread's send cycle of the PDU-mode driver.
//
// Every part leaves a transaction row per try, and every failed row a log line saying why. A part
// is tried again only when it surely never went out: refused for now (after 30 s, 2 min, 10 min,
// ...), or held back because the modem line was not ready (then it waits for the modem and leaves
// no row). A part the modem took without saying so is never sent again by itself.
#include "codec/smslength.h"
#include "core/debugtool.h"
#include "eim/jobs.h"
#include "eim/sendqueue.h"
#include "messageparts.h"
#include "platform/clock.h"
#include "platform/sendpermit.h"
#include "refusals.h"
#include "scheduling/template.h"
#include "textmodereplies.h"
#include "wcpdugsmterminal.h"

#include <QRegularExpression>

using vexa::modem::AtResult;
using vexa::modem::FinalResult;
using vexa::platform::StopEvent;

namespace {

QString Which(const PendingSend &send, int part)
{
    return QString("SMS part %1/%2 to %3").arg(part + 1).arg(send.parts.size()).arg(send.Number());
}

} // namespace

int CWcPDUGSMTerminal::CheckOutBox()
{
    return SendQueue(m_outBox, m_trafficLock, m_traffic, false);
}

int CWcPDUGSMTerminal::SendSysMessages()
{
    return SendQueue(m_sysOutBox, m_sysTrafficLock, m_sysTraffic, true);
}

bool CWcPDUGSMTerminal::ReadyForRecipient(bool system)
{
    const StopEvent &stop = m_outboxThread.StopSignal();
    if (!WaitForGate(m_pauseGate, stop))
        return false;
    // The forbidden period is looked at before every recipient, so sending stops when it begins
    // rather than at the next periodic check.
    while ((m_services.sendingHeld && m_services.sendingHeld()) || !m_sendWindow.IsSet())
        if (stop.Wait(m_services.timings.outboxPeriod))
            return false;
    return system || SendSysMessages() != 1;
}

int CWcPDUGSMTerminal::SendQueue(CMailBox<SMS_ITEM> &box, std::mutex &trafficLock,
                                 QStringList &traffic, bool system)
{
    // Until the cycle ends its items count as queued for GetQueuedItems and GetPendingCount too.
    const std::vector<SMS_ITEM> work = TakeQueued(box, system, trafficLock, traffic);
    const std::unique_ptr<void, std::function<void(void *)>> taken(
        this, [this, system](void *) { ForgetTaken(system); });
    // What is not sent yet goes back to the box: the next cycle takes it, or the close fails
    // it with a row when the thread was told to stop. The entries taken and not begun wait in
    // the queue again, in the write of the rows.
    const auto giveBack = [&](size_t i, qsizetype n) {
        GiveBackTaken();
        Commit();
        PutBack(box, work, i, n);
        ForgetTaken(system);
        std::lock_guard lock(trafficLock);
        traffic.clear();
    };
    if (!system && SendSysMessages() == 1) {
        giveBack(0, 0);
        return 1;
    }
    if (const int deferred = SendDeferred(system)) {
        giveBack(0, 0);
        return deferred > 0 ? 1 : 0;
    }
    const bool server = m_services.serverMode && m_services.serverMode();
    for (size_t i = 0; i < work.size(); ++i) {
        const SMS_ITEM &item = work[i];
        bool codingLogged = false;
        for (qsizetype n = 0; n < item.Numbers.size(); ++n) {
            const QString &number = item.Numbers[n];
            {
                std::lock_guard lock(trafficLock);
                traffic = item.Numbers.mid(n);
                AppendNumbers(traffic, work, i + 1);
            }
            if (!ReadyForRecipient(system)) {
                giveBack(i, n);
                return 1;
            }
            if (item.IgnoreDNC != 1 && m_services.contacts) {
                long userID = 0;
                if (m_services.contacts->FindUserIDByMobile(userID, number)
                    && !m_services.contacts->IsSMSSubscribed(userID)) {
                    if (item.QueueID != 0) {
                        m_takenAhead.erase(item.QueueID);
                        m_unsettledWork.push_back(CSendQueue::Removal(item.QueueID));
                    }
                    continue;
                }
            }
            if (!TakeOnModem(work, i)) {
                // The queue cannot say the modem took it: nothing goes out until it can.
                giveBack(i, n);
                return 0;
            }
            if (item.QueueID != 0 && !Holds(item.QueueID)) {
                TakenElsewhere(number);
                continue;
            }
            PendingSend send = Prepare(item, number, codingLogged);
            const SendProgress progress = Continue(send);
            Settle(send, progress);
            switch (progress) {
            case SendProgress::Elsewhere:
                TakenElsewhere(number);
                break;
            case SendProgress::Stopped:
                if (!send.Finished())
                    Defer(std::move(send), true);
                giveBack(i, n + 1);
                return 1;
            case SendProgress::Waiting:
                // The modem cannot take it now: this recipient and the rest of the batch wait.
                Defer(std::move(send), true);
                giveBack(i, n + 1);
                return 0;
            case SendProgress::Deferred:
                Defer(std::move(send), false);
                break;
            case SendProgress::Done:
                Finish(send, server);
                break;
            }
        }
    }
    // The rows of the cycle go in one commit; a cycle that found nothing to send (the system
    // outbox's turn before each recipient) leaves the rows gathered so far to their own cycle.
    if (!work.empty())
        Commit();
    return 0;
}

int CWcPDUGSMTerminal::SendDeferred(bool system)
{
    // The due ones are taken out first: the system outbox's turn before each of them may defer
    // recipients of its own meanwhile.
    std::vector<PendingSend> due;
    const QDateTime now = vexa::platform::Clock::Now();
    for (auto it = m_deferred.begin(); it != m_deferred.end();) {
        const bool mine = (it->item.Priority == HighPriority) == system;
        if (mine && (!it->due.isValid() || it->due <= now)) {
            due.push_back(std::move(*it));
            it = m_deferred.erase(it);
        } else {
            ++it;
        }
    }
    if (due.empty())
        return 0;
    m_deferredInFlight += int(due.size());
    const bool server = m_services.serverMode && m_services.serverMode();
    int result = 0;
    size_t k = 0;
    for (; k < due.size(); ++k) {
        if (!ReadyForRecipient(system)) {
            result = 1;
            break;
        }
        const SendProgress progress = Continue(due[k]);
        Settle(due[k], progress);
        if (progress == SendProgress::Elsewhere) {
            TakenElsewhere(due[k].Number());
            --m_deferredInFlight;
            continue;
        }
        if (progress == SendProgress::Stopped || progress == SendProgress::Waiting) {
            result = progress == SendProgress::Stopped ? 1 : -1;
            break;
        }
        --m_deferredInFlight;
        if (progress == SendProgress::Deferred)
            m_deferred.push_back(std::move(due[k]));
        else
            Finish(due[k], server);
    }
    // What was not finished goes back to the front, in its order.
    m_deferred.insert(m_deferred.begin(), std::make_move_iterator(due.begin() + qsizetype(k)),
                      std::make_move_iterator(due.end()));
    m_deferredInFlight -= int(due.size() - k);
    UpdateDeferredView();
    Commit();
    return result;
}

PendingSend CWcPDUGSMTerminal::Prepare(const SMS_ITEM &item, const QString &number,
                                       bool &codingLogged)
{
    PendingSend send;
    send.item = item;
    send.item.Numbers = QStringList{number};
    QString text = item.Message;
    // A family that fills the tags of each part cuts the text as queued.
    if (m_profile.personalising == ModemProfile::Personalising::BeforeSplitting)
        PersonalizeMessage(text, number);
    if (!m_profile.splits) {
        // One message of any length, in the coding it was queued with.
        send.coding = char(item.DCS);
        send.parts = QStringList{text};
        send.groups = {1};
        return send;
    }
    send.coding = char(vexa::smscodec::EffectiveCoding(text, item.DCS));
    if (send.coding != char(item.DCS) && !codingLogged) {
        codingLogged = true;
        Log(CDebugTool::Note, QString("SMS to %1 holds characters outside the GSM alphabet: sent "
                                      "as Unicode")
                                  .arg(number));
    }
    const bool concat = m_services.supportConcat && m_services.supportConcat();
    const int maxPerGroup = m_services.totalSubMsg ? m_services.totalSubMsg() : 1;
    send.parts = vexa::modem::SplitIntoParts(text, send.coding, concat);
    send.groups = vexa::modem::GroupSizes(int(send.parts.size()), maxPerGroup);
    send.ResumeFromItem();
    return send;
}

CWcPDUGSMTerminal::SendProgress CWcPDUGSMTerminal::Continue(PendingSend &send)
{
    const int numOfRetry = m_services.numOfRetry ? m_services.numOfRetry() : 0;
    const int retries = vexa::modem::TemporaryRetries(numOfRetry);
    while (!send.Finished()) {
        // Where the part stands in its group; a group takes its reference with its first part.
        int sequence = 0;
        const int group = send.GroupOf(send.next, sequence);
        if (int(send.references.size()) <= group)
            send.references.push_back(m_concatReference++); // wraps from 255 to 0
        const int part = send.next;
        // Asked right before the modem gets it: a take may have waited on the database for
        // longer than this program knows its database's lock to be its own. A queued send's
        // entry is marked begun here, which asks the same and, on a server, the server too.
        if (send.item.QueueID != 0 && !m_onModem.contains(send.item.QueueID)) {
            if (const std::optional<SendProgress> notBegun = Begin(send, part))
                return *notBegun;
        } else if (!vexa::platform::SendPermit::Granted()) {
            Log(CDebugTool::Attention,
                Which(send, part) + " waits: this program may not send now (its main database's "
                                    "lock is not known to be its own)");
            return SendProgress::Waiting;
        }
        FinalResult refusal;
        const PartOutcome outcome
            = SendPart(send.parts[part], send.Number(), send.coding, send.groups[size_t(group)],
                       quint8(send.references[size_t(group)]), sequence, refusal);
        switch (outcome) {
        case PartOutcome::Stopped:
            return SendProgress::Stopped;
        case PartOutcome::Unknown:
            Unanswered(send, part,
                       " unknown: written, but still unconfirmed when the program "
                       "stopped; it may have gone out");
            return SendProgress::Stopped;
        case PartOutcome::NotWritten:
            Log(CDebugTool::Note, Which(send, part) + " waits: the modem line is not ready");
            return SendProgress::Waiting;
        case PartOutcome::Sent:
            Record(send, part, 1, QString());
            if (m_services.addSentCount)
                m_services.addSentCount(m_imsi);
            send.retries = 0;
            ++send.next;
            break;
        case PartOutcome::Unconfirmed:
            Unanswered(send, part,
                       " is unconfirmed: written, but the modem never answered; not "
                       "sent again by itself");
            break;
        case PartOutcome::NotBuilt: {
            static const QRegularExpression validNumber("^\\+?[0-9]{3,20}$");
            const QString why = !m_notBuilt.isEmpty() ? m_notBuilt
                                : validNumber.match(send.Number()).hasMatch()
                                    ? "the text does not fit one SMS"
                                    : "the number is not valid";
            Log(CDebugTool::Attention, Which(send, part) + " failed: " + why);
            Record(send, part, 0, why);
            FailRest(send, part + 1, why);
            return SendProgress::Done;
        }
        case PartOutcome::Refused: {
            const vexa::modem::Refusal kind = m_services.refusals.Classify(refusal);
            if (kind == vexa::modem::Refusal::Permanent) {
                Log(CDebugTool::Attention, Which(send, part) + " failed: refused for good ("
                                               + vexa::modem::FinalLine(refusal) + ")");
                Record(send, part, 0, vexa::modem::RefusalReason(refusal));
                FailRest(send, part + 1, "refused for good");
                return SendProgress::Done;
            }
            if (++send.retries > retries) {
                Log(CDebugTool::Attention,
                    Which(send, part)
                        + QString(" failed: still refused after %1 tries (%2)")
                              .arg(send.retries)
                              .arg(vexa::modem::FinalLine(refusal)));
                Record(send, part, 0, vexa::modem::RefusalReason(refusal));
                if (!StartAgainElsewhere(send, part))
                    FailRest(send, part + 1, "refused");
                return SendProgress::Done;
            }
            const auto delay = vexa::modem::RetryDelay(send.retries);
            send.due = vexa::platform::Clock::Now().addSecs(delay.count());
            Log(CDebugTool::Attention,
                Which(send, part)
                    + QString(" refused for now (%1): tried again in %2 s, retry %3 of %4")
                          .arg(vexa::modem::FinalLine(refusal))
                          .arg(delay.count())
                          .arg(send.retries)
                          .arg(retries));
            Record(send, part, 0, vexa::modem::RefusalReason(refusal));
            return SendProgress::Deferred;
        }
        }
    }
    return SendProgress::Done;
}

void CWcPDUGSMTerminal::Unanswered(PendingSend &send, int part, const QString &what)
{
    Log(CDebugTool::Attention, Which(send, part) + what);
    Record(send, part, 0, QStringLiteral("unconfirmed"));
    send.success = false;
    send.unconfirmed = true;
    send.retries = 0;
    ++send.next;
}

bool CWcPDUGSMTerminal::StartAgainElsewhere(PendingSend &send, int part)
{
    if (part == 0 || !send.item.StartedAgainFrom.isEmpty() || !m_services.sendElsewhere)
        return false;
    SMS_ITEM whole = send.item;
    whole.PartsSent = 0;
    whole.ConcatReference = -1;
    whole.Refusals = 0;
    whole.StartedAgainFrom = m_imsi;
    // Handed on before its row is written: the entry's reset, written with the row, leaves alone
    // an entry the other SIM has taken meanwhile.
    if (!m_services.sendElsewhere(whole, m_imsi))
        return false;
    const QString begun = vexa::modem::BegunFrom(m_imsi, part);
    const QString why
        = QString("still refused part %1 after %2 tries").arg(part + 1).arg(send.retries);
    Log(CDebugTool::Attention, QString("SMS to %1 is sent again whole as a new message: %2, %3")
                                   .arg(send.Number(), begun, why));
    GSM_TRANSACTION row{send.item.JobID, 0,          send.item.Message, send.Number(), 0,
                        m_imsi,          QDateTime()};
    row.Reason = vexa::modem::NotFinishedReason(begun, why);
    Keep(send, std::move(row));
    send.handedOn = true;
    send.next = int(send.parts.size());
    return true;
}

void CWcPDUGSMTerminal::FailRest(PendingSend &send, int from, const QString &why)
{
    send.success = false;
    send.unconfirmed = false; // a part surely did not go
    for (int part = from; part < int(send.parts.size()); ++part) {
        Log(CDebugTool::Attention,
            Which(send, part)
                + QString(" not sent: part %1 %2, so the message stops there").arg(from).arg(why));
        Record(send, part, 0, why);
    }
    send.next = int(send.parts.size());
}

void CWcPDUGSMTerminal::Record(const PendingSend &send, int part, int success,
                               const QString &reason)
{
    GSM_TRANSACTION row{send.item.JobID, 0,      send.parts[part], send.Number(),
                        success,         m_imsi, QDateTime()};
    row.Reason = reason;
    Keep(send, std::move(row));
}

void CWcPDUGSMTerminal::Keep(const PendingSend &send, GSM_TRANSACTION row)
{
    // A queued send's rows wait for the commit that settles its entry with them, each written
    // only while the entry is still this program's to record.
    if (send.item.QueueID != 0) {
        row.claim = CSendQueue::Claiming(send.item.QueueID);
        m_unsettled.push_back(std::move(row));
        m_unsettledIDs.push_back(send.item.QueueID);
    } else if (m_services.addTransaction) {
        m_services.addTransaction(row);
    }
}

void CWcPDUGSMTerminal::Settle(const PendingSend &send, SendProgress progress)
{
    const qint64 id = send.item.QueueID;
    if (id == 0)
        return;
    std::function<vexa::platform::SqlResult()> work;
    if (send.handedOn) {
        // Another SIM sends it whole from its first part; the entry forgets this SIM.
        work = [id, imsi = m_imsi] { return CSendQueue::StartAgain(id, imsi); };
    } else if (send.Finished()) {
        work = CSendQueue::Removal(id);
    } else if (progress == SendProgress::Deferred
               || (progress == SendProgress::Waiting && m_onModem.contains(id))) {
        // Refused for now, or never written (the line was not ready, or sending may not go on),
        // so that part surely did not go: it waits for its next try, also over a restart, which
        // sends the parts not yet sent and none of the others.
        const int retries = send.retries;
        const QDateTime due = send.due;
        const int partsSent = send.next;
        const int reference = send.BegunReference();
        work = [id, retries, due, partsSent, reference] {
            return CSendQueue::Reschedule(id, retries, due, partsSent, reference);
        };
    } else {
        return; // still on the modem, not begun, or another program's
    }
    m_onModem.erase(id);
    WithLastRow(id, std::move(work));
}

void CWcPDUGSMTerminal::WithLastRow(qint64 queueID, std::function<vexa::platform::SqlResult()> work)
{
    // With the send's last row when it has one, so the row and the work go together.
    if (!m_unsettled.empty() && m_unsettledIDs.back() == queueID) {
        GSM_TRANSACTION &row = m_unsettled.back();
        if (row.alongside) {
            auto before = std::move(row.alongside);
            row.alongside = [before, work] {
                vexa::platform::SqlResult done = before();
                return done ? work() : done;
            };
        } else {
            row.alongside = std::move(work);
        }
    } else {
        m_unsettledWork.push_back(std::move(work));
    }
}

bool CWcPDUGSMTerminal::Commit()
{
    if (m_unsettled.empty() && m_unsettledWork.empty())
        return true;
    std::vector<std::function<vexa::platform::SqlResult()>> work
        = std::exchange(m_unsettledWork, {});
    const std::vector<GSM_TRANSACTION> rows = std::exchange(m_unsettled, {});
    m_unsettledIDs.clear();
    if (!m_services.commitSends) {
        for (const GSM_TRANSACTION &row : rows)
            if (m_services.addTransaction)
                m_services.addTransaction(row);
        return true;
    }
    std::function<vexa::platform::SqlResult()> extra;
    if (!work.empty())
        extra = [work]() {
            vexa::platform::SqlResult done{true, {}, 0, false};
            for (const auto &step : work)
                if (!(done = step()))
                    break;
            return done;
        };
    return m_services.commitSends(rows, extra);
}

bool CWcPDUGSMTerminal::WriteTake(const std::vector<qint64> &ids, CSendQueue::State state,
                                  std::vector<qint64> &changed, QString &why)
{
    // Without a queue to write (tests of the loop alone) every entry counts as changed.
    changed = ids;
    if (!m_services.commitSends)
        return true;
    // A write of its own: a take the database refuses leaves the rows to their own commit.
    const QString imsi = m_imsi;
    why = QStringLiteral("the send queue cannot be written");
    return m_services.commitSends({}, [&ids, state, imsi, &changed, &why] {
        const vexa::platform::SqlResult done = state == CSendQueue::Taken
                                                   ? CSendQueue::Take(ids, imsi, &changed)
                                                   : CSendQueue::MarkOnModem(ids, imsi, &changed);
        if (!done)
            why = done.error;
        return done;
    });
}

std::optional<CWcPDUGSMTerminal::SendProgress> CWcPDUGSMTerminal::Begin(const PendingSend &send,
                                                                        int part)
{
    const qint64 id = send.item.QueueID;
    std::vector<qint64> begun;
    QString why;
    if (!WriteTake({id}, CSendQueue::OnModem, begun, why)) {
        Log(CDebugTool::Attention, Which(send, part) + " waits: " + why);
        return SendProgress::Waiting;
    }
    m_takenAhead.erase(id);
    if (begun.empty())
        return SendProgress::Elsewhere;
    m_onModem.insert(id);
    return std::nullopt;
}

void CWcPDUGSMTerminal::GiveBackTaken()
{
    if (m_takenAhead.empty())
        return;
    std::vector<qint64> ids(m_takenAhead.begin(), m_takenAhead.end());
    m_takenAhead.clear();
    m_unsettledWork.push_back([ids] { return CSendQueue::GiveBack(ids); });
}

void CWcPDUGSMTerminal::TakenElsewhere(const QString &number)
{
    Log(CDebugTool::Attention, QString("SMS to %1 is not sent from here: another Vexa program on "
                                       "this database has taken it")
                                   .arg(number));
}

bool CWcPDUGSMTerminal::TakeOnModem(const std::vector<SMS_ITEM> &work, size_t i)
{
    const qint64 id = work[i].QueueID;
    if (id == 0 || Holds(id))
        return true;
    // Entries are taken a few at a time, the rows of the sends before going first: as many as
    // this modem sends in a short while at its pace of late, so a fast modem is not held by the
    // disk and a slow one takes one at a time. Each is marked begun only right before it goes;
    // those taken and not begun wait again when this program cannot go on with them.
    const auto now = std::chrono::steady_clock::now();
    if (m_lastTake != std::chrono::steady_clock::time_point{}) {
        const auto perSms = (now - m_lastTake) / std::max(1, m_takeChunk);
        m_takeChunk = perSms.count() <= 0
                          ? MaxTakeChunk
                          : int(std::clamp<qint64>(qint64(TakeWindow / perSms), 1, MaxTakeChunk));
    }
    m_lastTake = now;
    std::vector<qint64> ids;
    for (size_t k = i; k < work.size() && int(ids.size()) < m_takeChunk; ++k)
        if (work[k].QueueID != 0 && !Holds(work[k].QueueID))
            ids.push_back(work[k].QueueID);
    if (!Commit())
        return false;
    std::vector<qint64> taken;
    QString why;
    if (!WriteTake(ids, CSendQueue::Taken, taken, why)) {
        Log(CDebugTool::Attention,
            QString("SMS to %1 waits: %2").arg(work[i].Numbers.value(0), why));
        return false;
    }
    m_takenAhead.insert(taken.begin(), taken.end());
    return true;
}

void CWcPDUGSMTerminal::Finish(const PendingSend &send, bool server)
{
    // A text handed on has its result from the SIM that sends it now.
    if (!server || !m_services.reportSendResult || send.item.JobID == 0
        || send.item.Requester.isEmpty() || send.handedOn)
        return;
    // A queued send's result for its agent is held by the commit of its row.
    std::function<vexa::platform::SqlResult()> report
        = [hold = m_services.reportSendResult, item = send.item, success = send.success,
           unconfirmed = send.unconfirmed] { return hold(item, success, unconfirmed); };
    if (send.item.QueueID != 0 && m_services.commitSends)
        WithLastRow(send.item.QueueID, std::move(report));
    else
        report();
}

void CWcPDUGSMTerminal::PutBack(CMailBox<SMS_ITEM> &box, const std::vector<SMS_ITEM> &work,
                                size_t i, qsizetype n)
{
    std::vector<SMS_ITEM> rest;
    for (size_t k = i; k < work.size(); ++k) {
        SMS_ITEM item = work[k];
        if (k == i)
            item.Numbers = item.Numbers.mid(n);
        if (!item.Numbers.isEmpty())
            rest.push_back(std::move(item));
    }
    box.WithLock([&rest](std::vector<SMS_ITEM> &items) {
        items.insert(items.begin(), rest.begin(), rest.end());
    });
}

void CWcPDUGSMTerminal::Defer(PendingSend send, bool front)
{
    if (front)
        m_deferred.insert(m_deferred.begin(), std::move(send));
    else
        m_deferred.push_back(std::move(send));
    UpdateDeferredView();
}

std::chrono::milliseconds CWcPDUGSMTerminal::NextSendWait()
{
    using std::chrono::milliseconds;
    const milliseconds period = m_services.timings.outboxPeriod;
    if (!m_working) {
        std::lock_guard lock(m_recoveryLock);
        return m_nextReopen.isValid()
                   ? milliseconds(vexa::platform::Clock::MSecsUntil(m_nextReopen))
                   : period;
    }
    // Given back because the line was not ready: tried again after a period.
    if (m_outBox.GetCount() > 0 || m_sysOutBox.GetCount() > 0)
        return period;
    milliseconds wait = vexa::platform::WorkerThread::Forever;
    for (const PendingSend &send : m_deferred)
        wait = std::min(wait, send.due.isValid()
                                  ? milliseconds(vexa::platform::Clock::MSecsUntil(send.due))
                                  : period);
    return wait;
}

void CWcPDUGSMTerminal::FailUnsent()
{
    // A queued SMS stays in the send queue and goes out at the next start; one a modem had taken
    // but never written goes back to waiting. Only what lives in memory alone fails here.
    const QString why = "the program stopped before it went out";
    // Taken by the modem, yet the part due next never reached it: back to waiting, with the
    // parts sent before it counted.
    struct Untouched
    {
        qint64 id;
        int partsSent;
        int reference;
        int refusals;
    };
    std::vector<Untouched> untouched;
    for (PendingSend &send : std::exchange(m_deferred, {})) {
        if (send.item.QueueID != 0) {
            if (m_onModem.contains(send.item.QueueID))
                untouched.push_back(
                    {send.item.QueueID, send.next, send.BegunReference(), send.retries});
            continue;
        }
        for (int part = send.next; part < int(send.parts.size()); ++part) {
            Log(CDebugTool::Attention, Which(send, part) + " not sent: " + why);
            Record(send, part, 0, why);
        }
    }
    m_deferredInFlight = 0;
    UpdateDeferredView();
    int kept = 0;
    for (CMailBox<SMS_ITEM> *box : {&m_sysOutBox, &m_outBox})
        for (const SMS_ITEM &item : box->TakeAll()) {
            if (item.QueueID != 0) {
                ++kept;
                if (m_onModem.contains(item.QueueID))
                    untouched.push_back(
                        {item.QueueID, item.PartsSent, item.ConcatReference, item.Refusals});
                continue;
            }
            for (const QString &number : item.Numbers) {
                Log(CDebugTool::Attention, QString("SMS to %1 not sent: %2").arg(number, why));
                if (m_services.addTransaction) {
                    GSM_TRANSACTION row{item.JobID, 0,      item.Message, number,
                                        0,          m_imsi, QDateTime()};
                    row.Reason = why;
                    m_services.addTransaction(row);
                }
            }
        }
    for (const Untouched &entry : untouched) {
        m_unsettledWork.push_back([entry] {
            return CSendQueue::Reschedule(entry.id, entry.refusals, QDateTime(), entry.partsSent,
                                          entry.reference);
        });
        m_onModem.erase(entry.id);
    }
    GiveBackTaken();
    Commit();
    if (kept)
        Log(CDebugTool::Note,
            QString("%1 SMS wait in the send queue for the next start").arg(kept));
}

void CWcPDUGSMTerminal::UpdateDeferredView()
{
    m_deferredCount = int(m_deferred.size()) + m_deferredInFlight;
    std::lock_guard lock(m_trafficLock);
    m_deferredTraffic.clear();
    for (const PendingSend &send : m_deferred)
        m_deferredTraffic << send.Number();
}

CWcPDUGSMTerminal::PartOutcome CWcPDUGSMTerminal::SendPart(const QString &part,
                                                           const QString &number, char coding,
                                                           int total, unsigned char reference,
                                                           int sequence, FinalResult &refusal)
{
    m_notBuilt.clear();
    if (m_profile.writing == ModemProfile::PartWriting::TextAfterPrompt) {
        // Each character goes out as one byte: a number or text that could end the message or
        // run as commands is refused before anything is written.
        QString text = part;
        PersonalizeMessage(text, number);
        m_notBuilt = vexa::modem::TextSendRefusal(text, number, coding, CharacterSet());
        if (!m_notBuilt.isEmpty())
            return PartOutcome::NotBuilt;
        return SendInTwoWrites("AT+CMGS=" + number.toLatin1() + '\r', text.toLatin1() + char(26),
                               refusal);
    }
    if (!PackSMS(part, number, coding, total, reference, sequence))
        return PartOutcome::NotBuilt;
    if (m_profile.writing == ModemProfile::PartWriting::HeadPauseBody)
        return SendInTwoWrites(m_encoder.GetCommandHead(), m_encoder.GetCommandBody(), refusal);
    const GSMTerminalTimings &t = m_services.timings;
    const auto wait = t.confirmationWait * t.confirmationWaits;
    const StopEvent &stop = m_outboxThread.StopSignal();
    std::lock_guard lock(m_portLock);
    // A send whose answer is late is given as long again before it counts as unconfirmed; one
    // that is waiting when the thread is told to stop gets the stop grace.
    const AtResult result = Command(m_encoder.GetCommand(), wait, wait, &stop, true, t.stopGrace);
    return RestAfterSend(Confirmation(result, refusal));
}

CWcPDUGSMTerminal::PartOutcome CWcPDUGSMTerminal::SendInTwoWrites(const QByteArray &head,
                                                                  const QByteArray &body,
                                                                  FinalResult &refusal)
{
    const GSMTerminalTimings &t = m_services.timings;
    const auto wait = t.confirmationWait * t.confirmationWaits;
    const StopEvent &stop = m_outboxThread.StopSignal();
    std::lock_guard lock(m_portLock);
    if (!m_port.IsOpened())
        return PartOutcome::NotWritten;
    const auto written = std::chrono::steady_clock::now();
    const AtResult prompt = m_channel.Prompted(head, m_profile.partPause, &stop);
    switch (prompt.outcome) {
    case AtResult::NotWritten:
        return PartOutcome::NotWritten;
    case AtResult::Stopped:
        m_channel.CancelPrompt();
        return PartOutcome::Stopped;
    case AtResult::Answered:
        if (!prompt.prompted) {
            // Refused in place of the prompt: the body never goes.
            refusal = prompt.final;
            if (refusal.kind == FinalResult::Ok)
                refusal.kind = FinalResult::Error;
            return PartOutcome::Refused;
        }
        break;
    case AtResult::NoAnswer:
        // Text mode sends nothing without its prompt; the PDU families write the body after
        // the pause all the same.
        if (m_profile.writing == ModemProfile::PartWriting::TextAfterPrompt) {
            m_channel.CancelPrompt();
            Log(CDebugTool::Note, QString("No send prompt after %1: the text was not written")
                                      .arg(QString::fromLatin1(head.trimmed())));
            return PartOutcome::NotWritten;
        }
        break;
    }
    const auto rest = m_profile.partPause - (std::chrono::steady_clock::now() - written);
    if (rest.count() > 0
        && stop.Wait(std::chrono::duration_cast<std::chrono::milliseconds>(rest))) {
        m_channel.CancelPrompt();
        return PartOutcome::Stopped;
    }
    return RestAfterSend(
        Confirmation(m_channel.Body(body, wait, wait, &stop, t.stopGrace), refusal));
}

CWcPDUGSMTerminal::PartOutcome CWcPDUGSMTerminal::RestAfterSend(PartOutcome outcome)
{
    if (outcome != PartOutcome::Stopped && outcome != PartOutcome::NotWritten
        && m_pauseAfterSend.count() > 0)
        m_outboxThread.StopSignal().Wait(m_pauseAfterSend);
    return outcome;
}

CWcPDUGSMTerminal::PartOutcome CWcPDUGSMTerminal::Confirmation(const AtResult &result,
                                                               FinalResult &refusal)
{
    switch (result.outcome) {
    case AtResult::Stopped:
        return result.written ? PartOutcome::Unknown : PartOutcome::Stopped;
    case AtResult::NotWritten:
        return PartOutcome::NotWritten;
    case AtResult::NoAnswer:
        // +CMGS: without its final OK still says the modem took the message.
        return result.Line(u"+CMGS:") ? PartOutcome::Sent : PartOutcome::Unconfirmed;
    case AtResult::Answered:
        refusal = result.final;
        return result.final.kind == FinalResult::Ok ? PartOutcome::Sent : PartOutcome::Refused;
    }
    return PartOutcome::Unconfirmed;
}

int CWcPDUGSMTerminal::PackSMS(const QString &text, const QString &number, char coding, int total,
                               unsigned char reference, int sequence)
{
    QString part = text;
    if (m_profile.personalising == ModemProfile::Personalising::EachPart) {
        if (m_profile.remarksTags)
            PersonalizeWithRemarks(part, number);
        else
            PersonalizeMessage(part, number);
    }
    if (m_profile.writing == ModemProfile::PartWriting::Whole)
        return m_encoder.GetSendCommand(part, number, coding, total, reference, sequence);
    return m_encoder.GetSendCommandSplit(part, number, coding, total, reference, sequence);
}

void CWcPDUGSMTerminal::PersonalizeMessage(QString &text, const QString &number) const
{
    if (m_services.contacts)
        m_tags.PersonalizeMessage(text, number);
}

void CWcPDUGSMTerminal::PersonalizeWithRemarks(QString &text, const QString &number) const
{
    long userID = 0;
    if (!m_services.contacts || !m_services.contacts->FindUserIDByMobile(userID, number))
        return;
    m_tags.ReplaceMsgTag(text, MsgTagID::RecipientName, m_tags.GreetingName(userID),
                         CMsgTagService::NameLimit);
    m_tags.ReplaceMsgTag(text, MsgTagID::RecipientMobile, number, 0);
    QString remarks[5];
    m_services.contacts->GetContactRemarks(userID, remarks);
    for (int k = 0; k < 5; ++k)
        m_tags.ReplaceMsgTag(text, MsgTagID::Remarks1 + k, remarks[k], 13);
}
