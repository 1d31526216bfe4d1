#pragma once

#include "atengine.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <thread>

namespace vexa::modemsim {

// A GSM modem on a pseudo-terminal: a terminal opens DevicePath() like a serial port and talks
// AT commands to it, while a test (or the vexa-modemsim program) plays the network and the
// modem's moods through the control calls. All calls are thread-safe.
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
    QString DevicePath() const { return m_device; }

    // The network side. InjectSms is false when the text cannot be encoded in its coding.
    bool InjectSms(const IncomingSms &sms);
    void InjectCall(const QString &number);
    int FillSim();

    // The modem's moods: no answer at all, answers held back, sends refused with +CMS ERROR.
    void SetSilent(bool silent);
    void SetReplyDelay(std::chrono::milliseconds delay);
    void SetRefuseSend(int cmsError);

    QList<SentSms> SentMessages() const;
    QList<QByteArray> CommandLines() const; // every command line received, without its CR
    int StoredCount() const;
    int PendingCount() const;
    qint64 ReceivedBytes() const { return m_received; } // all that arrived, heard or not

private:
    struct Output
    {
        std::chrono::steady_clock::time_point due;
        QByteArray bytes;
    };

    void Run();
    void QueueLocked(const QByteArray &bytes, std::chrono::milliseconds delay);
    void Wake();
    void Flush();

    mutable std::mutex m_lock; // guards the engine and the output queue
    AtEngine m_engine;
    std::deque<Output> m_output;
    bool m_silent = false;
    std::chrono::milliseconds m_delay{0};

    int m_master = -1;
    int m_slave = -1; // held open so the master never sees a hang-up between terminals
    int m_wake = -1;
    QString m_device;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_received{0};
};

} // namespace vexa::modemsim
