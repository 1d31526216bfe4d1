/*
 * Polling waits for tests. WaitUntil checks a condition every few milliseconds and, when an
 * application object exists, lets Qt deliver events between checks. ProgressDeadline polls the
 * same way, but a wait fails when a watched count stops changing, and one overall cap runs across
 * all its waits. WaitUntilBlocked uses WaitUntil to read the kernel's per-thread stat file until
 * the thread shows an interruptible sleep.
 */
#include "waituntil.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <unistd.h>

namespace vexa::test {

bool WaitUntil(const std::function<bool()> &condition, std::chrono::milliseconds deadline)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        // Past the deadline the condition is checked once more, so a result that arrived during
        // the last sleep still counts.
        if (timer.elapsed() > deadline.count())
            return condition();
        // With no application object there is no event loop to run, and the wait becomes a plain
        // sleep loop.
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return true;
}

ProgressDeadline::ProgressDeadline(std::chrono::milliseconds stall, std::chrono::milliseconds cap)
    : m_stall(stall), m_cap(cap)
{
    // The cap is counted from construction, not from each call, so successive waits share it.
    m_since.start();
}

bool ProgressDeadline::WaitUntil(const std::function<bool()> &done,
                                 const std::function<long long()> &count)
{
    m_why.clear();
    long long last = count();
    QElapsedTimer still;
    still.start();
    while (!done()) {
        if (const long long now = count(); now != last) {
            last = now;
            // Any change restarts the stall timer. For example, with a 5 s stall, a count that
            // moves every 4 s never stalls, and only the cap can end the wait.
            still.restart();
        }
        if (still.elapsed() > m_stall.count() || m_since.elapsed() > m_cap.count()) {
            // Before failing, done is checked once more, so work that finished during the last
            // sleep is not reported as stalled.
            if (done())
                return true;
            // When both limits have passed, the stall is given as the reason.
            m_why = still.elapsed() > m_stall.count()
                        ? "nothing moved for " + std::to_string(still.elapsed() / 1000)
                              + " s (the count stood at " + std::to_string(last) + ")"
                        : "still moving at the cap of " + std::to_string(m_cap.count() / 1000)
                              + " s (the count at " + std::to_string(last) + ")";
            return false;
        }
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(10);
    }
    return true;
}

int ThisThreadId()
{
    return int(gettid());
}

bool WaitUntilBlocked(int threadId, std::chrono::milliseconds deadline)
{
    return WaitUntil(
        [threadId] {
            // "pid (name) state ...": the name may hold spaces and parentheses, the state follows
            // the last ')'. S is an interruptible sleep, where a thread waits on a futex.
            QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(threadId));
            // A non-positive ID or an unreadable stat file counts as not yet blocked, so polling
            // goes on until the deadline.
            if (threadId <= 0 || !stat.open(QIODevice::ReadOnly))
                return false;
            const QByteArray line = stat.readAll();
            const qsizetype close = line.lastIndexOf(')');
            return close >= 0 && line.mid(close + 1).trimmed().startsWith('S');
        },
        deadline);
}

} // namespace vexa::test
