/*
 * Runs one AT command at a time over a modem port and pairs it with the lines and final result
 * that the port's decoder reports back. A command thread calls Exchange, or Prompted and then Body
 * or CancelPrompt for a send. The decoder calls OnLine, OnPrompt and OnFinal, which fill m_lines
 * and m_final and move m_state, all under m_lock, and wake the waiters on m_changed. A failed
 * write, or a command left unanswered, puts the channel Behind, and the next command first writes
 * Probe and waits for its +CMGF: line and final result. m_failures counts failures in a row and is
 * cleared by each answered command.
 */
#include "atchannel.h"

#include "core/debugtool.h"
#include "platform/stopevent.h"

namespace vexa::modem {

namespace {

using Clock = std::chrono::steady_clock;

// How often a waiting command reads the port itself: short enough that an answer is taken
// promptly, long enough not to spin.
constexpr std::chrono::milliseconds PumpSlice{10};

} // namespace

// The one command whose answer can bring a Behind channel back to Idle; OnLine knows its answer by
// the +CMGF: prefix.
const QByteArray CAtChannel::Probe = "AT+CMGF?\r";

// The trimmed text is matched but the line is returned as received, e.g. prefix "+CMGS:" against
// lines {"  +CMGS: 12"} gives "  +CMGS: 12"; nullopt when no line matches.
std::optional<QString> AtResult::Line(QStringView prefix) const
{
    for (const QString &line : lines)
        if (QStringView(line).trimmed().startsWith(prefix))
            return line;
    return std::nullopt;
}

CAtChannel::CAtChannel(Io io) : m_io(std::move(io)) {}

// For example "AT+CMGS=23\r" followed by the PDU and Ctrl-Z is shown as "AT+CMGS=23"; a command
// with no CR is shown whole.
QString CAtChannel::Shown(const QByteArray &command)
{
    // The command line alone: a send's PDU and Ctrl-Z follow its CR.
    const qsizetype cr = command.indexOf('\r');
    return QString::fromLatin1(cr < 0 ? command : command.left(cr));
}

void CAtChannel::Log(int level, const QString &text) const
{
    if (m_io.log)
        m_io.log(level, text);
}

void CAtChannel::SetProbeWait(std::chrono::milliseconds wait)
{
    std::lock_guard lock(m_lock);
    m_probeWait = wait;
}

// Also forgets an owed probe, so a channel that was Behind becomes Idle without one; a waiter
// woken here finds its state changed and returns.
void CAtChannel::Reset()
{
    std::lock_guard lock(m_lock);
    m_state = State::Idle;
    m_command.clear();
    m_lines.clear();
    m_final.reset();
    m_probeOwed = m_probeHeard = false;
    m_failures = 0;
    m_aborted = false;
    m_changed.notify_all();
}

// Only wakes the waiters, so that AwaitChange checks the stop event again now rather than after
// its slice or deadline.
void CAtChannel::Interrupt()
{
    std::lock_guard lock(m_lock);
    m_changed.notify_all();
}

// Stays set until Reset: AwaitChange returns at once, CatchUp refuses and Body gives an empty
// result.
void CAtChannel::Abort()
{
    std::lock_guard lock(m_lock);
    m_aborted = true;
    m_changed.notify_all();
}

int CAtChannel::ConsecutiveFailures() const
{
    std::lock_guard lock(m_lock);
    return m_failures;
}

bool CAtChannel::InStep() const
{
    std::lock_guard lock(m_lock);
    return m_state == State::Idle;
}

// Returns true when the state leaves from, on an abort or at the deadline, and false only when the
// stop event is set while the state is still from; callers look at the state afterwards to tell an
// answer from a timeout.
bool CAtChannel::AwaitChange(State from, Clock::time_point deadline,
                             const vexa::platform::StopEvent *stop)
{
    for (;;) {
        if (m_io.pump)
            m_io.pump(); // never under the lock: the decoder calls back into OnLine
        std::unique_lock lock(m_lock);
        if (m_state != from || m_aborted)
            return true;
        if (stop && stop->IsSet())
            return false;
        const auto now = Clock::now();
        if (now >= deadline)
            return true;
        // With a pump the port is read again after a slice; without one the reader's answer,
        // an abort or an interrupt for a stop wakes the wait.
        m_changed.wait_for(lock, m_io.pump ? std::min<Clock::duration>(deadline - now, PumpSlice)
                                           : deadline - now);
        // Checked again before looping, so an answer that arrives together with a stop is taken
        // and not reported as stopped.
        if (m_state != from || m_aborted)
            return true;
    }
}

// True when Idle. From Behind it writes the probe once; m_probeOwed keeps a later call from
// writing it again while it is owed. It then waits m_probeWait for OnFinal to bring Idle. stopped
// is set only when the stop event ended that wait.
bool CAtChannel::CatchUp(const vexa::platform::StopEvent *stop, bool &stopped)
{
    bool writeProbe = false;
    std::chrono::milliseconds probeWait;
    {
        std::lock_guard lock(m_lock);
        if (m_aborted)
            return false;
        if (m_state == State::Idle)
            return true;
        if (m_state != State::Behind) // only one command at a time: a caller's fault
            return false;
        if (!m_probeOwed) {
            m_probeOwed = true;
            m_probeHeard = false;
            writeProbe = true;
        }
        probeWait = m_probeWait;
    }
    if (writeProbe) {
        Log(CDebugTool::Routine,
            QStringLiteral("Sending command %1").arg(QString::fromLatin1(Probe)));
        // The probe is no longer owed, so the next call writes it again.
        if (!m_io.write(Probe)) {
            std::lock_guard lock(m_lock);
            m_probeOwed = false;
            ++m_failures;
            return false;
        }
    }
    if (!AwaitChange(State::Behind, Clock::now() + probeWait, stop)) {
        stopped = true;
        return false;
    }
    std::lock_guard lock(m_lock);
    if (m_state == State::Idle)
        return true;
    // The probe stays owed, so the next CatchUp only waits again, and a slow modem's answer to the
    // first probe still counts.
    ++m_failures;
    Log(CDebugTool::Note,
        QStringLiteral("No answer to %1 after %2: nothing is written until it comes")
            .arg(Shown(Probe), m_command));
    return false;
}

AtResult CAtChannel::Exchange(const QByteArray &command, std::chrono::milliseconds wait,
                              std::chrono::milliseconds drain,
                              const vexa::platform::StopEvent *stop, bool log,
                              std::chrono::milliseconds stopGrace)
{
    AtResult result;
    bool stopped = false;
    if (!CatchUp(stop, stopped)) {
        result.outcome = stopped ? AtResult::Stopped : AtResult::NotWritten;
        return result;
    }
    return WriteAndAwait(command, wait, drain, stop, log, stopGrace);
}

// Writes the command line of a send and waits for the prompt. The modem may instead end the
// command with a final result, e.g. an error, which is also returned as Answered. After a prompt
// the caller goes on with Body or CancelPrompt.
AtResult CAtChannel::Prompted(const QByteArray &commandLine, std::chrono::milliseconds wait,
                              const vexa::platform::StopEvent *stop)
{
    AtResult result;
    bool stopped = false;
    if (!CatchUp(stop, stopped)) {
        result.outcome = stopped ? AtResult::Stopped : AtResult::NotWritten;
        return result;
    }
    {
        std::lock_guard lock(m_lock);
        m_state = State::Prompting;
        m_command = Shown(commandLine);
        m_lines.clear();
        m_final.reset();
    }
    Log(CDebugTool::Routine,
        QStringLiteral("Sending command %1").arg(QString::fromLatin1(commandLine)));
    if (!m_io.write(commandLine)) {
        std::lock_guard lock(m_lock);
        m_state = State::Behind;
        ++m_failures;
        Log(CDebugTool::Note,
            QStringLiteral("%1 could not be written to the modem").arg(m_command));
        return result;
    }
    // seen is false only when the stop event ended the wait.
    const bool seen = AwaitChange(State::Prompting, Clock::now() + wait, stop);
    std::lock_guard lock(m_lock);
    result.lines = m_lines;
    if (m_state == State::Prompted) {
        result.outcome = AtResult::Answered;
        result.prompted = true;
        m_failures = 0;
    } else if (m_state == State::Idle && m_final) {
        result.outcome = AtResult::Answered;
        result.final = *m_final;
        m_failures = 0;
    } else if (seen) {
        result.outcome = AtResult::NoAnswer;
        ++m_failures;
        Log(CDebugTool::Note, QStringLiteral("No send prompt after %1").arg(m_command));
    } else {
        result.outcome = AtResult::Stopped;
    }
    return result;
}

AtResult CAtChannel::Body(const QByteArray &body, std::chrono::milliseconds wait,
                          std::chrono::milliseconds drain, const vexa::platform::StopEvent *stop,
                          std::chrono::milliseconds stopGrace)
{
    {
        std::lock_guard lock(m_lock);
        // Prompting is allowed too, so the body can follow the command line before the prompt is
        // seen.
        if (m_aborted || (m_state != State::Prompted && m_state != State::Prompting))
            return {};
    }
    return WriteAndAwait(body, wait, drain, stop, true, stopGrace);
}

// Sends ESC to drop a send that was started. The state turns Behind, so the next command probes
// first.
void CAtChannel::CancelPrompt()
{
    {
        std::lock_guard lock(m_lock);
        if (m_state != State::Prompted && m_state != State::Prompting)
            return;
        // Whatever the modem answers to the cancelled send is its late answer.
        m_state = State::Behind;
    }
    Log(CDebugTool::Routine, QStringLiteral("Sending command <ESC>"));
    m_io.write(QByteArray(1, '\x1b'));
}

// Waits wait for a final result. If none comes, it waits up to drain more; an answer taken then is
// kept but marked late. A stop after the write gives stopGrace for the answer.
AtResult CAtChannel::WriteAndAwait(const QByteArray &command, std::chrono::milliseconds wait,
                                   std::chrono::milliseconds drain,
                                   const vexa::platform::StopEvent *stop, bool log,
                                   std::chrono::milliseconds stopGrace)
{
    AtResult result;
    {
        std::lock_guard lock(m_lock);
        m_state = State::Waiting;
        m_command = Shown(command);
        m_lines.clear();
        m_final.reset();
    }
    if (log)
        Log(CDebugTool::Routine,
            QStringLiteral("Sending command %1").arg(QString::fromLatin1(command)));
    if (!m_io.write(command)) {
        // Part of the command may have reached the modem and may yet draw an answer.
        std::lock_guard lock(m_lock);
        m_state = State::Behind;
        ++m_failures;
        Log(CDebugTool::Note,
            QStringLiteral("%1 could not be written to the modem").arg(m_command));
        return result;
    }
    result.written = true;
    // Without a final result by the end of the grace, the channel stays Behind, because the answer
    // to a command that was written may still come.
    const auto stoppedAfterWriting = [&] {
        // The command left: its answer is given the grace to say whether it was taken.
        if (stopGrace.count() > 0)
            AwaitChange(State::Waiting, Clock::now() + stopGrace, nullptr);
        std::lock_guard lock(m_lock);
        result.lines = m_lines;
        if (m_state != State::Waiting && m_final) {
            result.outcome = AtResult::Answered;
            result.final = *m_final;
            m_failures = 0;
        } else {
            m_state = State::Behind;
            result.outcome = AtResult::Stopped;
        }
        return result;
    };
    if (!AwaitChange(State::Waiting, Clock::now() + wait, stop))
        return stoppedAfterWriting();
    bool drained = false;
    {
        std::lock_guard lock(m_lock);
        // True only when the wait ran out with the command still unanswered and no abort.
        drained = m_state == State::Waiting && !m_aborted;
    }
    if (drained && drain.count() > 0 && !AwaitChange(State::Waiting, Clock::now() + drain, stop))
        return stoppedAfterWriting();
    std::lock_guard lock(m_lock);
    result.lines = m_lines;
    // m_final is set only by OnFinal, which also ends the command, so an answer that came in time
    // or during the drain is taken here.
    if (m_final) {
        result.outcome = AtResult::Answered;
        result.final = *m_final;
        result.late = drained;
        m_failures = 0;
        if (drained)
            Log(CDebugTool::Note, QStringLiteral("Late answer to %1 taken while the line was "
                                                 "drained")
                                      .arg(m_command));
    } else {
        result.outcome = AtResult::NoAnswer;
        // The next command's CatchUp will probe before anything else is written.
        m_state = State::Behind;
        ++m_failures;
        Log(CDebugTool::Note,
            QStringLiteral("No answer to %1: abandoned; a late answer will not be taken for the "
                           "next command")
                .arg(m_command));
    }
    return result;
}

// A prompt in any other state is ignored.
void CAtChannel::OnPrompt()
{
    std::lock_guard lock(m_lock);
    // A send written whole (command line and body at once) passes its prompt by.
    if (m_state == State::Prompting) {
        m_state = State::Prompted;
        m_changed.notify_all();
    }
}

// Lines are kept for the command in flight. While Behind, only a +CMGF: line with the probe owed
// counts, and it marks the probe as heard. Every other line is logged as late.
void CAtChannel::OnLine(const QString &line)
{
    std::lock_guard lock(m_lock);
    switch (m_state) {
    case State::Waiting:
    case State::Prompting:
    case State::Prompted:
        m_lines << line;
        break;
    case State::Behind:
        if (m_probeOwed && QStringView(line).trimmed().startsWith(u"+CMGF:"))
            m_probeHeard = true;
        else
            Log(CDebugTool::Note, QStringLiteral("Late answer to %1: %2").arg(m_command, line));
        break;
    case State::Idle:
        Log(CDebugTool::Note, QStringLiteral("Answer with no command waiting: %1").arg(line));
        break;
    }
}

// While Behind, only a final result after the probe's line brings the channel back to Idle. For
// example, Behind after AT+CMGS, the modem sends OK, then +CMGF: 0, then OK: the first OK is
// logged as late and the second brings Idle.
void CAtChannel::OnFinal(const FinalResult &final, const QString &line)
{
    std::lock_guard lock(m_lock);
    switch (m_state) {
    case State::Waiting:
    case State::Prompting:
    case State::Prompted:
        m_final = final;
        m_state = State::Idle;
        m_changed.notify_all();
        break;
    case State::Behind:
        if (m_probeHeard) {
            m_state = State::Idle;
            m_probeOwed = m_probeHeard = false;
            m_changed.notify_all();
            Log(CDebugTool::Note,
                QStringLiteral("The modem is in step again after %1").arg(m_command));
        } else {
            Log(CDebugTool::Note, QStringLiteral("Late answer to %1: %2").arg(m_command, line));
        }
        break;
    case State::Idle:
        Log(CDebugTool::Note, QStringLiteral("Answer with no command waiting: %1").arg(line));
        break;
    }
}

} // namespace vexa::modem
