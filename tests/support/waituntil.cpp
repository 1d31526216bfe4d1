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
        if (timer.elapsed() > deadline.count())
            return condition();
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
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
            if (threadId <= 0 || !stat.open(QIODevice::ReadOnly))
                return false;
            const QByteArray line = stat.readAll();
            const qsizetype close = line.lastIndexOf(')');
            return close >= 0 && line.mid(close + 1).trimmed().startsWith('S');
        },
        deadline);
}

} // namespace vexa::test
