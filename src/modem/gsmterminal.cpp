/*
 * Runs one modem's shared plumbing: the serial port, the AT channel over it, the outgoing and
 * received queues, and the loss and reopening of the port. Every channel write passes the closing
 * check under m_writeGate; a reader thread waits on the port and PumpPort feeds what arrives.
 * Items put in the two outboxes wake the sender, and TakeQueued moves a whole box into m_taken
 * under m_takenLock, the lock the counting and listing methods also hold. Command counts
 * unanswered commands and MarkLost closes the port; Recover reopens it on the schedule of
 * reopenIntervals.
 */
#include "gsmterminal.h"

#include "core/debugtool.h"
#include "platform/clock.h"

#include <array>
#include <chrono>

CGSMTerminal::CGSMTerminal(GSMTerminalServices services)
    : m_services(std::move(services)),
      m_channel({[this](const QByteArray &bytes) {
                     // Once the close began nothing reaches the modem but the close's command.
                     std::lock_guard gate(m_writeGate);
                     // Once closing began, only a write made while CloseCommand has set
                     // m_closeWrite goes out.
                     if (m_closing && !m_closeWrite)
                         return false;
                     // A write counts as sent only when every byte went out.
                     return m_port.SendData(bytes.constData(), int(bytes.size())) == bytes.size();
                 },
                 {}, // the port's reader hands the answers in
                 [this](int level, const QString &text) { Log(level, text); }})
{
    m_channel.SetProbeWait(m_services.timings.replyTimeout);
    // Both gates start open: the sender is neither paused nor outside its send window.
    m_pauseGate.Set();
    m_sendWindow.Set();
}

int CGSMTerminal::Init(const QString &, int, int, const QString &, const QString &)
{
    return 0;
}

int CGSMTerminal::DeleteMessages(char)
{
    return 0;
}

void CGSMTerminal::GetSettings(CGSMTerminalInfo &out) const
{
    out.ComPort = m_comPort;
    out.Baud = m_baud;
    out.DataBit = m_dataBits;
    out.StopBit = m_stopBits;
    out.Parity = m_parity;
    out.IMSI = m_imsi;
}

int CGSMTerminal::CheckSignal()
{
    return 0;
}

void CGSMTerminal::PutOutBox(const SMS_ITEM &item)
{
    m_outBox.Add(item);
    WakeSender();
}

void CGSMTerminal::PutSysOutBox(const SMS_ITEM &item)
{
    m_sysOutBox.Add(item);
    WakeSender();
}

void CGSMTerminal::StartReader(const QString &name)
{
    using Readiness = vexa::platform::CSerialComm::Readiness;
    m_reader.Start(name, [this] {
        switch (m_port.WaitReadable(std::chrono::milliseconds(-1))) {
        case Readiness::Readable:
            PumpPort();
            break;
        case Readiness::Closed:
            // Nothing to read until the port opens again, which wakes the reader.
            return vexa::platform::WorkerThread::Forever;
        case Readiness::TimedOut:
        case Readiness::Woken:
            break;
        }
        return std::chrono::milliseconds(0);
    });
}

void CGSMTerminal::StopReader()
{
    // The port is woken between signalling and stopping, so a reader blocked in WaitReadable can
    // return before Stop waits for the thread.
    m_reader.SignalStop();
    m_port.Wake();
    m_reader.Stop();
}

void CGSMTerminal::BeginClose()
{
    // Set under the write gate, so a write in progress ends before the flag changes and every
    // later write sees it.
    std::lock_guard gate(m_writeGate);
    m_closing = true;
}

void CGSMTerminal::CloseCommand(const QByteArray &command, std::chrono::milliseconds wait)
{
    if (!m_port.IsOpened())
        return;
    if (!m_channel.InStep()) {
        Log(CDebugTool::Note, QString("%1 not sent at the close: the modem still owes an answer")
                                  .arg(QString::fromLatin1(command).trimmed()));
        return;
    }
    {
        std::lock_guard gate(m_writeGate);
        // The gate opens for this one exchange and closes after it, whatever its result.
        m_closeWrite = true;
    }
    m_channel.Exchange(command, wait, std::chrono::milliseconds(0), nullptr);
    std::lock_guard gate(m_writeGate);
    m_closeWrite = false;
}

int CGSMTerminal::GetPendingCount() const
{
    // Under m_takenLock, so an item moving from a box into m_taken is counted in one of them.
    std::lock_guard lock(m_takenLock);
    return m_outBox.GetCount() + m_sysOutBox.GetCount() + int(m_taken[0].size())
           + int(m_taken[1].size()) + m_deferredCount.load();
}

void CGSMTerminal::ReopenPort()
{
    std::lock_guard lock(m_portLock);
    // Closed under m_portLock, the lock Recover also holds, so the two never open the port at
    // once; a failed reopen starts the loss schedule.
    m_port.Close();
    Log(CDebugTool::Routine, QString("Closing COM port %1").arg(m_comPort));
    const int result = OpenPort();
    Log(CDebugTool::Routine,
        QString("Reopening COM port %1 %2").arg(m_comPort).arg(result == 0 ? "SUCCESS" : "FAILED"));
    if (result == 0)
        m_working = true;
    else
        MarkLost("the port did not reopen");
}

void CGSMTerminal::MarkLost(const QString &why)
{
    // Abort and close run on every call; only the first call since the modem last worked sets the
    // schedule, since exchange(false) returns true once.
    m_channel.Abort();
    m_port.Close();
    if (!m_working.exchange(false))
        return; // already away: the reopening is scheduled
    std::lock_guard lock(m_recoveryLock);
    m_reopenTries = 0;
    m_nextReopen
        = vexa::platform::Clock::Now().addMSecs(m_services.timings.reopenIntervals.front().count());
    Log(CDebugTool::Attention,
        QString("Modem on COM port %1 lost: %2. The port is closed and reopened after 2 s, 5 s, "
                "30 s, then every minute; its queue waits")
            .arg(m_comPort)
            .arg(why));
}

bool CGSMTerminal::Recover(const vexa::platform::StopEvent *stop)
{
    if (m_working)
        return true;
    {
        std::lock_guard lock(m_recoveryLock);
        // No schedule, or not yet due: the port is left alone.
        if (!m_nextReopen.isValid() || vexa::platform::Clock::Now() < m_nextReopen)
            return false;
    }
    bool back = false;
    {
        std::lock_guard lock(m_portLock);
        m_port.Close();
        // The port counts as back only if it opens and the dialogue starts; otherwise it is closed
        // again.
        back = OpenDevice() && StartDialogue(stop);
        if (!back)
            m_port.Close();
    }
    if (back) {
        m_working = true;
        Log(CDebugTool::Note,
            QString("Modem on COM port %1 answers again: its queue goes on").arg(m_comPort));
        return true;
    }
    const auto &intervals = m_services.timings.reopenIntervals;
    std::lock_guard lock(m_recoveryLock);
    ++m_reopenTries;
    // The index stops at the last interval, which then repeats: with four intervals, failures 1 to
    // 3 wait the second to fourth and every later one the fourth.
    const auto wait = intervals[std::min(size_t(m_reopenTries), intervals.size() - 1)];
    m_nextReopen = vexa::platform::Clock::Now().addMSecs(wait.count());
    Log(CDebugTool::Routine, QString("Reopening COM port %1 FAILED; next try in %2 s")
                                 .arg(m_comPort)
                                 .arg(wait.count() / 1000.0));
    return false;
}

void CGSMTerminal::SetSendWindow(bool allowed)
{
    if (allowed) {
        m_sendWindow.Set();
        WakeSender();
    } else {
        // Closing the window only resets the gate; the sender is not woken.
        m_sendWindow.Reset();
    }
}

void CGSMTerminal::Pause()
{
    m_pauseGate.Reset();
    m_running = 0;
}

void CGSMTerminal::Resume()
{
    m_pauseGate.Set();
    m_running = 1;
    WakeSender();
}

void CGSMTerminal::GetTraffic(std::vector<QString> &out) const
{
    // Held throughout, so numbers moving from a box to a send cycle are seen in one of them.
    std::lock_guard taken(m_takenLock);
    out.clear();
    // Each box is read under its own lock through WithLock.
    const auto appendQueued = [&out](CMailBox<SMS_ITEM> &box) {
        box.WithLock([&out](const std::vector<SMS_ITEM> &items) {
            for (const SMS_ITEM &item : items)
                out.insert(out.end(), item.Numbers.begin(), item.Numbers.end());
        });
    };
    {
        // System traffic and queue come first, then ordinary traffic and queue, then the deferred
        // recipients.
        std::lock_guard lock(m_sysTrafficLock);
        out.insert(out.end(), m_sysTraffic.begin(), m_sysTraffic.end());
    }
    appendQueued(m_sysOutBox);
    {
        std::lock_guard lock(m_trafficLock);
        out.insert(out.end(), m_traffic.begin(), m_traffic.end());
    }
    appendQueued(m_outBox);
    // Last, the recipients that wait for a later try or for the modem.
    std::lock_guard lock(m_trafficLock);
    out.insert(out.end(), m_deferredTraffic.begin(), m_deferredTraffic.end());
}

std::vector<SMS_ITEM> CGSMTerminal::GetQueuedItems() const
{
    // Held throughout, so an item moving from its box to its cycle is seen in one of them.
    std::lock_guard lock(m_takenLock);
    std::vector<SMS_ITEM> items;
    // System items first; within each kind, the cycle's taken items before those still queued.
    for (const bool system : {true, false}) {
        const std::vector<SMS_ITEM> &taken = m_taken[system ? 1 : 0];
        items.insert(items.end(), taken.begin(), taken.end());
        (system ? m_sysOutBox : m_outBox).WithLock([&items](const std::vector<SMS_ITEM> &queued) {
            items.insert(items.end(), queued.begin(), queued.end());
        });
    }
    return items;
}

std::vector<SMS_ITEM> CGSMTerminal::TakeQueued(CMailBox<SMS_ITEM> &box, bool system,
                                               std::mutex &trafficLock, QStringList &traffic)
{
    // m_takenLock is taken before a traffic lock, here as in GetTraffic: one order for both.
    std::lock_guard lock(m_takenLock);
    std::vector<SMS_ITEM> &taken = m_taken[system ? 1 : 0];
    // The box is emptied into m_taken under the lock, and the traffic list is rebuilt, not added
    // to.
    taken = box.TakeAll();
    std::lock_guard trafficGuard(trafficLock);
    traffic.clear();
    AppendNumbers(traffic, taken);
    // Returns a copy; m_taken keeps the items until ForgetTaken.
    return taken;
}

void CGSMTerminal::ForgetTaken(bool system)
{
    std::lock_guard lock(m_takenLock);
    m_taken[system ? 1 : 0].clear();
}

bool CGSMTerminal::OpenDevice()
{
    if (m_closing)
        return false;
    const bool opened = m_port.Open(m_comPort, m_baud, quint8(m_dataBits), quint8(m_stopBits),
                                    quint8(m_parity), true, 1);
    const bool busy = !opened && m_port.LastOpenBusy();
    // Waking the reader ends the endless wait it took while the port was closed.
    if (opened)
        m_reader.Wake();
    // Said once while it lasts, not at every try of the reopening.
    if (busy && !m_busyLogged.exchange(true))
        Log(CDebugTool::Attention,
            QString("COM port %1 (%2) is in use by another program")
                .arg(m_comPort)
                .arg(vexa::platform::CSerialComm::DevicePath(m_comPort)));
    // Reset once the port is no longer busy, so a later busy spell is logged again.
    if (!busy)
        m_busyLogged = false;
    return opened;
}

void CGSMTerminal::PutReceived(const SMS_RCV_ITEM &item, const vexa::modem::ReceivedKey &key,
                               ReceivedFrom from)
{
    const std::optional<vexa::modem::StoredMessage> slot = StoredSlot(from);
    const bool handedOn = m_services.received && m_services.received->Contains(m_imsi, key);
    bool waiting = false;
    if (!handedOn) {
        std::lock_guard lock(m_waitingKeysLock);
        // A key already in the waiting set makes insert return false.
        waiting = !m_waitingKeys.insert(key.digest).second;
    }
    if (handedOn || waiting) {
        Log(CDebugTool::Note, QString("Received SMS from %1 (sent %2) skipped: %3")
                                  .arg(key.sender, key.timeStamp,
                                       handedOn ? "it was handed on before"
                                                : "it is already waiting to be handed on"));
        // Only a message handed on before gets its stored copy deleted; one already waiting keeps
        // it.
        if (handedOn && slot)
            DeleteLater(*slot);
        return;
    }
    m_inBox.Add({item, key, slot});
    WakeReceiver();
}

void CGSMTerminal::NotHandedOn(const InboxEntry &entry)
{
    if (!entry.key)
        return;
    std::lock_guard lock(m_waitingKeysLock);
    // The key leaves the waiting set, so a later copy of the message is accepted again.
    m_waitingKeys.erase(entry.key->digest);
}

void CGSMTerminal::HandedOn(const InboxEntry &entry, bool written)
{
    if (!entry.key)
        return;
    // A written message is noted in the received list and any other is remembered there; a
    // non-empty answer from Remember is the error logged.
    if (m_services.received && written) {
        m_services.received->Note(m_imsi, *entry.key, vexa::platform::Clock::Now());
    } else if (m_services.received) {
        const QString error
            = m_services.received->Remember(m_imsi, *entry.key, vexa::platform::Clock::Now());
        if (!error.isEmpty())
            Log(CDebugTool::Attention,
                QString("Received SMS from %1 not kept in the received list: %2")
                    .arg(entry.key->sender, error));
    }
    std::lock_guard lock(m_waitingKeysLock);
    m_waitingKeys.erase(entry.key->digest);
}

vexa::modem::AtResult CGSMTerminal::Command(const QByteArray &command,
                                            std::chrono::milliseconds wait,
                                            std::chrono::milliseconds drain,
                                            const vexa::platform::StopEvent *stop, bool log,
                                            std::chrono::milliseconds stopGrace)
{
    // After the close began no command is written; the caller gets a Stopped result.
    if (m_closing) {
        vexa::modem::AtResult stopped;
        stopped.outcome = vexa::modem::AtResult::Stopped;
        return stopped;
    }
    if (!m_port.IsOpened())
        return {}; // not written: the modem is away
    const vexa::modem::AtResult result
        = m_channel.Exchange(command, wait, drain, stop, log, stopGrace);
    const int failures = m_channel.ConsecutiveFailures();
    // Enough consecutive unanswered commands mark the modem as lost.
    if (failures >= m_services.timings.failuresBeforeLost)
        MarkLost(QString("%1 commands in a row got no answer").arg(failures));
    return result;
}

void CGSMTerminal::PumpPort()
{
    std::lock_guard lock(m_readLock);
    // At least one byte, even when m_readSize is zero or negative.
    std::vector<char> buffer(size_t(std::max(1, m_readSize)));
    const int count = m_port.ReadData(buffer.data(), int(buffer.size()));
    // A negative count means the device is gone; zero means nothing to read.
    if (count < 0)
        MarkLost("the device went away");
    if (count <= 0)
        return;
    QString shown;
    for (int i = 0; i < count; ++i) {
        const auto byte = static_cast<unsigned char>(buffer[size_t(i)]);
        // Line noise is shown by its code, so the log stays one text line per entry.
        shown += byte < 0x20 && byte != '\r' && byte != '\n'
                     ? QStringLiteral("<%1>").arg(byte, 2, 16, QLatin1Char('0'))
                     : QString(QChar(byte));
    }
    Log(CDebugTool::Routine, QString("Receiving command %1").arg(shown));
    // The raw bytes go on unchanged; only the log line is escaped.
    Feed(buffer.data(), count);
}

bool CGSMTerminal::WaitForGate(const vexa::platform::StopEvent &gate,
                               const vexa::platform::StopEvent &stop) const
{
    // The gate has no time limit of its own; looking at the stop event between waits lets the
    // thread end while it is paused.
    while (!gate.Wait(m_services.timings.outboxPeriod))
        if (stop.IsSet())
            return false;
    // Reached only once the gate opened; a stop seen after a timed-out wait returns false above.
    return true;
}

void CGSMTerminal::Log(int level, const QString &text) const
{
    if (m_services.log)
        m_services.log(level, text);
}

void CGSMTerminal::AppendNumbers(QStringList &out, const std::vector<SMS_ITEM> &items, size_t from)
{
    for (size_t i = from; i < items.size(); ++i)
        out.append(items[i].Numbers);
}
