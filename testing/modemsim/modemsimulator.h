#pragma once

#include "answergate.h"
#include "atengine.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace vexa::modemsim {

// One stretch of bytes on the line, as the simulator saw it, with when it passed.
struct TranscriptEntry
{
    std::chrono::steady_clock::time_point at;
    bool fromModem = false; // else from the terminal
    QByteArray bytes;
};

// A GSM modem on a pseudo-terminal: a terminal opens DevicePath() like a serial port and talks
// AT commands to it, while a test (or the vexa-modemsim program) plays the network and the
// modem's moods through the control calls. All calls are thread-safe.
//
// It is scripted the way real modems misbehave: an answer can come late (per command, or all of
// them), unsolicited lines and noise at chosen moments, sends refused with any final result for a
// number of sends or for a time, routed messages kept on the SIM as well, and the device can
// vanish and come back at the same path (ModemOptions::linkPath, a symlink that moves to a new
// pseudo-terminal, as a USB modem's /dev/serial/by-id entry does). Transcript() holds everything
// that passed in both directions with its time.
class ModemSimulator
{
public:
    explicit ModemSimulator(ModemOptions options = {});
    ~ModemSimulator();
    ModemSimulator(const ModemSimulator &) = delete;
    ModemSimulator &operator=(const ModemSimulator &) = delete;

    // Opens the pseudo-terminal and starts answering; false with a reason when that fails.
    bool Start(QString *error = nullptr);
    void Stop();
    // The path a terminal opens: the link when there is one, else the pseudo-terminal.
    QString DevicePath() const;
    // The identity it answers (+CGMI, +CGMM, +CGSN, +CIMI); fixed at construction.
    QByteArray Imei() const { return m_engine.Options().imei; }

    // The network side. InjectSms is false when the text cannot be encoded in its coding.
    bool InjectSms(const IncomingSms &sms);
    void InjectCall(const QString &number);
    int FillSim();
    // Stores an SMS on the SIM, unread, without a notice; its slot (0 when it did not fit).
    int StoreSms(const IncomingSms &sms);

    // The modem's moods: no answer at all, answers held back, sends refused with +CMS ERROR.
    void SetSilent(bool silent);
    void SetReplyDelay(std::chrono::milliseconds delay);
    void SetRefuseSend(int cmsError);

    // Answers to commands that begin with the prefix ("AT+CMGS", "AT+CSQ", case ignored) come
    // this much later; echoes, prompts and unsolicited lines do not wait, so they can come
    // between a command and its late answer. Answers keep their order. 0 removes the rule.
    void SetCommandDelay(const QByteArray &commandPrefix, std::chrono::milliseconds delay);
    // Sends are answered with this final line ("ERROR", "+CME ERROR: 10", "+CMS ERROR: 38")
    // instead of +CMGS:, for the next `count` sends (-1 every one) once `acceptFirst` more sends
    // have been taken; an empty line accepts again.
    void SetSendRefusal(const QByteArray &finalLine, int count = -1, int acceptFirst = 0);
    // The same for a time: sends are accepted again once it has passed.
    void RefuseSendsFor(const QByteArray &finalLine, std::chrono::milliseconds period);
    // Said once, at the next send: before its "> " prompt, or between its PDU and its answer.
    void InterjectBeforePrompt(const QByteArray &bytes);
    void InterjectAfterBody(const QByteArray &bytes);
    // Commands that begin with one of the prefixes ("AT+CGSN", case ignored) get no answer.
    void SetDeafTo(const QList<QByteArray> &commandPrefixes);
    // Send command lines answered with +CMS ERROR: code in place of the "> " prompt, the next
    // `count` (-1 every one); 0 prompts again.
    void SetPromptRefusal(int cmsError, int count = -1);
    // Deletions of stored messages answered with +CMS ERROR: code; 0 accepts again.
    void SetRefuseDelete(int cmsError);
    // Bytes said now, as they stand: noise (NUL), vendor lines ("\r\n^BOOT:1\r\n"), reports.
    void Emit(const QByteArray &bytes);
    // Status lines said on the modem's own every interval, in turn, each framed as a report
    // ("\r\n^RSSI:14\r\n"), as some USB modems report their state all the time; the lines fall
    // between answers, never inside one. An interval of 0 stops them. The default lines are a
    // chattering USB modem's (VendorStatusLines).
    void SetChatter(std::chrono::milliseconds interval,
                    const QList<QByteArray> &lines = VendorStatusLines());
    static QList<QByteArray> VendorStatusLines();
    // A routed (+CMT) message also stays on the SIM, unread.
    void SetStoreRoutedCopies(bool store);
    // A modem that can only route: AT+CNMI=2,1 is refused.
    void SetRouteOnly(bool routeOnly);
    // Joins the gate (leaving any other): answers to its command, and the answers after them,
    // are held until every modem of the gate has been sent the command, or for the gate's limit
    // at most. Echoes and unsolicited lines do not wait. Null leaves the gate.
    void SetAnswerGate(std::shared_ptr<AnswerGate> gate);

    // The device leaves: its terminal side sees a hang-up, the link goes, the modem powers off
    // (messages from the network wait on the SIM). Replug brings it back on a new pseudo-terminal
    // behind the same link, with the settings of a modem just switched on.
    void Unplug();
    bool Replug(QString *error = nullptr);
    bool IsPlugged() const;

    QList<SentSms> SentMessages() const;
    QList<QByteArray> CommandLines() const; // every command line received, without its CR
    int StoredCount() const;
    int PendingCount() const;
    qint64 ReceivedBytes() const { return m_received; } // all that arrived, heard or not
    QList<TranscriptEntry> Transcript() const;
    // The transcript one entry a line, "+<ms> <direction> <bytes shown>", for failure messages.
    QString TranscriptText() const;

private:
    struct Output
    {
        std::chrono::steady_clock::time_point due;
        QByteArray bytes;
        bool answer = false;
        bool held = false; // by the gate, until it opens or the due time comes
    };

    bool OpenDevice(QString *error);
    void CloseDevice();
    void Run();
    // Queues bytes to go out after `delay`; an answer also waits for the answers before it, and
    // is held with them.
    void QueueLocked(const QByteArray &bytes, std::chrono::milliseconds delay, bool answer = false,
                     bool held = false);
    void QueuePiecesLocked(const QList<AtEngine::Piece> &pieces);
    // True when the bytes complete a command line the gate waits for, heard or not.
    bool GateAskedLocked(const QByteArray &bytes);
    // The gate opened: the held answers go now, in their order.
    void ReleaseHeldAnswers();
    std::chrono::milliseconds DelayForLocked(const QByteArray &command) const;
    void Wake();
    void Flush();
    // A real device forgets its exclusive mode when its last user closes it, also one that was
    // killed; this terminal stays open on the simulator's side, so the simulator forgets it once no
    // program holds the device's lock. True while a program still holds it.
    bool ForgetExclusiveModeOfAnEndedHolder();
    // Queues the status lines that fell due; how long until the next one (-1: none).
    int ChatterLocked();

    const QString m_linkPath;
    const std::chrono::steady_clock::time_point m_started = std::chrono::steady_clock::now();
    mutable std::mutex m_lock; // guards the engine, the output queue, the moods and the record
    AtEngine m_engine;
    std::deque<Output> m_output; // in order of due time
    bool m_frontStarted = false; // the first output is partly written: nothing goes before it
    std::chrono::steady_clock::time_point m_lastAnswerDue;
    bool m_silent = false;
    std::chrono::milliseconds m_delay{0};
    std::map<QByteArray, std::chrono::milliseconds> m_commandDelays; // upper-case prefixes
    std::optional<std::chrono::steady_clock::time_point> m_refuseUntil;
    QList<TranscriptEntry> m_transcript;
    std::chrono::milliseconds m_chatterInterval{0};
    QList<QByteArray> m_chatterLines;
    int m_nextChatter = 0;
    std::chrono::steady_clock::time_point m_chatterDue;
    std::shared_ptr<AnswerGate> m_gate;
    QByteArray m_gateLine; // the command line arriving, as the gate looks at it

    int m_master = -1;
    int m_slave = -1; // held open so the master never sees a hang-up between terminals
    int m_wake = -1;
    QString m_device;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_received{0};
};

} // namespace vexa::modemsim
