#pragma once

#include "platform/workerthread.h"

#include <QString>
#include <chrono>

// Lets a web service ask this system to send SMS. The thread "ScanSMSRequest" POSTs to the
// service every 3000 ms; the reply lists the SMS wanted ("number;message~" each), and each
// becomes one job for the external interface manager. Nothing is confirmed to the service.
//
// The service is General.ini [RemoteSMSRequest] ServiceURL (empty: no request is ever made); the
// service's access key, [RemoteSMSRequest] Key, goes as the query key "key" and is never logged.
class CSMSRequestScanner
{
public:
    static constexpr std::chrono::milliseconds Period{3000};
    // A slow service holds the thread, and so shutdown, no longer than this per pass.
    static constexpr std::chrono::milliseconds DefaultTimeout{5000};
    // The most of a reply that is read; records beyond it are not records.
    static constexpr qsizetype MaxReplyBytes = 1024 * 1024;
    static constexpr const char *DefaultKey = "QuornSteadyBox46201957";

    explicit CSMSRequestScanner(std::chrono::milliseconds timeout = DefaultTimeout);
    ~CSMSRequestScanner(); // stops and joins the thread
    CSMSRequestScanner(const CSMSRequestScanner &) = delete;
    CSMSRequestScanner &operator=(const CSMSRequestScanner &) = delete;

    // Reads the settings, then starts the thread, whose first pass runs at once.
    void Start();
    // Ends the thread after its current pass (bounded by the time-out) and joins it.
    void Stop();
    bool IsRunning() const { return m_thread.IsRunning(); }
    // Reads the service address and key from General.ini.
    void LoadSettings();
    // One pass. No request is made while the external interface manager has not started: what
    // the service hands out then would be lost.
    void Scan();

private:
    std::chrono::milliseconds m_timeout;
    QString m_serviceURL;
    QString m_key;
    vexa::platform::WorkerThread m_thread;
};
