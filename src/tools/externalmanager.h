#pragma once

#include "extrecord.h"
#include "platform/workerthread.h"

#include <QSet>
#include <QStringList>
#include <deque>
#include <mutex>

// Lets another program send SMS by writing rows into [External] of the extension database. The
// scan thread (every 8000 ms) queues each waiting row; the send thread (every 1500 ms) turns each
// queued row into one job for the external interface manager and marks the row taken.
//
// A row stays waiting in the table until its job is taken: the mark is committed only after the
// interface manager accepted the job. So a row queued when the program stops or dies, or one the
// manager was not running for, is sent once after a restart; one refused because this program
// may not send now is queued again once it may, and one whose job was refused otherwise is tried
// again at the next start.
class CExternalManager
{
public:
    enum Result
    {
        Ok = 0,
        DatabaseError = 904
    };
    static constexpr std::chrono::milliseconds ScanPeriod{8000};
    static constexpr std::chrono::milliseconds SendPeriod{1500};

    CExternalManager() = default;
    ~CExternalManager(); // stops and joins both threads
    CExternalManager(const CExternalManager &) = delete;
    CExternalManager &operator=(const CExternalManager &) = delete;

    // Creates [External] when it is missing, then starts the scan thread and the send thread.
    // 0, or 904 when the table cannot be made (the threads run all the same and try each pass).
    int Start();
    // Ends both threads, joins them and forgets the queue (its rows are still waiting).
    void Stop();
    bool IsRunning() const { return m_scanThread.IsRunning() || m_sendThread.IsRunning(); }

    // One pass of each thread. ScanExternal: 0, or 904 when the table cannot be read.
    int ScanExternal();
    void SendQueued();

    // Adds a row written by this system (TransactType 2, never sent). 0 or 904.
    int AddExternal(const QString &message, const QString &mobile);

    // The rows queued and not yet handed on, in order.
    std::deque<CExtRecord> GetQueue() const;

    // A Mobile text's numbers: each part before a ";" (an empty one too), then the rest after the
    // last ";" when it is not empty.
    static QStringList SplitMobile(const QString &mobile);

private:
    mutable std::mutex m_queueLock;
    std::deque<CExtRecord> m_queue;
    QSet<qint32> m_refused; // ItemIDs whose job was refused in this run: queue lock
    vexa::platform::WorkerThread m_scanThread;
    vexa::platform::WorkerThread m_sendThread;
};
