#pragma once

#include "actionitem.h"
#include "platform/systempower.h"

#include <QDateTime>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

// "Automatic Shutdown": logs the user off (value 1 = 0), restarts (1) or powers the computer off
// (2) after a delay in minutes (value 2), through the system-power interface. Another mode value
// keeps the mode of the last execution that set one.
//
// The action owns one countdown: a request while one is pending brings it forward when it would
// fire sooner (with its own mode) and changes nothing otherwise, so a stream of SMS never piles
// up sleeping threads. The countdown reads the process clock; CleanUp (the manager's stop)
// cancels it and joins its thread. Runs only for a rule of named senders.
class CActionAutoShutdown : public CActionItem
{
public:
    // The countdown looks at the clock at least this often, so a clock that jumps (or a test's
    // clock that is moved) is noticed.
    explicit CActionAutoShutdown(std::chrono::milliseconds clockPoll = std::chrono::seconds(1));
    ~CActionAutoShutdown() override;

    void Execute(const CAction &entry, SMS_RCV_ITEM &item, const QString &senderNumber) override;
    bool NeedsNamedSenders() const override { return true; }
    void CleanUp() override;

    // Whether a countdown is waiting, and when it ends.
    bool IsPending(QDateTime *deadline = nullptr) const;

private:
    void Countdown();

    const std::chrono::milliseconds m_clockPoll;
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::optional<vexa::platform::PowerAction> m_mode; // the last mode an execution set
    bool m_pending = false;
    bool m_cancel = false;
    QDateTime m_deadline;
    vexa::platform::PowerAction m_pendingMode = vexa::platform::PowerAction::LogOff;
    std::thread m_countdown;
};
