#pragma once

#include "extrecord.h"
#include "platform/workerthread.h"

#include <QStringList>
#include <deque>
#include <mutex>

// Lets another program send SMS by writing rows into [External] of the extension database. The
// scan thread (every 8000 ms) takes each waiting row, marks it taken and queues it; the send
// thread (every 1500 ms) turns each queued row into one job for the external interface manager.
//
// No row is taken while the interface manager is not running, and a row that could not be handed
// on (the manager stopped meanwhile, or the program stops with the row still queued) goes back to
// waiting, so it is sent once after a restart: a row is never marked taken and then lost.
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
    // Ends both threads, joins them, then puts the rows still queued back to waiting.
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
    // Puts the rows back to waiting.
    void ReturnToWaiting(const std::vector<CExtRecord> &records);

    mutable std::mutex m_queueLock;
    std::deque<CExtRecord> m_queue;
    vexa::platform::WorkerThread m_scanThread;
    vexa::platform::WorkerThread m_sendThread;
};
