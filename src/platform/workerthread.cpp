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
    if (m_thread.joinable() || !pass)
        return false;
    m_name = name;
    m_stop.Reset();
    m_thread = std::thread([this, period, pass = std::move(pass), onExit = std::move(onExit)] {
        // Linux limits thread names to 15 characters; the name helps in gdb and top.
        pthread_setname_np(pthread_self(), m_name.left(15).toLocal8Bit().constData());
        do {
            pass();
        } while (!m_stop.Wait(period));
        if (onExit)
            onExit();
    });
    return true;
}

void WorkerThread::Stop()
{
    m_stop.Set();
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

} // namespace vexa::platform
