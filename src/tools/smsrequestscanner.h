#pragma once

#include "platform/workerthread.h"
#include "smsrequests.h"

#include <QList>
#include <QSslCertificate>
#include <QString>
#include <chrono>


// Lets a web service ask this system to send SMS. The thread "ScanSMSRequest" POSTs to the
// service every 3000 ms; the reply lists the SMS wanted ("number;message~" each), and each
// becomes one job for the external interface manager. Nothing is confirmed to the service.
// A reply's records are stored at once in the table of CSMSRequestQueue; at most
// MaxRequestsPerPass of them are taken per pass, each leaving the table in the transaction that
// queues its SMS, and the service is asked again only once none waits. What a stop or a kill
// leaves there is sent after the next start. A number that is not "+" and 3 to 20 digits, or one
// of a contact on the do-not-call list (SMS subscription off), gets nothing. The log names the
// numbers, never the texts.
//
// The service is General.ini [RemoteSMSRequest] ServiceURL, http:// or https:// (the latter with
// the server's certificate checked; empty: no request is ever made); the service's access key,
// [RemoteSMSRequest] Key, goes as the query key "key" and is never logged.
class CSMSRequestScanner
{
public:
    static constexpr std::chrono::milliseconds Period{3000};
    // A slow service holds the thread, and so shutdown, no longer than this per pass.
    static constexpr std::chrono::milliseconds DefaultTimeout{5000};
    // The most of a reply that is read; records beyond it are not records.
    static constexpr qsizetype MaxReplyBytes = 1024 * 1024;
    static constexpr const char *DefaultKey = "QuornSteadyBox46201957";
    static constexpr qsizetype MaxRequestsPerPass = 50;

    explicit CSMSRequestScanner(std::chrono::milliseconds timeout = DefaultTimeout,
                                QList<QSslCertificate> extraCaCertificates = {});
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
    // One pass. No request is made while the external interface manager has not started or the
    // table cannot keep what the service hands out: it would be lost.
    void Scan();

private:
    // Asks the service and stores what it wants sent; false when nothing was stored.
    bool Fetch();
    // Hands up to MaxRequestsPerPass of the stored requests on.
    void SubmitWaiting();

    std::chrono::milliseconds m_timeout;
    QList<QSslCertificate> m_extraCaCertificates;
    bool m_tableReady = false; // scanner thread only
    QString m_serviceURL;
    QString m_key;
    vexa::platform::WorkerThread m_thread;
};
