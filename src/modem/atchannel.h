#pragma once

#include "atreplies.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>

namespace vexa::platform {
class StopEvent;
}

namespace vexa::modem {

// What one command came to.
struct AtResult
{
    enum Outcome
    {
        Answered,   // its final result came (possibly during the drain)
        NoAnswer,   // no final result within the wait and the drain: the command is abandoned
        NotWritten, // never reached the modem: the line was out of step or the write failed
        Stopped     // the thread was asked to stop while it waited
    };
    Outcome outcome = NotWritten;
    FinalResult final;     // when Answered
    QStringList lines;     // the command's own information lines, in arrival order
    bool late = false;     // the final result came only during the drain
    bool written = false;  // the command reached the modem (also when it then went unanswered)
    bool prompted = false; // Prompted: the send prompt "> " came

    bool IsOk() const { return outcome == Answered && final.kind == FinalResult::Ok; }
    // The first information line that starts with prefix ("+CMGS:"), if one came.
    std::optional<QString> Line(QStringView prefix) const;
};

// One command at a time on one modem line, each answer paired with its own command.
//
// A command is written only when the line is in step: the previous command's final result has
// come, or the line has been drained once its wait ran out. Modems answer in order, so what
// arrives while a command waits belongs to it; what arrives after an abandoned command, up to
// the answer of a probe (AT+CMGF?, whose "+CMGF:" line nothing else prints), is that abandoned
// command's late answer: logged, never taken for the next command.
//
// The reading side (the decoder, on whichever thread read the port) hands in the lines that are
// not unsolicited; the writing side (the driver's threads, one at a time under the driver's port
// lock) calls Exchange. Given a pump, Exchange reads the port itself while it waits, for a line
// that has no reader of its own; without one, the line's reader hands the answers in and Exchange
// sleeps until they come.
class CAtChannel
{
public:
    struct Io
    {
        std::function<bool(const QByteArray &bytes)> write; // true when every byte was written
        std::function<void()> pump;                         // reads the port and decodes it
        std::function<void(int level, const QString &text)> log;
    };

    explicit CAtChannel(Io io);
    CAtChannel(const CAtChannel &) = delete;
    CAtChannel &operator=(const CAtChannel &) = delete;

    // Writes the command (bytes ending in CR, or a whole send with its PDU and Ctrl-Z) when the
    // line is in step, then waits up to `wait` for its final result and, when that runs out, a
    // further `drain` without writing anything. A stop seen during the waits ends them. When
    // the line is out of step, a probe is written first (and awaited for probeWait); while the
    // probe goes unanswered nothing else is written.
    //
    // A stop seen once the command was written ends the waiting only after stopGrace more for its
    // answer, so a command that was taken is known as taken: the outcome is Answered when the
    // answer came within the grace, else Stopped (with written set).
    AtResult Exchange(const QByteArray &command, std::chrono::milliseconds wait,
                      std::chrono::milliseconds drain, const vexa::platform::StopEvent *stop,
                      bool log = true,
                      std::chrono::milliseconds stopGrace = std::chrono::milliseconds(0));

    // A send in two writes. Prompted writes the command line (AT+CMGS=...) when the line is in
    // step and waits up to `wait` for the send prompt "> " or a final result (the command
    // refused): Answered with prompted set, Answered with the refusal, or NoAnswer while the
    // prompt has not come. Then either Body writes the message and waits for the send's answer
    // as Exchange does, or CancelPrompt ends the modem's text entry with ESC and writes nothing.
    AtResult Prompted(const QByteArray &commandLine, std::chrono::milliseconds wait,
                      const vexa::platform::StopEvent *stop);
    AtResult Body(const QByteArray &body, std::chrono::milliseconds wait,
                  std::chrono::milliseconds drain, const vexa::platform::StopEvent *stop,
                  std::chrono::milliseconds stopGrace = std::chrono::milliseconds(0));
    void CancelPrompt();

    // Reading side. An information line, or a final result, that is not unsolicited.
    void OnLine(const QString &line);
    void OnFinal(const FinalResult &final, const QString &line);
    // The send prompt "> ".
    void OnPrompt();

    // After the port was (re)opened: nothing is owed, the line is in step, no failures counted.
    void Reset();
    // The device went away: a command waiting gives up at once (its answer cannot come), and
    // nothing is written until the next Reset.
    void Abort();
    // A stop event was set: the exchange waiting looks at it now.
    void Interrupt();
    // Commands and probes in a row that got no answer or could not be written.
    int ConsecutiveFailures() const;
    bool InStep() const;

    void SetProbeWait(std::chrono::milliseconds wait);
    static const QByteArray Probe; // "AT+CMGF?" and CR

private:
    enum class State
    {
        Idle,      // in step, nothing written is unanswered
        Waiting,   // a command waits for its final result
        Prompting, // a send's command line waits for its prompt
        Prompted,  // the prompt came: the modem waits for the message
        Behind     // a command was abandoned; its late answer may still come
    };

    // Waits until the state leaves `from` or the deadline passes, pumping the port. False when
    // the stop was seen first.
    bool AwaitChange(State from, std::chrono::steady_clock::time_point deadline,
                     const vexa::platform::StopEvent *stop);
    // Writes the command and waits for its answer; the line is ready for it.
    AtResult WriteAndAwait(const QByteArray &command, std::chrono::milliseconds wait,
                           std::chrono::milliseconds drain, const vexa::platform::StopEvent *stop,
                           bool log, std::chrono::milliseconds stopGrace);
    // Gets the line in step before a command: true when it is.
    bool CatchUp(const vexa::platform::StopEvent *stop, bool &stopped);
    void Log(int level, const QString &text) const;
    static QString Shown(const QByteArray &command);

    Io m_io;
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    State m_state = State::Idle;
    QString m_command;   // the command waiting, or the one abandoned
    QStringList m_lines; // information lines of the waiting command
    std::optional<FinalResult> m_final;
    bool m_probeOwed = false;  // a probe was written and its answer has not come
    bool m_probeHeard = false; // its "+CMGF:" line came; its final result ends the catching up
    int m_failures = 0;
    bool m_aborted = false;
    std::chrono::milliseconds m_probeWait{3000};
};

} // namespace vexa::modem
