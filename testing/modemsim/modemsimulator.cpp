/*
 * Runs a scripted GSM modem on a pseudo-terminal. Start opens the master and slave pair and an
 * eventfd, can move a symlink onto the slave's name, and starts Run on a thread of its own. Run
 * polls the master and the eventfd, feeds the bytes it reads to the engine, and queues the
 * resulting pieces into m_output, kept in order of due time; Flush then writes whatever has fallen
 * due. Control calls from other threads take m_lock, change the engine or the queue, and wake the
 * thread through the eventfd. Stop must join the thread before the descriptors are closed.
 */
#include "modemsimulator.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace vexa::modemsim {

using Clock = std::chrono::steady_clock;

namespace {

// A copy of one of the lists the simulator's thread keeps appending to, in storage of its own.
// A plain copy would share the storage: whether an append may then move the elements in place is
// decided by a relaxed look at the share count, which does not order the move after the reads
// of a caller still walking its copy on another thread. Only the elements' payloads, which are
// never changed once appended, are then shared between the threads.
template <class T> QList<T> OwnCopy(const QList<T> &list)
{
    // Building from an iterator range allocates new list storage and copies each element into it,
    // so the result shares no list storage with the engine's or the transcript's list.
    return QList<T>(list.cbegin(), list.cend());
}

} // namespace

// m_linkPath is declared before m_engine, so it is read from options before options is moved into
// the engine.
ModemSimulator::ModemSimulator(ModemOptions options)
    : m_linkPath(options.linkPath), m_engine(std::move(options))
{
}

ModemSimulator::~ModemSimulator()
{
    // Stop joins the thread first, so nothing below races with Run.
    Stop();
    // Passing null leaves any joined gate through Leave before this object goes.
    SetAnswerGate(nullptr);
    // The link would otherwise keep naming a pseudo-terminal that no longer exists.
    if (!m_linkPath.isEmpty())
        QFile::remove(m_linkPath);
}

bool ModemSimulator::OpenDevice(QString *error)
{
    // Builds the message from errno of the failed step, then resets all state through CloseDevice;
    // it always returns false, so each failure path can return it directly.
    auto fail = [&](const char *what) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(QLatin1String(what),
                                                  QString::fromLocal8Bit(std::strerror(errno)));
        CloseDevice();
        return false;
    };
    // O_NOCTTY keeps the pseudo-terminal from becoming this process's controlling terminal.
    // grantpt and unlockpt must both succeed before the slave side can be opened.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        if (master >= 0)
            ::close(master);
        return fail("posix_openpt");
    }
    // ptsname_r writes into this buffer rather than into static storage shared with other threads.
    char name[128] = {};
    if (::ptsname_r(master, name, sizeof name) != 0) {
        ::close(master);
        return fail("ptsname");
    }
    // The simulator keeps its own slave descriptor open (m_slave), which
    // ForgetExclusiveModeOfAnEndedHolder also uses for its ioctl and flock calls.
    const int slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios settings{};
    if (slave < 0 || ::tcgetattr(slave, &settings) != 0) {
        ::close(master);
        if (slave >= 0)
            ::close(slave);
        return fail("open the terminal side");
    }
    ::cfmakeraw(&settings); // a modem line has no echo or line editing of its own
    ::tcsetattr(slave, TCSANOW, &settings);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    // An eventfd counter: each wake writes 1 and Run reads it back to zero; non-blocking so
    // neither side ever waits on it.
    const int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake < 0) {
        ::close(master);
        ::close(slave);
        return fail("eventfd");
    }
    if (!m_linkPath.isEmpty()) {
        // A new link renamed over the old path, so the path never names nothing while it moves.
        const QByteArray link = m_linkPath.toLocal8Bit();
        // symlink fails on an existing name, so a leftover staging link is removed first; rename
        // then replaces the old link in one step. Example: "/tmp/modem" is built as
        // "/tmp/modem.new" and renamed over.
        const QByteArray staging = link + ".new";
        ::unlink(staging.constData());
        if (::symlink(name, staging.constData()) != 0
            || ::rename(staging.constData(), link.constData()) != 0) {
            ::close(master);
            ::close(slave);
            ::close(wake);
            return fail("symlink");
        }
    }
    // Descriptors are published only after every step succeeded, so IsPlugged never sees a
    // half-opened device.
    std::lock_guard lock(m_lock);
    m_master = master;
    m_slave = slave;
    m_wake = wake;
    m_device = QString::fromLocal8Bit(name);
    return true;
}

// Also drops queued output, so bytes meant for an unplugged device never reach the next
// pseudo-terminal, and clears m_frontStarted because no partial write remains.
void ModemSimulator::CloseDevice()
{
    std::lock_guard lock(m_lock);
    for (int *fd : {&m_master, &m_slave, &m_wake}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
    m_output.clear();
    m_frontStarted = false;
}

bool ModemSimulator::Start(QString *error)
{
    {
        std::lock_guard lock(m_lock);
        // Already running: no second device or thread is made.
        if (m_master >= 0)
            return true;
    }
    if (!OpenDevice(error))
        return false;
    // Reset before the thread starts, so Run's loop is not ended by an earlier Stop.
    m_stop = false;
    m_thread = std::thread([this] { Run(); });
    return true;
}

void ModemSimulator::Stop()
{
    // Set before Wake so the loop sees it as soon as poll returns; safe when never started, as
    // Wake and CloseDevice then find no descriptors.
    m_stop = true;
    Wake();
    if (m_thread.joinable())
        m_thread.join();
    CloseDevice();
}

void ModemSimulator::Unplug()
{
    Stop();
    if (!m_linkPath.isEmpty())
        QFile::remove(m_linkPath);
    std::lock_guard lock(m_lock);
    // The engine is reset only after the thread is joined and under the lock, so no command is
    // handled halfway through the power cycle.
    m_engine.PowerCycle();
}

bool ModemSimulator::Replug(QString *error)
{
    // A fresh Start: a new pseudo-terminal, with the link renamed onto it.
    return Start(error);
}

bool ModemSimulator::IsPlugged() const
{
    std::lock_guard lock(m_lock);
    return m_master >= 0;
}

QString ModemSimulator::DevicePath() const
{
    // m_linkPath is const, so it is read without the lock.
    if (!m_linkPath.isEmpty())
        return m_linkPath;
    std::lock_guard lock(m_lock);
    return m_device;
}

void ModemSimulator::Wake()
{
    // Under the lock so m_wake cannot be closed between the check and the write.
    std::lock_guard lock(m_lock);
    if (m_wake >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_wake, &one, sizeof one);
    }
}

void ModemSimulator::QueueLocked(const QByteArray &bytes, std::chrono::milliseconds delay,
                                 bool answer, bool held)
{
    // Caller holds m_lock. Empty bytes, a silent modem and an unplugged device queue nothing;
    // m_master and m_wake are set and cleared together, so the write below has a descriptor.
    if (bytes.isEmpty() || m_silent || m_master < 0)
        return;
    auto due = Clock::now() + delay;
    if (answer) {
        // A modem answers its commands one after the other: a late answer holds back the next,
        // and one the gate holds holds back the next until it goes.
        due = std::max(due, m_lastAnswerDue);
        m_lastAnswerDue = due;
        // One held answer in the queue makes every later answer held as well.
        held = held || std::any_of(m_output.begin(), m_output.end(), [](const Output &output) {
                   return output.held;
               });
    }
    // Earlier output goes first, but never into the middle of output partly written.
    auto at = m_output.begin() + (m_frontStarted && !m_output.empty() ? 1 : 0);
    // Entries with an equal due time keep their queue order. Example: due times [10,20,20,30] and
    // a new 20 insert before the 30.
    while (at != m_output.end() && at->due <= due)
        ++at;
    m_output.insert(at, {due, bytes, answer, held});
    const uint64_t one = 1;
    // Run recomputes its poll timeout from the new queue front.
    [[maybe_unused]] const ssize_t n = ::write(m_wake, &one, sizeof one);
}

std::chrono::milliseconds ModemSimulator::DelayForLocked(const QByteArray &command) const
{
    // The largest of the global delay and every matching per-command delay. Example: m_delay 100ms
    // and "AT+CMGS" at 2000ms give "at+cmgs=20" 2000ms.
    std::chrono::milliseconds delay = m_delay;
    const QByteArray upper = command.toUpper();
    for (const auto &[prefix, extra] : m_commandDelays)
        if (upper.startsWith(prefix))
            delay = std::max(delay, extra);
    return delay;
}

void ModemSimulator::QueuePiecesLocked(const QList<AtEngine::Piece> &pieces)
{
    using Piece = AtEngine::Piece;
    for (const Piece &piece : pieces) {
        switch (piece.kind) {
        case Piece::Answer:
            // While the gate is closed, an answer to its command is held and due no sooner than
            // the gate's limit, so it still goes out by itself once the limit passes.
            if (m_gate && !m_gate->IsOpen()
                && piece.command.toUpper().startsWith(m_gate->CommandPrefix()))
                QueueLocked(piece.bytes, std::max(DelayForLocked(piece.command), m_gate->Limit()),
                            true, true);
            else
                QueueLocked(piece.bytes, DelayForLocked(piece.command), true);
            break;
        case Piece::Prompt:
            // A prompt counts as an answer, so it waits behind any late answer before it.
            QueueLocked(piece.bytes, std::chrono::milliseconds(0), true);
            break;
        case Piece::Echo:
        case Piece::Unsolicited:
            // Echoes and unsolicited lines are not chained to answers; they take only their place
            // by due time.
            QueueLocked(piece.bytes, std::chrono::milliseconds(0));
            break;
        }
    }
}

void ModemSimulator::Flush()
{
    std::lock_guard lock(m_lock);
    const auto now = Clock::now();
    // Held entries are not checked here: they wait only through their due time.
    while (!m_output.empty() && m_output.front().due <= now) {
        QByteArray &bytes = m_output.front().bytes;
        const ssize_t n = ::write(m_master, bytes.constData(), size_t(bytes.size()));
        if (n < 0)
            return; // the terminal side is full: poll says when it drains
        // Only the bytes actually written enter the transcript, stamped with this pass's time.
        m_transcript.append({now, true, bytes.left(n)});
        bytes.remove(0, n);
        // A partial write leaves the rest at the front and marks it started, so QueueLocked and
        // ReleaseHeldAnswers put nothing ahead of it.
        m_frontStarted = !bytes.isEmpty();
        if (m_frontStarted)
            return;
        m_output.pop_front();
    }
}

QList<QByteArray> ModemSimulator::VendorStatusLines()
{
    // Returned unframed; ChatterLocked adds the CR LF around each line.
    return {"^BOOT:20952548,0,0,0,72",
            "^RSSI:14",
            "^MODE:5,4",
            "^CSNR:-145,-32",
            "^SRVST:2",
            "^DSFLOWRPT:00000010,00000000,00000000,0000000000000000,0000000000000000,0003E800,"
            "0003E800",
            "^SMMEMFULL:\"SM\"",
            "^SIMST:1"};
}

void ModemSimulator::SetChatter(std::chrono::milliseconds interval, const QList<QByteArray> &lines)
{
    {
        std::lock_guard lock(m_lock);
        // An empty list forces the interval to 0, so ChatterLocked never indexes an empty list.
        m_chatterInterval = lines.isEmpty() ? std::chrono::milliseconds(0) : interval;
        m_chatterLines = lines;
        m_nextChatter = 0;
        m_chatterDue = Clock::now() + interval;
    }
    Wake();
}

int ModemSimulator::ChatterLocked()
{
    using namespace std::chrono;
    // A zero or negative interval means no chatter.
    if (m_chatterInterval.count() <= 0)
        return -1;
    const auto now = Clock::now();
    // Example: interval 1000ms, due 3500ms ago: the due time resets to now, one line goes, the
    // next is due in 1000ms and 1001 is returned. Due only 300ms ago: one line goes and 701 is
    // returned.
    if (now - m_chatterDue > m_chatterInterval)
        m_chatterDue = now; // after a stop or a replug: no burst of lines owed
    while (m_chatterDue <= now) {
        QueueLocked("\r\n" + m_chatterLines[m_nextChatter] + "\r\n", milliseconds(0));
        m_nextChatter = (m_nextChatter + 1) % int(m_chatterLines.size());
        m_chatterDue += m_chatterInterval;
    }
    // The extra millisecond makes up for duration_cast truncating, so poll does not return just
    // before the due time and spin.
    return int(duration_cast<milliseconds>(m_chatterDue - now).count()) + 1;
}

void ModemSimulator::Run()
{
    using namespace std::chrono;
    int master = -1;
    int wake = -1;
    {
        std::lock_guard lock(m_lock);
        // Copied once: the descriptors stay open until Stop has joined this thread.
        master = m_master;
        wake = m_wake;
    }
    while (!m_stop) {
        int timeout = -1;
        bool dueNow = false;
        {
            std::lock_guard lock(m_lock);
            const int chatter = ChatterLocked();
            if (!m_output.empty()) {
                const auto wait = duration_cast<milliseconds>(m_output.front().due - Clock::now());
                dueNow = wait.count() <= 0;
                // -1 waits only for input or a wake; when output is due now, poll instead returns
                // as soon as the master is writable through POLLOUT.
                timeout = dueNow ? -1 : int(wait.count()) + 1;
            }
            if (chatter >= 0 && (timeout < 0 || chatter < timeout))
                timeout = chatter;
        }
        // Looked at again while a program holds the device: it may be killed at any moment.
        constexpr int kHolderLookMs = 20;
        // A program holding the device caps the wait at 20ms, so its exclusive mode is cleared
        // soon after it ends.
        if (ForgetExclusiveModeOfAnEndedHolder() && (timeout < 0 || timeout > kHolderLookMs))
            timeout = kHolderLookMs;
        pollfd fds[2] = {{master, short(POLLIN | (dueNow ? POLLOUT : 0)), 0}, {wake, POLLIN, 0}};
        // An interrupted poll just loops; any other poll error ends the thread.
        if (::poll(fds, 2, timeout) < 0 && errno != EINTR)
            break;
        if (fds[1].revents & POLLIN) {
            uint64_t count = 0;
            // Reading resets the counter to zero, so poll stops reporting the eventfd.
            [[maybe_unused]] const ssize_t n = ::read(wake, &count, sizeof count);
        }
        if (fds[0].revents & POLLIN) {
            char buffer[4096];
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n > 0) {
                std::shared_ptr<AnswerGate> asked;
                {
                    std::lock_guard lock(m_lock);
                    const QByteArray bytes(buffer, int(n));
                    m_transcript.append({Clock::now(), false, bytes});
                    // A timed refusal is lifted only as bytes arrive, before the engine sees them,
                    // so a send arriving after the period is accepted.
                    if (m_refuseUntil && Clock::now() >= *m_refuseUntil) {
                        m_engine.SetSendRefusal({});
                        m_refuseUntil.reset();
                    }
                    // The gate is told of the command even when the modem is silent.
                    if (GateAskedLocked(bytes))
                        asked = m_gate;
                    if (!m_silent) // a silent modem hears nothing and says nothing
                        QueuePiecesLocked(m_engine.FeedPieces(bytes));
                    // Counts every byte read, heard or not.
                    m_received += n;
                }
                // Outside this modem's lock: opening the gate takes every member's.
                if (asked)
                    asked->Asked(this);
            }
        }
        // Runs on every pass, including one woken only by a control call.
        Flush();
    }
}

bool ModemSimulator::GateAskedLocked(const QByteArray &bytes)
{
    if (!m_gate)
        return false;
    bool asked = false;
    // Command lines are built up across reads in m_gateLine: each CR ends one, and the length is
    // capped at 4096 so input without a CR cannot grow it without bound. The LF after a CR starts
    // the next line and is trimmed away.
    for (const char c : bytes) {
        if (c != '\r') {
            if (m_gateLine.size() < 4096)
                m_gateLine += c;
            continue;
        }
        // True when any line completed in these bytes, trimmed and upper-cased, begins with the
        // gate's prefix.
        asked = asked || m_gateLine.trimmed().toUpper().startsWith(m_gate->CommandPrefix());
        m_gateLine.clear();
    }
    return asked;
}

void ModemSimulator::ReleaseHeldAnswers()
{
    {
        std::lock_guard lock(m_lock);
        const auto now = Clock::now();
        for (Output &output : m_output)
            if (output.held) {
                output.held = false;
                // A held entry goes now, but one already due earlier keeps its earlier time.
                output.due = std::min(output.due, now);
            }
        // The stable sort keeps equal due times in their queue order and leaves a partly written
        // front where it is.
        std::stable_sort(m_output.begin() + (m_frontStarted && !m_output.empty() ? 1 : 0),
                         m_output.end(),
                         [](const Output &a, const Output &b) { return a.due < b.due; });
        // Later answers chain after the latest answer still queued, or start from now when none
        // is.
        m_lastAnswerDue = now;
        for (const Output &output : m_output)
            if (output.answer)
                m_lastAnswerDue = std::max(m_lastAnswerDue, output.due);
    }
    // After the block: Wake takes m_lock itself.
    Wake();
}

void ModemSimulator::SetAnswerGate(std::shared_ptr<AnswerGate> gate)
{
    // Joined before the gate is looked at: when this modem's own command opens it, its release
    // is called too.
    if (gate)
        gate->Join(this, [this] { ReleaseHeldAnswers(); });
    std::shared_ptr<AnswerGate> left;
    {
        std::lock_guard lock(m_lock);
        // The gate line is cleared so a partial command line is not carried over to the new gate.
        left = std::exchange(m_gate, gate);
        m_gateLine.clear();
    }
    // Re-setting the same gate neither leaves it nor releases answers; a different or null gate
    // releases what the old gate held, so it waits no longer for the limit.
    if (left && left != gate) {
        left->Leave(this);
        ReleaseHeldAnswers();
    }
}

bool ModemSimulator::ForgetExclusiveModeOfAnEndedHolder()
{
    std::lock_guard lock(m_lock);
    int exclusive = 0;
    // Not in exclusive mode, or no device: nothing to forget.
    if (m_slave < 0 || ::ioctl(m_slave, TIOCGEXCL, &exclusive) != 0 || !exclusive)
        return false;
    // A program takes the device's lock before it sets exclusive mode, so a free lock under
    // exclusive mode means its holder has ended.
    if (::flock(m_slave, LOCK_EX | LOCK_NB) != 0)
        return true;
    ::flock(m_slave, LOCK_UN);
    ::ioctl(m_slave, TIOCNXCL);
    return false;
}

bool ModemSimulator::InjectSms(const IncomingSms &sms)
{
    std::lock_guard lock(m_lock);
    bool ok = false;
    // Whatever the engine returns is queued as an unsolicited line; empty bytes queue nothing.
    QueueLocked(m_engine.InjectSms(sms, &ok), std::chrono::milliseconds(0));
    return ok;
}

void ModemSimulator::InjectCall(const QString &number)
{
    std::lock_guard lock(m_lock);
    QueueLocked(m_engine.InjectCall(number), std::chrono::milliseconds(0));
}

int ModemSimulator::FillSim()
{
    std::lock_guard lock(m_lock);
    return m_engine.FillSim();
}

int ModemSimulator::StoreSms(const IncomingSms &sms)
{
    std::lock_guard lock(m_lock);
    return m_engine.StoreSms(sms);
}

void ModemSimulator::SetSilent(bool silent)
{
    std::lock_guard lock(m_lock);
    m_silent = silent;
}

void ModemSimulator::SetReplyDelay(std::chrono::milliseconds delay)
{
    std::lock_guard lock(m_lock);
    m_delay = delay;
}

void ModemSimulator::SetPromptRefusal(int cmsError, int count)
{
    std::lock_guard lock(m_lock);
    m_engine.SetPromptRefusal(cmsError, count);
}

void ModemSimulator::SetRefuseSend(int cmsError)
{
    std::lock_guard lock(m_lock);
    m_engine.SetRefuseSend(cmsError);
    // A later manual setting cancels any timed refusal, so Run does not clear this setting when
    // that time passes.
    m_refuseUntil.reset();
}

void ModemSimulator::SetDeafTo(const QList<QByteArray> &commandPrefixes)
{
    std::lock_guard lock(m_lock);
    m_engine.SetDeafTo(commandPrefixes);
}

void ModemSimulator::SetRefuseDelete(int cmsError)
{
    std::lock_guard lock(m_lock);
    m_engine.SetRefuseDelete(cmsError);
}

void ModemSimulator::SetCommandDelay(const QByteArray &commandPrefix,
                                     std::chrono::milliseconds delay)
{
    std::lock_guard lock(m_lock);
    // Keys are upper-cased to match DelayForLocked's upper-cased command; zero or negative removes
    // the rule.
    if (delay.count() > 0)
        m_commandDelays[commandPrefix.toUpper()] = delay;
    else
        m_commandDelays.erase(commandPrefix.toUpper());
}

void ModemSimulator::SetSendRefusal(const QByteArray &finalLine, int count, int acceptFirst)
{
    std::lock_guard lock(m_lock);
    m_engine.SetSendRefusal(finalLine, count, acceptFirst);
    m_refuseUntil.reset();
}

void ModemSimulator::RefuseSendsFor(const QByteArray &finalLine, std::chrono::milliseconds period)
{
    std::lock_guard lock(m_lock);
    // Count -1 refuses every send until Run sees the time pass.
    m_engine.SetSendRefusal(finalLine, -1);
    m_refuseUntil = Clock::now() + period;
}

void ModemSimulator::InterjectBeforePrompt(const QByteArray &bytes)
{
    std::lock_guard lock(m_lock);
    m_engine.InterjectBeforePrompt(bytes);
}

void ModemSimulator::InterjectAfterBody(const QByteArray &bytes)
{
    std::lock_guard lock(m_lock);
    m_engine.InterjectAfterBody(bytes);
}

void ModemSimulator::Emit(const QByteArray &bytes)
{
    std::lock_guard lock(m_lock);
    // Not an answer, so it does not wait behind late answers.
    QueueLocked(bytes, std::chrono::milliseconds(0));
}

void ModemSimulator::SetStoreRoutedCopies(bool store)
{
    std::lock_guard lock(m_lock);
    m_engine.SetStoreRoutedCopies(store);
}

void ModemSimulator::SetRouteOnly(bool routeOnly)
{
    std::lock_guard lock(m_lock);
    m_engine.SetRouteOnly(routeOnly);
}

QList<SentSms> ModemSimulator::SentMessages() const
{
    std::lock_guard lock(m_lock);
    // Copied in storage of its own while the lock is held.
    return OwnCopy(m_engine.Sent());
}

QList<QByteArray> ModemSimulator::CommandLines() const
{
    std::lock_guard lock(m_lock);
    return OwnCopy(m_engine.CommandLines());
}

int ModemSimulator::StoredCount() const
{
    std::lock_guard lock(m_lock);
    return m_engine.StoredCount();
}

int ModemSimulator::PendingCount() const
{
    std::lock_guard lock(m_lock);
    return m_engine.PendingCount();
}

QList<TranscriptEntry> ModemSimulator::Transcript() const
{
    std::lock_guard lock(m_lock);
    return OwnCopy(m_transcript);
}

QString ModemSimulator::TranscriptText() const
{
    QString text;
    // Works on a copy from Transcript, so the formatting runs outside the lock.
    for (const TranscriptEntry &entry : Transcript()) {
        QString shown;
        for (const char c : entry.bytes) {
            const auto byte = static_cast<unsigned char>(c);
            // CR and LF are shown by name, other control or non-ASCII bytes as two hex digits: NUL
            // gives "<00>", 0x1A gives "<1a>".
            shown += byte == '\r'   ? QStringLiteral("<CR>")
                     : byte == '\n' ? QStringLiteral("<LF>")
                     : byte < 0x20 || byte > 0x7E
                         ? QStringLiteral("<%1>").arg(byte, 2, 16, QLatin1Char('0'))
                         : QString(QLatin1Char(c));
        }
        // Milliseconds since this simulator was constructed; "<" marks bytes from the modem, ">"
        // bytes to it.
        const auto ms
            = std::chrono::duration_cast<std::chrono::milliseconds>(entry.at - m_started).count();
        text += QStringLiteral("+%1 %2 %3\n").arg(ms).arg(entry.fromModem ? "<" : ">", shown);
    }
    return text;
}

} // namespace vexa::modemsim
