#pragma once

#include <QByteArray>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <set>

namespace vexa::modemsim {

// Several modems that hold their answers to one command until each of them has been sent it: a
// terminal that asks them all at once is answered as soon as the last one is asked, one that
// asks them one after another is answered only when the hold runs out. A test shows by what the
// modems see, not by the order of threads, that its terminals ask at once; with the hold as long
// as the terminal's own wait for the answer, a terminal that asks in turn fails without hanging.
// The modems join through ModemSimulator::SetAnswerGate; it counts a modem as asked also when it
// is silent or deaf to the command.
class AnswerGate
{
public:
    AnswerGate(const QByteArray &commandPrefix, int modems, std::chrono::milliseconds limit);
    AnswerGate(const AnswerGate &) = delete;
    AnswerGate &operator=(const AnswerGate &) = delete;

    const QByteArray &CommandPrefix() const { return m_prefix; } // upper case
    std::chrono::milliseconds Limit() const { return m_limit; }
    bool IsOpen() const { return m_open; }
    int AskedCount() const;

    // For the simulators: a member's release lets its held answers go at once. Release is called
    // with the gate's lock held, so a member that has left is never called.
    void Join(const void *modem, std::function<void()> release);
    void Leave(const void *modem);
    // The modem was sent the command; the last one asked opens the gate.
    void Asked(const void *modem);

private:
    const QByteArray m_prefix;
    const int m_modems;
    const std::chrono::milliseconds m_limit;
    mutable std::mutex m_lock;
    std::set<const void *> m_asked;
    std::map<const void *, std::function<void()>> m_members;
    // Read by the simulators under their own locks, which are never held while this lock is taken.
    std::atomic<bool> m_open{false};
};

} // namespace vexa::modemsim
