#include "workerthread.h"

#include <pthread.h>

namespace vexa::platform {

WorkerThread::~WorkerThread()
{
    Stop();
}

bool WorkerThread::Start(const QString &name, std::chrono::milliseconds period, Pass pass,
                         Pass onExit)
{
    if (!pass)
        return false;
    return Start(
        name,
        [period, pass = std::move(pass)] {
            pass();
            return period;
        },
        std::move(onExit));
}

bool WorkerThread::Start(const QString &name, TimedPass pass, Pass onExit)
{
    if (m_thread.joinable() || !pass)
        return false;
    m_name = name;
    m_stop.Reset();
    {
        std::lock_guard lock(m_wakeLock);
        m_wake = false;
    }
    m_thread = std::thread([this, pass = std::move(pass), onExit = std::move(onExit)] {
        // Linux limits thread names to 15 characters; the name helps in gdb and top.
        pthread_setname_np(pthread_self(), m_name.left(15).toLocal8Bit().constData());
        while (Rest(pass())) {
        }
        if (onExit)
            onExit();
    });
    return true;
}

bool WorkerThread::Rest(std::chrono::milliseconds wait)
{
    std::unique_lock lock(m_wakeLock);
    const auto ready = [this] { return m_wake || m_stop.IsSet(); };
    // Waits of a day or more have no time limit: nothing the workers do is due that far ahead,
    // and a wait computed from far-off times must not overflow the clock.
    if (wait >= std::chrono::hours(24))
        m_woken.wait(lock, ready);
    else
        m_woken.wait_for(lock, wait, ready);
    m_wake = false;
    return !m_stop.IsSet();
}

void WorkerThread::SignalStop()
{
    m_stop.Set();
    // Taken so a wait between the look at the event and the sleep cannot miss the notice.
    std::lock_guard lock(m_wakeLock);
    m_woken.notify_all();
}

void WorkerThread::Stop()
{
    SignalStop();
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

void WorkerThread::Wake()
{
    std::lock_guard lock(m_wakeLock);
    m_wake = true;
    m_woken.notify_all();
}

} // namespace vexa::platform
